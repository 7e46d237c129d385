// A drawing held in memory: the working state that the manager edits and
// the writer builds, loaded from a file whole and written back whole.
//
// Element numbers run from 1 in order of appending and are never reused: a
// deleted element stays as an empty record. Attribute numbers come from one
// counter shared by the six classes; registering values already registered
// in a class gives the existing number.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "maker/drawdb/format.h"

using DrawDbBytes = std::vector<uint8_t>;

struct DrawDbHole {
  std::vector<std::array<uint8_t, 50>> segments;
};

struct DrawDbDrawing {
  std::array<uint8_t, kDrawDbBlock> header{};   // block 0 as it stands
  DrawDbHeadItems items{};
  std::map<int16_t, DrawDbHeadLine> lines;      // by line number
  std::map<int16_t, DrawDbCoord> coords;        // defined coordinate systems
  std::map<int16_t, DrawDbLayer> layers;        // ever-defined layers (state inside)
  std::map<int16_t, DrawDbAttr> attrs;          // by attribute number
  int32_t next_attr = 1;                        // 1..32768; 32768: numbers used up
  std::map<int16_t, DrawDbPen> pens;
  std::map<int16_t, DrawDbPen> paint_pens;
  std::map<int16_t, DrawDbFace> faces;          // by font number
  std::vector<DrawDbBytes> records;             // element n is records[n - 1]; empty = deleted
  std::map<int32_t, std::vector<DrawDbHole>> holes;   // by element number
  std::map<int32_t, DrawDbExtValue> ext_values;       // by element number
  std::map<int32_t, DrawDbDash> dashes;               // by element number
  std::array<std::optional<std::array<uint8_t, kDrawDbBlock>>, 4> print_conds;  // 1..4
  std::array<double, 20> step_angles{};
};

// --- whole-drawing operations ---------------------------------------------

// An empty drawing: header block zeros with the level word 255.
void DrawDb_InitEmpty(DrawDbDrawing* d);
// An empty drawing with the new-drawing defaults the manager client writes
// after creating one (header items, coordinate system 1, the header-block
// template, current coordinate system) applied directly.
void DrawDb_InitNewDefaults(DrawDbDrawing* d);

// Parses a whole file image; every length, count and offset is checked.
// False with a reason in `error` (English, for `vekdb check` and traces).
bool DrawDb_Parse(const uint8_t* bytes, size_t size, DrawDbDrawing* out, std::string* error);
// The file image of a drawing (a whole number of blocks, at least 20).
DrawDbBytes DrawDb_Serialize(const DrawDbDrawing& d);

// Loads a drawing file (path: a Windows text in CP932). On failure of the
// load or of the save below, the last error is the system's code when the
// system refused (the reason's words end `error`), or 0 when the bytes do
// not make a drawing.
bool DrawDb_Load(const std::string& path, DrawDbDrawing* out, std::string* error);

// Writes the drawing whole: a temporary file of its own beside `path`
// ("<path>.<pid>-<random>-<n>.new~", created exclusively, so two writers of
// one drawing never share or delete each other's), flushed to disk, renamed
// over `path`, the folder flushed. The new version keeps the old file's
// mode, and its owner and group where the process may set them. `halfway` (may be empty) runs after half of
// the new bytes are written, before the rest: a test hook to stop a writer
// there. Readers that mapped the old file keep seeing it.
bool DrawDb_Save(const std::string& path, const DrawDbDrawing& d, std::string* error,
                 const std::function<void()>& halfway = {});

// Deeper consistency than the parse (record layouts per kind, references of
// groups and fill boundaries, attribute numbers in use). "" when consistent.
std::string DrawDb_CheckConsistency(const DrawDbDrawing& d);

// --- header block ----------------------------------------------------------

int16_t DrawDb_HeaderI16(const DrawDbDrawing& d, int offset);
void DrawDb_SetHeaderI16(DrawDbDrawing* d, int offset, int16_t value);
int32_t DrawDb_HeaderI32(const DrawDbDrawing& d, int offset);
void DrawDb_SetHeaderI32(DrawDbDrawing* d, int offset, int32_t value);
double DrawDb_HeaderF64(const DrawDbDrawing& d, int offset);
void DrawDb_SetHeaderF64(DrawDbDrawing* d, int offset, double value);
// The rectangle A (the frame) at 114..145.
void DrawDb_SetFrame(DrawDbDrawing* d, double x1, double y1, double x2, double y2);
// Rectangle B (the paper, x1, y1, x2, y2) lives in the header items and again
// at header bytes 82..113, where the spooler and the document engines read a
// drawing's extents straight from the file's first block. The setter writes
// both; the save writes the items' rectangle into the block.
void DrawDb_SetPaperRect(DrawDbDrawing* d, const double rect[4]);
// Whether the items' rectangle B holds anything (a byte other than zero).
bool DrawDb_HasPaperRect(const DrawDbDrawing& d);
// Brings the two copies together after the block or the items were written
// on their own (a drawing saved before the block carried it, a header block
// written whole, a block taken over from disk): the items' rectangle wins
// when it is set, else the block's is taken into the items.
void DrawDb_MirrorPaperRect(DrawDbDrawing* d);
// The same on a header block and its items as a reader holds them.
void DrawDb_MirrorPaperRect(std::array<uint8_t, kDrawDbBlock>* header, DrawDbHeadItems* items);
// Extension level at 386 (length byte + text, at most 7 characters): false when too long.
bool DrawDb_SetExtendLevel(DrawDbDrawing* d, const std::string& level);
// Background image at 1620..1889: false when the path does not fit (256 bytes + NUL).
bool DrawDb_SetBackground(DrawDbDrawing* d, bool present, const std::string& path, int32_t x, int32_t y,
                          const uint8_t four[4]);

