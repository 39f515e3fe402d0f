// The program entry: reads the command line, runs duvo and hands its exit status to
// the system.
#include "runs/command_line.h"

int main(int argc, char** argv) { return duvo::run_command_line(argc, argv); }
