// drvimout: stand-in for DRVIMOUT.EXE, the output program of machine 8118 and output classes 6 and 8.
#include "outside/outputprogs/standin.h"

int main(int argc, char** argv) { return Standin_Main({"drvimout", "DRVIMOUT", false}, argc, argv); }
