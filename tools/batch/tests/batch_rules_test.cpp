// The batch placement's rules apart from its dialog: paper choices, angles,
// the pen-group check, what Apply writes into the records, and the
// clipboard-figure check.
#include "tools/batch/batch_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/paste_records.h"
#include "maker/devinfo/devinfo_writer.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/user/msgbox.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// Holds the caption and text of the last box shown, joined by "|"; it is empty when no box was
// shown.
std::string g_box;
// Answers every box at once with IDOK and records it, so no box waits for a user.
int RecordBox(HWND, const char* text, const char* caption, UINT) {
  g_box = std::string(caption) + "|" + text;
  return IDOK;
}

class BatchRules : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_.dir() + "/vek");
    // DEVINFO.INI gets rows for machines 8651 and 102, the two machine ids the records use.
    const DevInfRow rows[] = {{8651, 8551, 0, 2, 1, 0, nullptr, 0, 0, nullptr},
                              {102, 61, 0, 1, 0, 0, nullptr, 0, 0, nullptr}};
    ASSERT_EQ(DevInf_WriteTable((root_.dir() + "/vek/DEVINFO.INI").c_str(), rows, 2), 1);
    Ui_SetMsgBoxResponder(RecordBox);
    g_box.clear();
    records_.assign(3, VekSheetRecord{});
    // Clearing the padding too makes the memcmp comparisons of whole records and byte ranges
    // exact.
    std::memset(records_.data(), 0, records_.size() * sizeof(VekSheetRecord));
    // The three drawing sheets are on machine 102 with A-series numbers 4, 3 and 2, double-sided
    // printing and scale selection -3, all values Apply must overwrite.
    for (int i = 0; i < 3; ++i) {
      VekSheetRecord& r = records_[i];
      r.print.output_code = kVekSheetDrawing;
      r.print.machine_id = 102;
      VekPaper_SetSeries(&r.print.paper, kVekPaperKindA, 1, 4 - i);
      r.print.double_sided = 1;
      r.print.scale_selection = -3;
    }
    // The block is linked before each test and unlinked in TearDown.
    VekSheet_LinkBlock(records_.data(), 3);
  }
  void TearDown() override {
    VekSheet_UnlinkBlock(records_.data());
    Ui_SetMsgBoxResponder(nullptr);
  }
  tftest::ScratchRoot root_{"vek-batch-rules"};
  std::vector<VekSheetRecord> records_;
};

}  // namespace

// An entry's data holds the kind in the high 16 bits and the size number in the low: 0x20003 is
// kind 2 number 3 (Ａ３), and 0x30000 is kind 3 number 0 (Ｂ０).
TEST(BatchPaper, ChoicesCarryKindAndSizeNumber) {
  const std::vector<BatchPaperChoice> plain = VekBatch_PaperChoices(false);
  ASSERT_EQ(plain.size(), 15u);
  EXPECT_EQ(plain[3].text, "Ａ３");
  EXPECT_EQ(plain[3].data, 0x20003);
  EXPECT_EQ(plain[7].text, "Ｂ０");
  EXPECT_EQ(plain[7].data, 0x30000);
  EXPECT_EQ(plain.back().text, "任意");
  EXPECT_EQ(plain.back().data, 0x10000);
  EXPECT_EQ(VekBatch_PaperChoices(true).back().text, "ﾌﾟﾘﾝﾀの設定");
}

