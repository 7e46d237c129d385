/*
 * Hands the arguments to LSeat_Main and returns its exit code.
 */
#include "outside/veklseat/lseat_command.h"

int main(int argc, char** argv) { return LSeat_Main(argc, argv); }
