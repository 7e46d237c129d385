// The program vekldiv: --help, a refused option, or the frame file.
#pragma once

int VekLDiv_Main(int argc, char** argv);
