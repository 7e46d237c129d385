// drvgpout: stand-in for DRVGPOUT.EXE, the output program of output-class 3 machines.
#include "outside/outputprogs/standin.h"

int main(int argc, char** argv) { return Standin_Main({"drvgpout", "DRVGPOUT", false}, argc, argv); }
