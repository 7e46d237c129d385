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
#include "driver/plot/drv_job_state.h"

// Byte kinds of a CP932 text: 1 past the end, 100 single-byte, 101 lead,
// 102 trail. Lead bytes 0x81-0x9F and 0xE0-0xFC.
int Sjis_ByteKind(const char* text, int length, int position);

// The single-byte part (double-byte characters as full-width blanks) and the
// double-byte part (single-byte characters as blanks) of a text; both keep
// the text's byte length.
void DraftRast_SplitHalfFull(const std::string& text, std::string* single_part, std::string* double_part);
// The characters of a text, with the single-byte blanks and the full-width
// blanks among them counted apart; a text of blanks alone is not printed.
int DraftRast_CountBlanks(const std::string& text, int* single_blanks, int* full_blanks);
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
struct DraftText {
  DraftText(DraftRast* emitter, const VekDrvJob* drv_job, PrimitiveSink* stroke_sink)
      : r(emitter), job(drv_job), strokes(stroke_sink) {}
  DraftRast* r;
  const VekDrvJob* job;
  PrimitiveSink* strokes;
  int current_face = -999;
  int style = -1;
  int mode = -1;
  std::vector<uint8_t> record;  // the record of a text put in an element's place
  std::vector<uint8_t> fitted;  // a font-98 text's record, its base line fitted
  RenderAttr attr;              // the attribute of a text put in an element's place
  std::vector<uint8_t> circled; // a text in a circle as a text on its base line
  RenderAttr circled_attr;      // its attribute, the height fitted to the circle
};

// One text element (kinds 7 and 8). stroke_only: the one-pen mode asks for
// vector fonts only.
void DraftRast_DrawText(DraftText* t, const ElementView& view, int stroke_only);
// A text in place of the element's own (font: another font number, -1 the
// element's) drawn with the stroke fonts by the library's text drawer.
void DraftRast_StrokeText(DraftText* t, const ElementView& view, const std::string& text, int font);
// The user lettering font's part of a text in its glyphs (laid out as font
// 13 for a half-width element font, else 3), the rest in the element's own
// stroke font.
void DraftRast_LetteringText(DraftText* t, const ElementView& view, const std::string& text, int font);
// A part of a text as records: -52 with the font number and kind, -4, -41
// and -42 on a change, then the record 7 (one per character on RIP
// machines); on output class 1 the user-defined characters are stroked
// after it.
void DraftRast_TextRecords(DraftText* t, const ElementView& view, const std::string& part, int font, int font_kind);

// A character the stroke fonts lack, set by the output program in the
// fallback's face: the face (on a change), -52, -4, -41 and -42 on a change,
// and its record 7 on the base line of its cell.
void DraftRast_GlyphFallback(DraftText* t, const TrueTypeRun& run);

// A character of a RIP machine's text: its base line on the page.
using DraftTextPieceFn = void (*)(long x1, long y1, long x2, long y2, const std::string& character, void* user);
// Lays a text out character by character between the page points of its
// base line as the text layout places characters (Text_PlaceBegin and
// Text_PlaceNext: cells of height x ratio in page units, half of it for a
// half-width character of a half-width font at angle 0, spread evenly), and
// hands on every character but blanks with its cell's base line.
void DraftRast_TextPieces(const std::string& text, long x1, long y1, long x2, long y2, double height, double ratio,
                          int half_width, DraftTextPieceFn piece, void* user);