// --- elements --------------------------------------------------------------

// Appends a record (2..65535 bytes): its element number, or 0 when the
// length is out of range or the number space is full.
int32_t DrawDb_Append(DrawDbDrawing* d, const uint8_t* record, size_t length);
inline int32_t DrawDb_Append(DrawDbDrawing* d, const DrawDbBytes& r) { return DrawDb_Append(d, r.data(), r.size()); }
// The same for a record built to be kept: its bytes are taken over, not
// copied (a writer of many elements allocates each record once).
int32_t DrawDb_Append(DrawDbDrawing* d, DrawDbBytes&& r);
// Replaces element n's record in place; false for a bad n or length.
bool DrawDb_Rewrite(DrawDbDrawing* d, int32_t n, const uint8_t* record, size_t length);
// Deletes element n: its record becomes empty, its holes, extended values
// and dash pattern go; the number stays taken. False for a bad n.
bool DrawDb_Delete(DrawDbDrawing* d, int32_t n);
// Element n's record (null for a bad n; an empty vector when deleted).
const DrawDbBytes* DrawDb_Record(const DrawDbDrawing& d, int32_t n);
inline int32_t DrawDb_ElementCount(const DrawDbDrawing& d) { return static_cast<int32_t>(d.records.size()); }

// --- tables ----------------------------------------------------------------

// Registers attribute values of a class (data: 24 bytes or null for zeros):
// the existing number when the class holds the same values, a new number
// from the shared counter, or 0 when the counter is used up.
int16_t DrawDb_RegisterAttr(DrawDbDrawing* d, DrawDbAttrClass cls, int16_t v1, int16_t v2,
                            const uint8_t* data24);
const DrawDbAttr* DrawDb_FindAttr(const DrawDbDrawing& d, int16_t number);

// Text fields: false when `name` is longer than the field.
bool DrawDb_DefineLayer(DrawDbDrawing* d, int16_t n, const std::string& name, const int32_t* values,
                        int value_count);
bool DrawDb_DefineLayerPlus(DrawDbDrawing* d, int16_t n, const std::string& long_name,
                            const uint8_t bytes3[3], int32_t a, int32_t b);
void DrawDb_UndefineLayer(DrawDbDrawing* d, int16_t n);
// n defined, 0 never defined, -n undefined (layer 0: 1 / 0 / -1 is not
// expressible, so layer 0 answers 1 when defined, 0 otherwise).
int32_t DrawDb_LayerState(const DrawDbDrawing& d, int16_t n);
bool DrawDb_PutCoord(DrawDbDrawing* d, int16_t n, const std::string& name, int16_t a, int16_t b,
                     const double values[9]);
bool DrawDb_SetHeadItem(DrawDbDrawing* d, char which /* 'A'..'D' */, const std::string& text,
                        int16_t word = 0);
std::string DrawDb_HeadItem(const DrawDbDrawing& d, char which);
bool DrawDb_SetHeadLine(DrawDbDrawing* d, int16_t number, const std::string& text);
void DrawDb_SetPen(DrawDbDrawing* d, bool paint, int16_t pen, uint8_t r, uint8_t g, uint8_t b, double width,
                   int32_t value, int32_t width_number);
bool DrawDb_SetFace(DrawDbDrawing* d, int16_t font, const std::string& face);  // at most 31 bytes
// Holes of element n (replaces all of them).
bool DrawDb_SetHoles(DrawDbDrawing* d, int32_t n, const std::vector<DrawDbHole>& holes);
bool DrawDb_SetExtValue(DrawDbDrawing* d, int32_t n, double a, int32_t in, double b, double c);
bool DrawDb_SetDash(DrawDbDrawing* d, int32_t n, int16_t count, const float values[10]);  // count 0..10
// Stored print condition 1..4 (2048 bytes); false for n outside 1..4.
bool DrawDb_SetPrintCond(DrawDbDrawing* d, int n, const uint8_t* data2048);
// The highest stored print condition number, 0 when none.
int DrawDb_PrintCondCount(const DrawDbDrawing& d);

// --- text forms -------------------------------------------------------------

// The whole drawing as UTF-8 text: header, tables and one line per element
// (number, kind, layer, attribute, fields). Texts are read with their
// stored lengths, never past their fields.
std::string DrawDb_DumpText(const DrawDbDrawing& d);
// English name of an element kind ("point", "line", ...; "kind N" otherwise).
const char* DrawDb_KindWord(int kind);
