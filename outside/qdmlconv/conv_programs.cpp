/*
 * Is the one main behind the converter programs and ACROVER. A call first sets up the process and
 * answers a request for help. It then rejects any option and lets ACROVER answer at once. Every
 * other program needs exactly one argument, the parameter file. That file is read here only to
 * report in words why it cannot serve. Each converter then reads it again by its path.
 */
#include "outside/qdmlconv/conv_programs.h"

#include <string>

#include "outside/qdmlconv/conv_office.h"
#include "outside/qdmlconv/conv_pdf.h"
#include "outside/qdmlconv/conv_prm.h"
#include "outside/qdmlconv/conv_text.h"
#include "platform/kernel/process.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/kernel/trace_pipe.h"

namespace {

// Indexed by ConvProgram's value, so the entries must stay in the enum's order: Qdml1, Qdml2, Pdf,
// Office, AcroVer.
const KernelProgram kPrograms[] = {
    {"drvqdml1", "usage: drvqdml1 QDML.PRM   text document (.QDF) to A4 EMF pages in the PRM's metafile folder\n"
                 "       exit 0 done, 1 bad parameter file, 2 unreadable document, 3 pages not written\n"},
    {"drvqdml2", "usage: drvqdml2 QDML.PRM   text document (.CSF) to A4 EMF pages in the PRM's metafile folder\n"
                 "       exit 0 done, 1 bad parameter file, 2 unreadable document, 3 pages not written\n"},
    {"pdfconv", "usage: pdfconv QDML.PRM    PDF pages as 24-bit PNG (300 dpi) in the PRM's metafile folder\n"
                "       exit 0 done, 1 bad parameter file, 3 pages not written, -1 (255) PDF not readable\n"},
    {"oleconv", "usage: oleconv QDML.PRM    office document (.DOC, .XLS) through the office suite's PDF\n"
                "       exit 0 done, 1 bad parameter file, 2 not converted, 3 pages not written,\n"
                "       7 no office program ([converters] office of vek.conf)\n"},
    {"acrover", "usage: acrover [PATH]      exit 4 when pdfconv is in the program folder, else 0\n"},
};

}  // namespace

// Only the presence of PDFCONV.EXE is checked, through Kernel_FindProgram; nothing else is run.
int Conv_AcrobatVersion() { return Kernel_FindProgram("PDFCONV.EXE").empty() ? 0 : 4; }

int Conv_ProgramMain(ConvProgram program, int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  const KernelProgram& usage = kPrograms[static_cast<int>(program)];
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(usage);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(usage, option);
  // The version checker is given its own path; it needs nothing else.
  if (program == ConvProgram::AcroVer) return Conv_AcrobatVersion();
  // A missing or extra argument exits 1 with no message.
  if (argc != 2) return kConvBadPrm;
  // A parameter file that cannot serve is said in words, to whoever started
  // the converter and to the debug trace; the exit code stays the converter's.
  QdmlPrmFile params;
  std::string why;
  if (!Conv_ReadParams(argv[1], &params, &why)) {
    if (Kernel_TraceListening()) {
      const std::string line = std::string(usage.name) + ": " + why + "\n";
      // The trace gets CP932. When the line cannot be converted, it is sent in UTF-8 as it is.
      Kernel_TraceSend(Kernel_Utf8ToCp932(line).value_or(line).c_str());
    }
    Kernel_PrintError(usage.name, why);
    return kConvBadPrm;
  }
  switch (program) {
    case ConvProgram::Qdml1:
    // Both text programs share one converter and lay out .QDF and .CSF alike.
    case ConvProgram::Qdml2: return Conv_TextDocument(argv[1]);
    case ConvProgram::Pdf: return Conv_PdfDocument(argv[1]);
    case ConvProgram::Office: return Conv_OfficeDocument(argv[1]);
    default: return kConvBadPrm;
  }
}
