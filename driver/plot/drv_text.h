// Driver text output: each half of a text (single-byte and double-byte
// characters) goes out as text records for the output program to set in a
// Windows face, or as strokes of the suite's vector fonts, or in the user
// lettering font, as the print sheet's mode for the font kind says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// The full-width form of a text: double-byte characters as they are, each
// single byte as its full-width character (a full-width blank when it has
// none).
std::string DraftRast_FullWidth(const std::string& text);
// The user lettering font's part of a text (single-byte characters with a
// glyph in the key table) and the rest (other single-byte characters); a
// character of one part is a blank in the other, double-byte characters are
// full-width blanks in both. Both keep the text's byte length.
void DraftRast_SplitUserFont(const std::string& text, std::string* user_part, std::string* rest,
                             const uint8_t keys[256]);
// The user-defined characters of a text for machines that cannot set them
// (double-byte characters with lead byte 0xF0..0xF2, but 0xF0 0xD6): they
// become full-width blanks in *text and stand at their places in *mask,
// where every other character is a blank of its width. Whether any was
// found.
bool DraftRast_MaskChars(std::string* text, std::string* mask);

// The text writer of one pass: remembers the face and style records last
// written so that they are repeated only on a change.
class DraftText {
 public:
  DraftText(DraftRast* emitter, const VekDrvJob* job, PrimitiveSink* strokes);
  // One text element (kinds 7 and 8). stroke_only: the one-pen mode asks
  // for vector fonts only.
  void Draw(const ElementView& view, int stroke_only);

 private:
  // The view with another text (and font number, -1: the element's own)
  // in a record and attribute of the writer's.
  ElementView WithText(const ElementView& view, const std::string& text, int font);
  void Strokes(const ElementView& view, const std::string& text, int font);
  void Lettering(const ElementView& view, const std::string& text, int font);
  void Records(const ElementView& view, const std::string& part, int font, int font_kind);
  void RecordLines(const ElementView& view, const std::string& text);
  void Face(const char* face, int number);

  DraftRast* r_;
  const VekDrvJob* job_;
  PrimitiveSink* strokes_;
  int current_face_ = -999;
  int style_ = -1;
  int mode_ = -1;
  std::vector<uint8_t> record_;  // WithText's record
  std::vector<uint8_t> fitted_;  // a font-98 text's record, its base line fitted
  RenderAttr attr_;              // WithText's attribute
};
