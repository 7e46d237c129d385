// The converter programs' shared main: usage, the one argument, the run.
#pragma once

enum class ConvProgram { Qdml1, Qdml2, Pdf, Office, AcroVer };

int Conv_ProgramMain(ConvProgram program, int argc, char** argv);
// ACROVER's answer: 4 (Acrobat 4.0 or later) when PDFCONV is in the
// program folder, else 0.
int Conv_AcrobatVersion();
