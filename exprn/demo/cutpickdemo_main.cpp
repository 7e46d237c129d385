/*
 * Program entry that returns CutPickDemo_Main's result for the given arguments.
 */
#include "exprn/demo/cutpick_run.h"

int main(int argc, char** argv) { return CutPickDemo_Main(argc, argv); }
