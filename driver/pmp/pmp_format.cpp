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

// Text fields of the initialise record: title 80 bytes, property file 260,
// plotter code 80, material code 80, header file 260, port 256. The property
// file is the job's own setting, not a path an image group could be left
// out for, so a line break in it is blanked like any text.
const PmpKey kHeaderKeys[] = {
    Int("VEK_ID"),
    Int("COPIES"),
    Text("TITLE", 80),
    Int("PAPER_X"),
    Int("PAPER_Y"),
    Int("FREE_SIZE", 0, 1),
    Real("SCALE_X"),
    Real("SCALE_Y"),
    Int("DOUBLEFACE"),
    Int("BIND_POS"),
    Int("BIND_SIZE"),
    Int("IMAGE_MAX_RES", 0, kMax),
    Text("PROPERTY_FILE", 260),
    Int("VECTOR_MERGE", 1, 2),
    Int("VECTOR_LINE_ENDCAP", 1, 3),
    Int("VECTOR_LINE_JOIN", 1, 3),
    Int("CUTTER"),
    Text("PLOTTER_CODE", 80),
    Int("MIRROR", 0, 1),
    Text("MATERIAL_CODE", 80),
    Int("DITHER_PAT", 0, 1),
    Int("DITHER_MODE", 0, 2),
    Text("HEADER_FILE", 260),
    Text("PORT", 256),
    Int("BOOK", 0, 7),
    Int("MONOCHROME", 0, 1),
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
    Text("CMS_FILENAME", 260),
    Int("CMS_GAMMUT"),
    Int("SHARPNESS_TYPE", 0, 3),
    Int("SHARPNESS_RATE"),
    Int("TRANSPARENCY"),
    Int("SEETHROUGH"),
    Int("SEETHROUGH_RANGE"),
};

// The page of a many-page image file, after the image keys of a page job's
// image: written only for a page above 0, so other scripts stay as they were.
// Other makers of scripts may give the two-colour method too.
const PmpKey kImageMoreKeys[] = {
    Int("PAGE_NO", 1, 32767),
    Small("CLR_2_METHOD", INT16_MIN, INT16_MAX),
};

const PmpKey kCmsKeys[] = {
    Text("CMS_FILENAME", 260),
    Int("CMS_GAMMUT"),
};

constexpr PmpField I(int64_t low = kMin, int64_t high = kMax) {
  return {PmpFieldForm::kInteger, low, high, nullptr};
}
constexpr PmpField kColour = I(0, 255);
constexpr PmpField kLength = I(0, kMax);
constexpr PmpField kAngle = {PmpFieldForm::kReal, 0, 0, nullptr};
constexpr PmpField kAngleOrZero = {PmpFieldForm::kRealOrZero, 0, 0, nullptr};
constexpr PmpField kText = {PmpFieldForm::kText, 0, 0, nullptr};
constexpr PmpField L(const char* literal) { return {PmpFieldForm::kLiteral, 0, 0, literal}; }

const PmpField kPenFields[] = {kColour, kColour, kColour, kLength};
const PmpField kDotFields[] = {I(), I()};
const PmpField kLineFields[] = {I(), I(), I(), I()};
const PmpField kArc3Fields[] = {I(), I(), I(), I(), I(), I()};
const PmpField kCircleFields[] = {I(), I(), I()};
const PmpField kTextFields[] = {I(), I(), I(), I(), kAngle, kText};
const PmpField kOutlineStartFields[] = {I(), I(), kLength, L("ST")};
const PmpField kHoleStartFields[] = {L("0"), L("0"), L("0"), L("HS")};
const PmpField kHoleEndFields[] = {L("0"), L("0"), L("0"), L("HE")};
const PmpField kOutlineEndFields[] = {L("0"), L("0"), L("0"), L("ED")};
const PmpField kArcCentreFields[] = {I(), I(), I(), I(), I(), I(), I(1, 2)};
const PmpField kStampFields[] = {I(), I(), I(), I(), L("0.0"), kText};
// Pattern lengths come scaled from the drawing as they stand. A kind
// outside 0..4 is read, as solid (Pmp_ParseRecord).
const PmpField kLineTypeFields[] = {I(), I(), I(), I()};
// The RIP joints spell their angle "0"; the emitter writes "%lf".
const PmpField kPaintFields[] = {kColour, kColour, kColour, I(1, 3), I(0, 100), kAngleOrZero, I(), I()};
const PmpField kCharSizeFields[] = {I(), I()};
const PmpField kFaceFields[] = {kText};
const PmpField kTextStyleFields[] = {I(0, 15)};
const PmpField kTextModeFields[] = {I(0, 7)};
const PmpField kFontNumberFields[] = {kLength, kLength};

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
