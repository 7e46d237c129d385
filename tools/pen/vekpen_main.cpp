/*
 * Hands the whole process to VekPen_Main and exits with its code.
 */
#include "tools/pen/pen_command.h"

int main(int argc, char** argv) { return VekPen_Main(argc, argv); }
