// The program entry: runs duvo and hands its exit status to the system.
#include "shell/startup.h"

int main() { return duvo::run_program(); }
