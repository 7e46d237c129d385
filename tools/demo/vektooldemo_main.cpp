/*
 * Entry point: runs ToolDemo_Main and exits with its result.
 */
#include "tools/demo/tooldemo.h"

int main(int argc, char** argv) { return ToolDemo_Main(argc, argv); }
