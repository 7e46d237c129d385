// pdfconv: a converter stand-in the spooler starts by name (see conv_programs.h).
#include "outside/qdmlconv/conv_programs.h"

int main(int argc, char** argv) { return Conv_ProgramMain(ConvProgram::Pdf, argc, argv); }
