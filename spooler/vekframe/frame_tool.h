// The fixtures of the sheet tools: a sample drawing, a frame file of sheet
// records made for files as the spooler makes them, and a frame file shown
// field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolframe/printsheet/sheet_record.h"

// DIR/NAME.DRW of W x H mm: header rectangles A and B (0, 0)-(W, H), a
// border, a 10 x 10 grid, a zigzag polyline, three circles, a filled
// figure, the text "見本 NAME" and the x position at every tenth of the
// width. CP932 texts. False with the reason.
bool FrameTool_WriteDrawing(const std::string& dir, const std::string& name, double width, double height,
                            std::string* error);

// One --set: bytes written into the record at an offset.
struct FrameToolSet {
  int offset = 0;
  std::vector<uint8_t> bytes;
};
// "OFF=[u8|i16|i32|f64:]V" (a plain value is one byte). False for text that
// is none of these or bytes that would pass the record's end.
bool FrameTool_ParseSet(const std::string& text, FrameToolSet* out);

struct FrameToolSheetOptions {
  int face = 0;          // 2: the back side (record 1762 and its committed copy)
  int drawing_kind = -1; // record 1943 when set
  int sheet_kind = 1;    // record 1918
  std::vector<FrameToolSet> sets;
};
// The sheet record of one file for machine `mid`: a drawing (sheet kind 1)
// gets the print sheet the spooler makes for a drawing file and its frame
// from rectangle A; another kind the machine's defaults of its kind. False
// with the reason (a missing file named as given).
bool FrameTool_MakeRecord(int mid, const std::string& file, const FrameToolSheetOptions& options,
                          VekSheetRecord* record, std::string* error);

// The lines of `vekframe show` for the records, UTF-8.
std::string FrameTool_ShowText(const VekSheetRecord* records, int count);

// The pen tools' sample in DIR (native): PENS.DRW, PENS.PSH, LIST.INI and
// the frame files FPEN.WF, FPENWD.WF and FPENAU.WF of machine 103, paths
// inside them in the suite's form. False with the reason.
bool FrameTool_WritePenSample(const std::string& dir, std::string* error);

// The lines of `vekframe dump`, UTF-8: per record every field the paper
// settings tool, its calculation-sheet dialog, the pasted-image slots and
// the pen tables use, each led by its record offset.
std::string FrameTool_DumpText(const VekSheetRecord* records, int count);

// DIR/SHEET.DRW (a 400 x 280 frame, two lines on layer 2, a background and
// two pasted images beside it: RED.BMP, a red 1-bit 200 x 100 image at 300
// dpi, and RAMP.BMP, 2000 x 1000 at 24 bits), DIR/SAMPLE.TXT (three pages),
// and the frames F103.WF (the drawing on machine 103), F8030.WF (three fixed
// sheets of it on machine 8030 at origin x 4, 4 and 50) and FTEXT.WF (the
// text, sheet kind 4, on machine 101). DIR must exist. False with the reason.
bool FrameTool_WriteSample(const std::string& dir, std::string* error);

// The program: drawing, new, show, dump, printsheet, sample, pensample; the exit code.
int FrameTool_Main(int argc, char** argv);
