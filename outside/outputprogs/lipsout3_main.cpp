// lipsout3: stand-in for LIPSOUT3.EXE, the output program of LIPS-class machines (output classes 2, 4 and 5).
#include "outside/outputprogs/standin.h"

int main(int argc, char** argv) { return Standin_Main({"lipsout3", "LIPSOUT3", false}, argc, argv); }
