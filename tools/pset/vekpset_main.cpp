/*
 * Entry point handing the command line to VekPSet_Main and returning its result.
 */
#include "tools/pset/pset.h"

int main(int argc, char** argv) { return VekPSet_Main(argc, argv); }