TEST(BatchAngle, WholeTurnsOffThenClamped) {
  // Whole turns come off positive angles (725.5 loses two, leaving 5.5), and any negative angle
  // clamps to 0.
  const double cases[][2] = {{450, 90}, {360, 0}, {-90, 0}, {725.5, 5.5}, {359.99999, 359.99999}, {-400, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(VekBatch_NormalizeAngle(c[0]), c[1]) << c[0];
}

TEST_F(BatchRules, MixedPenGroupModesAreRefusedWithTheWarning) {
  // With every pen-mode byte zero, the check passes and shows no box.
  EXPECT_EQ(VekBatch_CheckPenMode(records_.data(), 3), 1);
  EXPECT_EQ(g_box, "");
  reinterpret_cast<uint8_t*>(&records_[0])[kBatchPenModeOffset] = 1;
  reinterpret_cast<uint8_t*>(&records_[1])[kBatchPenModeOffset] = 1;
  EXPECT_EQ(VekBatch_CheckPenMode(records_.data(), 3), 0);
  // Only the box's first line is compared.
  EXPECT_EQ(g_box.substr(0, g_box.find('\n')),
            "一括配置|ﾍﾟﾝｸﾞﾙｰﾌﾟ設定で｢データ内の色・線幅を使用する｣とそれ以外の設定が混在しています。");
}

TEST_F(BatchRules, ApplyGivesEveryDrawingTheFirstPaperAndItsOwnPlacement) {
  // Sheet 2 becomes a text sheet and sheet 0 moves to machine 8651. entries[2] stays default, and
  // the text record must come out byte-identical.
  records_[2].print.output_code = kVekSheetText;
  records_[0].print.machine_id = 8651;
  const VekSheetRecord text_before = records_[2];
  std::vector<BatchEntry> entries(3);
  for (int i = 0; i < 2; ++i) {
    entries[i].drawing = true;
    entries[i].record = &records_[i];
    entries[i].origin_x = 10 * (i + 1);
    entries[i].origin_y = 5;
    entries[i].angle = 90;
    entries[i].scale_x = 2;
    entries[i].scale_y = 0.5;
    // ComposeEntry builds each entry's matrix from its origin, angle and scales, and Apply must
    // store that matrix as the committed transform.
    VekBatch_ComposeEntry(&entries[i]);
  }
  VekBatch_Apply(records_.data(), 3, entries);
  const auto* first = reinterpret_cast<const uint8_t*>(&records_[0]);
  for (int i = 0; i < 2; ++i) {
    const VekSheetRecord& r = records_[i];
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    EXPECT_EQ(std::memcmp(bytes + kBatchPaperOffset, first + kBatchPaperOffset, kBatchPaperBytes), 0) << i;
    // Number 4 is sheet 0's (4 - 0), so sheet 1 loses its own 3.
    EXPECT_EQ(+r.print.paper.size.series.number, 4) << i;
    EXPECT_EQ(+r.print.sheet_sub_kind, 7);
    EXPECT_EQ(+r.print.placement_state, 1);
    EXPECT_EQ(+r.print.scale_selection, 0);
    EXPECT_EQ(+r.print.double_sided, 0);
    EXPECT_EQ(bytes[kBatchCmykOffset], 1);  // machine 8651 is of series 8551
    EXPECT_EQ(+r.print.x_offset, 10.0 * (i + 1));
    // The entry's 90 degrees are stored as π/2 radians.
    EXPECT_NEAR(+r.print.angle, M_PI / 2, 1e-12);
    EXPECT_EQ(+r.print.x_scale, 2);
    EXPECT_EQ(+r.print.committed_x_offset, 10.0 * (i + 1));
    double m[16];
    VekPrn_GetCommittedTransform(&r.print, m);
    EXPECT_EQ(std::memcmp(m, entries[i].matrix.m, sizeof m), 0) << i;
  }
  EXPECT_EQ(std::memcmp(&records_[2], &text_before, sizeof text_before), 0);
}

TEST_F(BatchRules, TheClipboardCheckFindsAPastedMetafileButNotABitmap) {
  const std::string dir = root_.dir();
  // The .bmp file only starts with "BM", while the .emf beside it is a real empty enhanced
  // metafile.
  std::ofstream(dir + "/pic.bmp", std::ios::binary) << "BM not a metafile";
  RECT frame{0, 0, 100, 100};
  HDC dc = CreateEnhMetaFileA(0, (dir + "/pic.emf").c_str(), &frame, nullptr);
  ASSERT_NE(dc, 0u);
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  auto drawing = [&](const std::string& name, const std::string& image) {
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    PasteRecord p{};
    // Each drawing holds one paste record of kind 20 on layer 1 naming the image, with the
    // header's paste count set to 1.
    p.kind = 20;
    p.layer = 1;
    std::snprintf(p.path, sizeof p.path, "%s", image.c_str());
    DrawDb_Append(&d, reinterpret_cast<const uint8_t*>(&p), sizeof p);
    DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 1);
    std::string why;
    EXPECT_TRUE(DrawDb_Save(dir + "/" + name, d, &why)) << why;
    return dir + "/" + name;
  };
  EXPECT_TRUE(VekBatch_PastesMetafile(drawing("EMF.DRW", dir + "/pic.emf").c_str()));
  EXPECT_FALSE(VekBatch_PastesMetafile(drawing("BMP.DRW", dir + "/pic.bmp").c_str()));
  // A drawing file that does not exist gives false.
  EXPECT_FALSE(VekBatch_PastesMetafile((dir + "/NONE.DRW").c_str()));
}
