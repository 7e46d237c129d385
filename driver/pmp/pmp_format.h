// The page script as one table: framing words, sections, keys with their
// order and form, record codes with their fields. The writer formats from it
// and the checker reads against it, so the two cannot drift apart: a key or
// record added here is written and accepted alike.
//
// The script is CP932 text, one item a line, lines ending in CR LF. Words
// and numbers are parted by single blanks; integers as "%ld", reals as
// "%lf" (six decimals), texts in square brackets to the end of the line.
// The readers take more than the writer makes, as scanf and atol read: runs
// of blanks and tabs, signs and leading zeros, reals where integers stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Framing and inner words, each a line of its own.
enum class PmpWord {
  kStart,
  kOutput,
  kPageChange,
  kEnd,
  kGoInitialize,
  kGoPaint,
  kFinishPaint,
  kGoImage,
  kGoDraft,
  kFinishDraft,
};
const char* Pmp_WordText(PmpWord word);

// The next page's paper, "DRVVKPRN_PAGE_SIZE_CHG = W, H" (millimetres, each
// at least 1), at the top level before DRVVKPRN_PAGE_CHANGE. The plot driver
// does not write it; other makers of page scripts may.
inline constexpr const char* kPmpPageSizeWord = "DRVVKPRN_PAGE_SIZE_CHG";

// Sections, by the numbers the writer and the printer output stage use:
// 100/199 initialise, 200/299 paint, 300/399 image, 400/499 draft.
enum class PmpSectionKind { kInitialize, kPaint, kImage, kDraft };
struct PmpSection {
  PmpSectionKind kind;
  int start_number;
  int end_number;
  const char* start_word;
  const char* end_word;
  // The word that opens the section's body and the one that closes it;
  // the image section has only the word that ends each image's keys.
  PmpWord go;
  const PmpWord* finish;  // null: no closing word
};
std::span<const PmpSection> Pmp_Sections();
const PmpSection* Pmp_SectionByKind(PmpSectionKind kind);

// Forms of key values: "%ld", "%d", "[%s]", "%lf".
enum class PmpKeyForm { kInteger, kSmall, kText, kReal };
struct PmpKey {
  const char* name;
  PmpKeyForm form;
  int64_t low;        // accepted range of an integer value
  int64_t high;
  int text_field;     // bytes of the text's field, its zero included (0: no limit)
  bool path;          // a path: a line break in it makes the whole group unwritable
  bool unread = false;  // the printer output stage never uses it: its value is not checked
};
// The 26 header keys of the initialise section, in their order.
std::span<const PmpKey> Pmp_HeaderKeys();
// The keys of one image, in their order; "GO_IMAGE" follows them.
std::span<const PmpKey> Pmp_ImageKeys();
// "PAGE_NO", the page of a many-page image file: written after the last
// image key, before "GO_IMAGE".
const PmpKey& Pmp_ImagePageKey();
// The image keys the printer output stage reads besides those the plot
// driver writes: "CLR_2_METHOD" (the two-colour method) and "PAGE_NO".
std::span<const PmpKey> Pmp_ImageMoreKeys();
// The two colour-management keys a paint or draft section may open with.
std::span<const PmpKey> Pmp_CmsKeys();

// Fields of a record after its code.
enum class PmpFieldForm {
  kInteger,     // "%ld" within [low, high]
  kReal,        // "%lf"
  kRealOrZero,  // "%lf", or the literal "0" some records spell
  kLiteral,     // the word `literal` ("ST", ...); a literal number ("0", "0.0") is read as any number
  kText,        // "[...]" to the end of the line
};
struct PmpField {
  PmpFieldForm form;
  int64_t low;
  int64_t high;
  const char* literal;
};

// Record kinds: one per line form (code 16 has four).
enum class PmpRecord {
  kPen,            // 0 R G B width
  kDot,            // 1 x y
  kLine,           // 2 x1 y1 x2 y2
  kArc3,           // 3 xs ys xm ym xe ye
  kCircle,         // 4 xc yc r
  kText,           // 7 x1 y1 x2 y2 angle [text]
  kOutlineStart,   // 16 x y r ST
  kHoleStart,      // 16 0 0 0 HS
  kHoleEnd,        // 16 0 0 0 HE
  kOutlineEnd,     // 16 0 0 0 ED
  kArcCentre,      // 33 xs ys xc yc xe ye dir
  kStamp,          // 77 x1 y1 x2 y2 0.0 [text]: level text in the box of the two corners
  kLineType,       // -2 kind p1 p2 p3
  kPaint,          // -3 R G B kind density angle pitch width
  kCharSize,       // -4 width height
  kFace,           // -10 [face]
  kTextStyle,      // -41 bits
  kTextMode,       // -42 bits
  kFontNumber,     // -52 number kind
};
struct PmpRecordSpec {
  PmpRecord record;
  int code;
  std::span<const PmpField> fields;
  bool drawing;  // may stand inside a filled outline
};
std::span<const PmpRecordSpec> Pmp_Records();
// A record code the printer output stage reads and ignores (other makers of
// scripts write it; the plot driver does not).
inline constexpr int kPmpIgnoredRecord = -50;
const PmpRecordSpec& Pmp_RecordSpec(PmpRecord record);

// Lowest and highest integer a field may hold: the readers scan "%ld" into
// 32-bit longs.
inline constexpr int64_t kPmpIntMin = INT32_MIN;
inline constexpr int64_t kPmpIntMax = INT32_MAX;
// The largest paper side in millimetres (PAPER_X, PAPER_Y and the page size
// change): the printer output stage works a side out in 1/100 mm in 32 bits.
inline constexpr int64_t kPmpPaperMax = INT32_MAX / 100;
