/*
 * Entry point returning VekPenAu_Main's exit code for the process arguments.
 */
#include "tools/penau/penau_dialog.h"

int main(int argc, char** argv) { return VekPenAu_Main(argc, argv); }
