// rova2: stand-in for ROVA2.EXE, the RIP engine of machines 8651 to 8667.
#include "outside/outputprogs/standin.h"

int main(int argc, char** argv) { return Standin_Main({"rova2", "ROVA2", true}, argc, argv); }
