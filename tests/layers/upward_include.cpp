// Built as the tools room is built, it must not compile: the shell is above tools,
// so its headers are out of the room's sight.
#include "shell/startup.h"
