// The command line of vekframe.
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "platform/kernel/error_text.h"
#include "platform/kernel/file_reason.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "spooler/sheetdefs/sheet_pens.h"
#include "spooler/vekframe/frame_tool.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "tools/frame/frame_file.h"

namespace {

const KernelProgram kVekframe{
    "vekframe",
    "usage: vekframe drawing DIR NAME W H\n"
    "       vekframe new OUT.WF MID FILE... [--face 2] [--drawing-kind K] [--sheet-kind K]\n"
    "                [--set OFF=[u8|i16|i32|f64:]V]...\n"
    "       vekframe show FRAME.WF\n"
    "       vekframe pensample DIR\n"
    "       vekframe dump FRAME.WF\n"
    "       vekframe printsheet FRAME.WF N OUT.PS\n"
    "       vekframe sample DIR\n"
    "drawing writes DIR/NAME.DRW, a W x H mm sample drawing (frame, grid, zigzag, circles,\n"
    "a filled figure, texts).\n"
    "new writes a frame file with one sheet record per FILE for machine MID, made as the\n"
    "spooler makes it: --face 2 puts it on the back side, --drawing-kind sets record 1943\n"
    "(2 a survey drawing), --sheet-kind record 1918 (default 1, a drawing), --set writes\n"
    "bytes at a record offset (a plain value is one byte) after everything else.\n"
    "show prints each record's placement fields.\n"
    "pensample writes the pen tools' sample into DIR: PENS.DRW, PENS.PSH, LIST.INI and the\n"
    "frame files FPEN.WF, FPENWD.WF and FPENAU.WF of machine 103.\n"
    "dump prints every field the paper settings tool, its page settings, the image slots\n"
    "and the pen tables use, each with its record offset.\n"
    "printsheet writes record N's print sheet (from 1) as the spooler hands it to a\n"
    "driver, with its pen-use bits set.\n"
    "sample writes into the folder DIR the drawing SHEET.DRW with its images, SAMPLE.TXT\n"
    "and the frames F103.WF, F8030.WF and FTEXT.WF.\n"};

// Parses a whole argument as a double. It succeeds only when the text is non-empty and strtod used
// every character, so "12.5" gives 12.5 while "12mm" and "" fail.
bool number(const char* text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text, &end);
  // The text[0] test is what rejects "": strtod leaves end at the start, and *end is already the
  // terminator.
  return text[0] && !*end;
}

// A base-10 int parse that fails on empty text, on trailing characters, and on values beyond
// ±2147483647. This keeps the int cast below from wrapping where long is wider than int.
bool whole(const char* text, int* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!text[0] || *end || value < -2147483647L || value > 2147483647L) return false;
  *out = int(value);
  return true;
}

int drawingCommand(int argc, char** argv) {
  // argv holds "vekframe drawing DIR NAME W H", so exactly six entries.
  if (argc != 6) return Kernel_UsageError(kVekframe, "drawing needs DIR NAME W H");
  double w = 0, h = 0;
  // The !(w > 0) form also turns away a NaN, because every comparison with NaN is false.
  if (!number(argv[4], &w) || !number(argv[5], &h) || !(w > 0) || !(h > 0))
    return Kernel_UsageError(kVekframe, "W and H must be numbers above 0");
  std::string error;
  if (!FrameTool_WriteDrawing(argv[2], argv[3], w, h, &error)) return Kernel_PrintError(kVekframe.name, error);
  return 0;
}

// From argv[4] on, FILE names and options may come in any order, and an option that takes a value
// consumes the next argument. Records are built only after the whole list is parsed, so every FILE
// gets the same options, and a repeated option keeps its last value.
int newCommand(int argc, char** argv) {
  if (argc < 5) return Kernel_UsageError(kVekframe, "new needs OUT.WF MID FILE...");
  const char* out = argv[2];
  int mid = 0;
  if (!whole(argv[3], &mid) || mid <= 0) return Kernel_UsageError(kVekframe, "MID must be a machine id");
  FrameToolSheetOptions options;
  std::vector<std::string> files;
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool takes_value = arg == "--face" || arg == "--drawing-kind" || arg == "--sheet-kind" || arg == "--set";
    if (!takes_value) {
      // A lone "-" is kept as a file name. Any longer word starting with '-' is an unknown option.
      if (arg.size() > 1 && arg[0] == '-') return Kernel_BadArgument(kVekframe, argv[i]);
      files.push_back(arg);
      continue;
    }
    // A value option that is the last argument has nothing left to take.
    if (i + 1 >= argc) return Kernel_UsageError(kVekframe, arg + " needs a value");
    const char* value = argv[++i];
    int n = 0;
    // Each --set is appended in order and applied in that order when records are made, so of two
    // sets over the same bytes the later one wins.
    if (arg == "--set") {
      FrameToolSet set;
      if (!FrameTool_ParseSet(value, &set)) return Kernel_BadArgument(kVekframe, value);
      options.sets.push_back(set);
    } else if (!whole(value, &n)) {
      return Kernel_BadArgument(kVekframe, value);
    } else if (arg == "--face") {
      if (n != 1 && n != 2) return Kernel_UsageError(kVekframe, "--face is 1 or 2");
      options.face = n;
    } else if (arg == "--drawing-kind") {
      // 0..65535 is the range that survives the uint16_t cast in FrameTool_MakeRecord.
      if (n < 0 || n > 65535) return Kernel_BadArgument(kVekframe, value);
      options.drawing_kind = n;
    } else {
      if (n < 1 || n > 12) return Kernel_UsageError(kVekframe, "--sheet-kind is 1 to 12");
      options.sheet_kind = n;
    }
  }
  // Options alone, with no FILE, make no frame.
  if (files.empty()) return Kernel_UsageError(kVekframe, "new needs at least one FILE");
  // There is one record per FILE, in the order given. A file that fails stops the command before
  // the output path is checked or written.
  std::vector<VekSheetRecord> records(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    std::string error;
    if (!FrameTool_MakeRecord(mid, files[i], options, &records[i], &error))
      return Kernel_PrintError(kVekframe.name, error);
  }
  // When Kernel_OutputPath refuses the path, the command ends with kExitFailed, and nothing is
  // written.
  if (!Kernel_OutputPath(kVekframe.name, out)) return kExitFailed;
  if (!FrameExeFile_Write(out, records.data(), int(records.size())))
    return Kernel_PrintError(kVekframe.name, "cannot write " + Kernel_UserPath(out));
  return 0;
}

