/*
 * Runs the vekframe program; FrameTool_Main's result is the exit code.
 */
#include "spooler/vekframe/frame_tool.h"

int main(int argc, char** argv) { return FrameTool_Main(argc, argv); }
