// The sample of the pen-group tools: a drawing with lines on two layers and
// three pens, a print-condition file of two pens, the list file that names
// it, and three frame files, one for each tool.
#include <cstdio>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/text.h"
#include "tools/frame/frame_file.h"
#include "spooler/vekframe/frame_tool.h"

namespace {

using RB = DrawDbRecordBuilder;

// The folder in the suite's full form ("C:\\data" when a drive holds it),
// as the records and the list file name their files.
std::string SuiteFolder(const std::string& dir) {
  char full[1024] = "";
  const DWORD n = GetFullPathName(dir.c_str(), sizeof full, full, nullptr);
  std::string folder = n > 0 && n < sizeof full ? full : dir;
  while (folder.size() > 3 && Path_EndsInSeparator(folder)) folder.pop_back();
  return folder;
}

bool WriteDrawing(const std::string& path, std::string* error) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 100, 100);
  const double paper[4] = {0, 0, 100, 100};
  DrawDb_SetPaperRect(&d, paper);
  DrawDb_DefineLayer(&d, 1, "壁", nullptr, 0);
  DrawDb_DefineLayer(&d, 2, "道路", nullptr, 0);
  // Pen i's width number: 1, 2 and 12 (the width list stops at 9).
  DrawDb_SetPen(&d, false, 1, 0, 0, 0, 0.13, 1, 1);
  DrawDb_SetPen(&d, false, 2, 0, 0, 0, 0.18, 2, 2);
  DrawDb_SetPen(&d, false, 3, 0, 0, 0, 3.0, 12, 12);
  const double pitches[3] = {0, 0, 0};
  int16_t attr[4] = {};
  for (int16_t pen = 1; pen <= 3; ++pen)
    attr[pen] = DrawDb_RegisterAttr(&d, kAttrLine, pen, 0, reinterpret_cast<const uint8_t*>(pitches));
  const struct {
    int16_t layer, pen;
    double y;
  } lines[] = {{1, 1, 10}, {1, 1, 20}, {1, 1, 30}, {2, 2, 50}, {2, 2, 60}, {1, 3, 80}};
  for (const auto& l : lines) DrawDb_Append(&d, RB(2, l.layer, 1, attr[l.pen]).F64(20).F64(l.y).F64(30).F64(l.y).Bytes());
  return DrawDb_Save(path, d, error);
}

// A text file of the sample, written whole or reported.
bool WriteText(const std::string& path, const std::string& cp932, std::string* error) {
  FILE* out = crt_fopen(path.c_str(), "wb");
  bool ok = out && std::fwrite(cp932.data(), 1, cp932.size(), out) == cp932.size();
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) *error = "cannot write " + Kernel_UserPath(path.c_str()) + ": " + Kernel_ErrorText(GetLastError());
  return ok;
}

bool WriteFrame(const std::string& path, const std::string& drawing, int count, const FrameToolSheetOptions& options,
                std::string* error) {
  std::vector<VekSheetRecord> records(count);
  for (auto& r : records)
    if (!FrameTool_MakeRecord(103, drawing, options, &r, error)) return false;
  if (!FrameExeFile_Write(path.c_str(), records.data(), count)) {
    *error = "cannot write " + Kernel_UserPath(path.c_str()) + ": " + Kernel_ErrorText(GetLastError());
    return false;
  }
  return true;
}

FrameToolSet ByteAt(int offset, uint8_t value) { return FrameToolSet{offset, {value}}; }

}  // namespace

bool FrameTool_WritePenSample(const std::string& dir, std::string* error) {
  const std::string folder = SuiteFolder(dir);
  // The folder is named, with the reason, before any file is tried in it.
  const DWORD attributes = GetFileAttributes(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    const DWORD code = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
    const std::string why = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? "the folder does not exist"
                            : code                                                      ? Kernel_ErrorText(code)
                                                                                        : "it is no folder";
    *error = "cannot write the pen sample into " + Kernel_UserPath(folder.c_str()) + ": " + why;
    return false;
  }
  const std::string drawing = folder + "\\PENS.DRW";
  if (!WriteDrawing(drawing, error)) return false;
  if (!WriteText(folder + "\\PENS.PSH", "VEKPSH 1\r\nMODE 1\r\nPEN 1 255 0 0 0.25\r\nPEN 2 255 255 255 0.35\r\n", error))
    return false;
  if (!WriteText(folder + "\\LIST.INI", "[CALL]\r\nPSH_1=" + folder + "\\PENS.PSH\r\n", error)) return false;
  FrameToolSheetOptions plain;
  FrameToolSheetOptions from_drawing;
  from_drawing.sets.push_back(ByteAt(1623, 1));
  FrameToolSheetOptions multi_sheet;
  multi_sheet.sets.push_back(ByteAt(2825, 2));
  return WriteFrame(folder + "\\FPEN.WF", drawing, 2, plain, error) &&
         WriteFrame(folder + "\\FPENWD.WF", drawing, 1, from_drawing, error) &&
         WriteFrame(folder + "\\FPENAU.WF", drawing, 1, multi_sheet, error);
}
