#include "driver/pmp/pmp_format.h"

#include <array>

namespace {

constexpr int64_t kMin = kPmpIntMin;
constexpr int64_t kMax = kPmpIntMax;

constexpr PmpWord kFinishPaint = PmpWord::kFinishPaint;
constexpr PmpWord kFinishDraft = PmpWord::kFinishDraft;

const PmpSection kSections[] = {
    {PmpSectionKind::kInitialize, 100, 199, "INITIALIZE_SECTION_START", "INITIALIZE_SECTION_END",
     PmpWord::kGoInitialize, nullptr},
    {PmpSectionKind::kPaint, 200, 299, "PAINT_SECTION_START", "PAINT_SECTION_END", PmpWord::kGoPaint,
     &kFinishPaint},
    {PmpSectionKind::kImage, 300, 399, "IMAGE_SECTION_START", "IMAGE_SECTION_END", PmpWord::kGoImage,
     nullptr},
    {PmpSectionKind::kDraft, 400, 499, "DRAFT_SECTION_START", "DRAFT_SECTION_END", PmpWord::kGoDraft,
     &kFinishDraft},
};

constexpr PmpKey Int(const char* name, int64_t low = kMin, int64_t high = kMax) {
  return {name, PmpKeyForm::kInteger, low, high, 0, false};
}
constexpr PmpKey Small(const char* name, int64_t low = kMin, int64_t high = kMax) {
  return {name, PmpKeyForm::kSmall, low, high, 0, false};
}
constexpr PmpKey Text(const char* name, int field) {
  return {name, PmpKeyForm::kText, 0, 0, field, false};
}
constexpr PmpKey Path(const char* name, int field) {
  return {name, PmpKeyForm::kText, 0, 0, field, true};
}
constexpr PmpKey Real(const char* name) { return {name, PmpKeyForm::kReal, 0, 0, 0, false}; }
// A key the printer output stage skips (the RIP engine's, the scales it is
// handed and never uses): any value.
constexpr PmpKey Unread(PmpKey key) {
  key.unread = true;
  return key;
}

// Text fields of the initialise record: title 80 bytes, property file 260,
// plotter code 80, material code 80, header file 260, port 256. The property
// file is the job's own setting, not a path an image group could be left
// out for, so a line break in it is blanked like any text.
const PmpKey kHeaderKeys[] = {
    Int("VEK_ID"),
    Int("COPIES", INT16_MIN, INT16_MAX),
    Text("TITLE", 80),
    Int("PAPER_X", kMin, kPmpPaperMax),
    Int("PAPER_Y", kMin, kPmpPaperMax),
    Int("FREE_SIZE"),
    Unread(Real("SCALE_X")),
    Unread(Real("SCALE_Y")),
    Int("DOUBLEFACE"),
    Int("BIND_POS"),
    Unread(Int("BIND_SIZE")),
    Unread(Int("IMAGE_MAX_RES", 0, kMax)),
    Text("PROPERTY_FILE", 260),
    Unread(Int("VECTOR_MERGE", 1, 2)),
    Unread(Int("VECTOR_LINE_ENDCAP", 1, 3)),
    Unread(Int("VECTOR_LINE_JOIN", 1, 3)),
    Unread(Int("CUTTER")),
    Unread(Text("PLOTTER_CODE", 80)),
    Unread(Int("MIRROR", 0, 1)),
    Unread(Text("MATERIAL_CODE", 80)),
    Unread(Int("DITHER_PAT", 0, 1)),
    Unread(Int("DITHER_MODE", 0, 2)),
    Unread(Text("HEADER_FILE", 260)),
    Unread(Text("PORT", 256)),
    Int("BOOK"),
    Int("MONOCHROME"),
};
static_assert(std::size(kHeaderKeys) == 26);

const PmpKey kImageKeys[] = {
    Path("FILENAME", 260),
    Small("RGB_RED", 0, 255),
    Small("RGB_GREEN", 0, 255),
    Small("RGB_BLUE", 0, 255),
    Int("OFFSET_SX"),
    Int("OFFSET_SY"),
    Int("OFFSET_EX"),
    Int("OFFSET_EY"),
    Int("CLIP_SX"),
    Int("CLIP_SY"),
    Int("CLIP_EX"),
    Int("CLIP_EY"),
    Small("KAKUDO_ID", 0, 4),
    Small("CLR_2_FLG"),
    Unread(Text("CMS_FILENAME", 260)),
    Unread(Int("CMS_GAMMUT")),
    Unread(Int("SHARPNESS_TYPE", 0, 3)),
    Unread(Int("SHARPNESS_RATE")),
    Unread(Int("TRANSPARENCY")),
    Unread(Int("SEETHROUGH")),
    Int("SEETHROUGH_RANGE", 0, 255),
};

// The page of a many-page image file, after the image keys of a page job's
// image: written only for a page above 0, so other scripts stay as they were.
// Other makers of scripts may give the two-colour method too.
const PmpKey kImageMoreKeys[] = {
    Int("PAGE_NO", 1, 32767),
    Small("CLR_2_METHOD", INT16_MIN, INT16_MAX),
};

const PmpKey kCmsKeys[] = {
    Unread(Text("CMS_FILENAME", 260)),
    Unread(Int("CMS_GAMMUT")),
};

constexpr PmpField I(int64_t low = kMin, int64_t high = kMax) {
  return {PmpFieldForm::kInteger, low, high, nullptr};
}
constexpr PmpField kColour = I(0, 255);
constexpr PmpField kAngle = {PmpFieldForm::kReal, 0, 0, nullptr};
constexpr PmpField kAngleOrZero = {PmpFieldForm::kRealOrZero, 0, 0, nullptr};
constexpr PmpField kText = {PmpFieldForm::kText, 0, 0, nullptr};
constexpr PmpField L(const char* literal) { return {PmpFieldForm::kLiteral, 0, 0, literal}; }

// The writer writes each field in its form; the readers take any number
// where a number stands (a literal "0" or "0.0" too), and hold only the
// colours to 0..255 (a larger one would print another colour). The other
// numbers are read as the stage reads them: a pen width, radius or
// pitch by its absolute value, a line type outside 0..4 as solid
// (Pmp_ParseRecord), a paint kind other than 1..3 and a density outside
// 0..100 as drawing nothing and keeping the last density, an arc direction
// other than 1 as clockwise, the text bits beyond those it knows as nothing.
const PmpField kPenFields[] = {kColour, kColour, kColour, I()};
const PmpField kDotFields[] = {I(), I()};
const PmpField kLineFields[] = {I(), I(), I(), I()};
const PmpField kArc3Fields[] = {I(), I(), I(), I(), I(), I()};
const PmpField kCircleFields[] = {I(), I(), I()};
const PmpField kTextFields[] = {I(), I(), I(), I(), kAngle, kText};
const PmpField kOutlineStartFields[] = {I(), I(), I(), L("ST")};
const PmpField kHoleStartFields[] = {L("0"), L("0"), L("0"), L("HS")};
const PmpField kHoleEndFields[] = {L("0"), L("0"), L("0"), L("HE")};
const PmpField kOutlineEndFields[] = {L("0"), L("0"), L("0"), L("ED")};
const PmpField kArcCentreFields[] = {I(), I(), I(), I(), I(), I(), I()};
const PmpField kStampFields[] = {I(), I(), I(), I(), L("0.0"), kText};
const PmpField kLineTypeFields[] = {I(), I(), I(), I()};
// The RIP joints spell their angle "0"; the emitter writes "%lf".
const PmpField kPaintFields[] = {kColour, kColour, kColour, I(), I(), kAngleOrZero, I(), I()};
const PmpField kCharSizeFields[] = {I(), I()};
const PmpField kFaceFields[] = {kText};
const PmpField kTextStyleFields[] = {I()};
const PmpField kTextModeFields[] = {I()};
// Read and ignored by the stage: its fields are not looked at.
const PmpField kFontNumberFields[] = {I(), I()};

const PmpRecordSpec kRecords[] = {
    {PmpRecord::kPen, 0, kPenFields, false},
    {PmpRecord::kDot, 1, kDotFields, true},
    {PmpRecord::kLine, 2, kLineFields, true},
    {PmpRecord::kArc3, 3, kArc3Fields, true},
    {PmpRecord::kCircle, 4, kCircleFields, true},
    {PmpRecord::kText, 7, kTextFields, false},
    {PmpRecord::kOutlineStart, 16, kOutlineStartFields, false},
    {PmpRecord::kHoleStart, 16, kHoleStartFields, false},
    {PmpRecord::kHoleEnd, 16, kHoleEndFields, false},
    {PmpRecord::kOutlineEnd, 16, kOutlineEndFields, false},
    {PmpRecord::kArcCentre, 33, kArcCentreFields, true},
    {PmpRecord::kStamp, 77, kStampFields, false},
    {PmpRecord::kLineType, -2, kLineTypeFields, false},
    {PmpRecord::kPaint, -3, kPaintFields, false},
    {PmpRecord::kCharSize, -4, kCharSizeFields, false},
    {PmpRecord::kFace, -10, kFaceFields, false},
    {PmpRecord::kTextStyle, -41, kTextStyleFields, false},
    {PmpRecord::kTextMode, -42, kTextModeFields, false},
    {PmpRecord::kFontNumber, -52, kFontNumberFields, false},
};

}  // namespace

