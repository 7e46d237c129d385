/*
 * Passes the command line to VekYoshi_Main and returns its exit code as the process's own.
 */
#include "tools/yoshi/yoshi.h"

int main(int argc, char** argv) { return VekYoshi_Main(argc, argv); }