// UTF-8 already: straight to the descriptor, past the stream that turns
// CP932 into UTF-8 on a terminal.
int writeOut(const std::string& text) {
  // Anything already buffered in stdout must reach the descriptor before the raw bytes written
  // below, or the output would come out of order.
  std::fflush(stdout);
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop continues from done. A result of 0 or -1
  // ends it as a failure.
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return Kernel_PrintError(kVekframe.name, "cannot write to standard output");
    done += size_t(n);
  }
  return 0;
}

// The frame's records, or the exit code of the failure.
struct FrameRecords {
  // block holds the records FrameExeFile_Read returns, and count is how many there are. The
  // destructor hands block to FrameExeFile_Free on every return path of the caller.
  VekSheetRecord* block = nullptr;
  int count = 0;
  ~FrameRecords() { FrameExeFile_Free(block); }
};

// Returns 0 on success, or the exit code of the printed error. That lets callers write if (int
// code = readFrame(...)) return code.
int readFrame(const char* path, FrameRecords* out) {
  if (!FrameExeFile_Read(path, &out->block, &out->count))
    return Kernel_PrintError(kVekframe.name, "cannot read " + Kernel_UserPath(path) + ": " + Kernel_WhyNotRead(path));
  return 0;
}

// show and dump share the argument check and the read, and differ only in which text is built. The
// text is built in full while frame still holds the records, and only then written.
int showCommand(int argc, char** argv, bool dump) {
  if (argc != 3) return Kernel_UsageError(kVekframe, std::string(dump ? "dump" : "show") + " needs FRAME.WF");
  FrameRecords frame;
  if (int code = readFrame(argv[2], &frame)) return code;
  return writeOut(dump ? FrameTool_DumpText(frame.block, frame.count) : FrameTool_ShowText(frame.block, frame.count));
}

int printsheetCommand(int argc, char** argv) {
  if (argc != 5) return Kernel_UsageError(kVekframe, "printsheet needs FRAME.WF N OUT.PS");
  int n = 0;
  if (!whole(argv[3], &n) || n < 1) return Kernel_UsageError(kVekframe, "N must be a record number from 1");
  FrameRecords frame;
  if (int code = readFrame(argv[2], &frame)) return code;
  // N is only known to be in range after the read. For example, N = 3 on a frame of 2 records
  // prints "holds 2 records, not 3".
  if (n > frame.count)
    return Kernel_PrintError(kVekframe.name, Kernel_UserPath(argv[2]) + " holds " + std::to_string(frame.count) +
                                                 " records, not " + std::to_string(n));
  if (!Kernel_OutputPath(kVekframe.name, argv[4])) return kExitFailed;
  // A value copy of record N's print condition: setting the pen-use bits leaves frame.block as
  // read.
  VekPrintCondition sheet = frame.block[n - 1].print;
  VekPrn_SetPenUseBits(&sheet);
  if (!VekPrn_MakePrintSheet(argv[4], &sheet))
    return Kernel_PrintError(kVekframe.name, "cannot write " + Kernel_UserPath(argv[4]));
  return 0;
}

int sampleCommand(int argc, char** argv) {
  if (argc != 3) return Kernel_UsageError(kVekframe, "sample needs DIR");
  std::string error;
  if (!FrameTool_WriteSample(argv[2], &error)) return Kernel_PrintError(kVekframe.name, error);
  return 0;
}

}  // namespace

int FrameTool_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // A help request is answered before any command is looked for.
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekframe);
  if (argc < 2) return Kernel_UsageError(kVekframe, "a command is needed: drawing, new, show, dump, printsheet, sample or pensample");
  const std::string command = argv[1];
  if (command == "drawing") return drawingCommand(argc, argv);
  if (command == "new") return newCommand(argc, argv);
  // pensample is handled here directly, with the same check-then-report pattern the other commands
  // use.
  if (command == "pensample") {
    if (argc != 3) return Kernel_UsageError(kVekframe, "pensample needs DIR");
    std::string error;
    return FrameTool_WritePenSample(argv[2], &error) ? 0 : Kernel_PrintError(kVekframe.name, error);
  }
  if (command == "show") return showCommand(argc, argv, false);
  if (command == "dump") return showCommand(argc, argv, true);
  if (command == "printsheet") return printsheetCommand(argc, argv);
  if (command == "sample") return sampleCommand(argc, argv);
  // An unrecognised command word is reported as a bad argument.
  return Kernel_BadArgument(kVekframe, argv[1]);
}