const char* Pmp_WordText(PmpWord word) {
  switch (word) {
    case PmpWord::kStart: return "DRVVKPRN_START";
    case PmpWord::kOutput: return "DRVVKPRN_OUTPUT";
    case PmpWord::kPageChange: return "DRVVKPRN_PAGE_CHANGE";
    case PmpWord::kEnd: return "DRVVKPRN_END";
    case PmpWord::kGoInitialize: return "GO_INITIALIZE";
    case PmpWord::kGoPaint: return "GO_PAINT";
    case PmpWord::kFinishPaint: return "FINISH_PAINT";
    case PmpWord::kGoImage: return "GO_IMAGE";
    case PmpWord::kGoDraft: return "GO_DRAFT";
    case PmpWord::kFinishDraft: return "FINISH_DRAFT";
  }
  return "";
}

std::span<const PmpSection> Pmp_Sections() { return kSections; }

const PmpSection* Pmp_SectionByKind(PmpSectionKind kind) {
  for (const PmpSection& s : kSections)
    if (s.kind == kind) return &s;
  return nullptr;
}

std::span<const PmpKey> Pmp_HeaderKeys() { return kHeaderKeys; }
std::span<const PmpKey> Pmp_ImageKeys() { return kImageKeys; }
const PmpKey& Pmp_ImagePageKey() { return kImageMoreKeys[0]; }
std::span<const PmpKey> Pmp_ImageMoreKeys() { return kImageMoreKeys; }
std::span<const PmpKey> Pmp_CmsKeys() { return kCmsKeys; }

std::span<const PmpRecordSpec> Pmp_Records() { return kRecords; }

const PmpRecordSpec& Pmp_RecordSpec(PmpRecord record) {
  // The table is in the enumeration's order.
  return kRecords[static_cast<size_t>(record)];
}
