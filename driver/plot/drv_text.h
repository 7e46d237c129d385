// Driver text output: each half of a text (single-byte and double-byte
// characters) goes out as text records for the output program to set in a
// Windows face, or as strokes of the suite's vector fonts, as the print
// sheet's mode for the font kind says.
#pragma once

#include <string>

#include "drawlib/render/prim_sink.h"
#include "driver/plot/draft_emitter.h"
#include "driver/plot/drv_job.h"

// Byte kinds of a CP932 text: 1 past the end, 100 single-byte, 101 lead,
// 102 trail. Lead bytes 0x81-0x9F and 0xE0-0xFC.
int Sjis_ByteKind(const char* text, int length, int position);

// The single-byte part (double-byte characters as full-width blanks) and the
// double-byte part (single-byte characters as blanks) of a text; both keep
// the text's byte length.
void DraftRast_SplitHalfFull(const std::string& text, std::string* single_part, std::string* double_part);
// Whether a text holds a character other than single-byte and full-width
// blanks.
bool DraftRast_HasInk(const std::string& text);

// The text writer of one pass: remembers the face and style records last
// written so that they are repeated only on a change.
class DraftText {
 public:
  DraftText(DraftRast* emitter, const VekDrvJob* job, PrimitiveSink* strokes);
  // One text element (kinds 7 and 8). stroke_only: the one-pen mode asks
  // for vector fonts only.
  void Draw(const ElementView& view, int stroke_only);

 private:
  void Strokes(const ElementView& view, const std::string& part);
  void Records(const ElementView& view, const std::string& part, int font, const char* face, int font_kind);
  void Face(const char* face, int number);

  DraftRast* r_;
  const VekDrvJob* job_;
  PrimitiveSink* strokes_;
  int current_face_ = -999;
  int style_ = -1;
  int mode_ = -1;
};
