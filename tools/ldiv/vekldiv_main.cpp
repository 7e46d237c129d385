/*
 * Program entry point that returns VekLDiv_Main's exit code unchanged.
 */
#include "tools/ldiv/ldiv_command.h"

int main(int argc, char** argv) { return VekLDiv_Main(argc, argv); }
