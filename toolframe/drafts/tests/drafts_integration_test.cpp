// Drafts and overlays through the real manager in a fresh root.
#include "toolframe/drafts/drafts.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/settings/settings.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
#include "toolframe/pdbdb.h"
#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/manager_process.h"

namespace {

namespace fs = std::filesystem;

template <typename T>
T At(const DrawDbBytes& r, size_t at) {
  // Reads through memcpy, so offsets such as 8 or 50 need no alignment. The caller must keep at +
  // sizeof(T) inside the record.
  T v{};
  std::memcpy(&v, r.data() + at, sizeof v);
  return v;
}

// A drawing of lines, each (x1, y1)-(x2, y2).
DrawDbDrawing Lines(std::vector<std::vector<double>> lines, double w = 100, double h = 50) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, w, h);
  double pitches[3] = {0, 0, 0};
  int16_t line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, reinterpret_cast<uint8_t*>(pitches));
  for (auto& l : lines)
    DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, line).F64(l[0]).F64(l[1]).F64(l[2]).F64(l[3]).Bytes());
  return d;
}

struct Element {
  int16_t kind;
  DrawDbBytes bytes;
};

class DraftsIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sheet frames are saved under root/sheets. Machine 101's temporary folder is created here, so
    // drafts that cannot go beside their drawing have a place to go.
    DbServe_SetStartWait(30, 100);
    char sheets[MAX_PATH];
    ASSERT_TRUE(VekIni_GetSheetDir(sheets));
    sheet_dir_ = root_.dir() + "/sheets";
    fs::create_directories(sheet_dir_);
    char tmp[MAX_PATH];
    ASSERT_TRUE(VekIni_GetTmpDir(101, tmp));
    fs::create_directories(root_.dir() + "/tmp/101");
    // Paper 400 x 300 is the valid area the limit draft test expects. Extent x 100 makes back-side
    // mirroring map x to 100 - x.
    device_.prm.width_mm = 400;
    device_.prm.height_mm = 300;
    std::strcpy(device_.common.cut_frame_name, "FC101.TUF");
    std::strcpy(device_.common.roll_frame_name, "FR101.TUF");
    sheet_.machine_id = 101;
    sheet_.extent_x = 100;
    sheet_.extent_y = 50;
    Mtx_Identity(&identity_);
  }
  void TearDown() override {
    // Stops the manager process the drafts started, so each test begins with a fresh one.
    tftest::StopManager();
    DbServe_SetStartWait(-1, 0);
  }
  std::string Save(const DrawDbDrawing& d, const std::string& native) {
    std::string error;
    EXPECT_TRUE(DrawDb_Save(native, d, &error)) << error;
    return native;
  }
  std::vector<Element> Read(const std::string& path) {
    DrawDbDrawing d;
    std::string error;
    EXPECT_TRUE(DrawDb_Load(path, &d, &error)) << path << ": " << error;
    std::vector<Element> out;
    // Element numbers run from 1 to the count. Empty records are skipped, so elements of a
    // replaced group are not counted.
    for (int32_t n = 1; n <= DrawDb_ElementCount(d); ++n) {
      const DrawDbBytes& r = *DrawDb_Record(d, n);
      if (!r.empty()) out.push_back({At<int16_t>(r, 0), r});
    }
    return out;
  }
  static std::vector<const Element*> OfKind(const std::vector<Element>& all, int16_t kind) {
    std::vector<const Element*> out;
    for (auto& e : all)
      if (e.kind == kind) out.push_back(&e);
    return out;
  }
  // The text as the element writer wrote it: the record's length word at
  // 48 and the bytes from 50.
  static std::string TextOf(const Element& e) {
    return std::string(reinterpret_cast<const char*>(e.bytes.data() + 50), At<int16_t>(e.bytes, 48));
  }

  DbTestRoot root_;
  std::string sheet_dir_;
  VekDeviceDef device_{};
  VekPrintCondition sheet_{};
  Mtx identity_;
};

TEST_F(DraftsIntegration, FrameDraftMadeTwiceLeavesOnlyTheSecondAndDelRemovesIt) {
  // The frame drawing has one line. The draft holds the frame only, which is why B.M01 has one
  // element.
  Save(Lines({{0, 0, 10, 10}}), sheet_dir_ + "/FC101.TUF");
  std::string drawing = root_.dir() + "/A.DRW";
  Save(Lines({{1, 1, 2, 2}}), drawing);
  char first[MAX_PATH], second[MAX_PATH];
  ASSERT_EQ(MachineFrameDraft_Make("C:\\A.DRW", &device_, &sheet_, first), 1);
  EXPECT_STREQ(first, "C:\\A.M01");
  ASSERT_TRUE(fs::exists(root_.dir() + "/A.M01"));
  // The second draft of another drawing removes the first.
  Save(Lines({{1, 1, 2, 2}}), root_.dir() + "/B.DRW");
  ASSERT_EQ(MachineFrameDraft_Make("C:\\B.DRW", &device_, &sheet_, second), 1);
  EXPECT_FALSE(fs::exists(root_.dir() + "/A.M01"));
  EXPECT_EQ(Read(root_.dir() + "/B.M01").size(), 1u);
  MachineFrameDraft_Del();
  EXPECT_FALSE(fs::exists(root_.dir() + "/B.M01"));
  // No frame drawing: the failure is reported and no path is given.
  std::strcpy(device_.common.cut_frame_name, "NONE.TUF");
  EXPECT_EQ(MachineFrameDraft_Make("C:\\A.DRW", &device_, &sheet_, first), 0);
  // A failed draft clears the out path rather than leaving the earlier one.
  EXPECT_STREQ(first, "");
}

TEST_F(DraftsIntegration, BackSideDrawingDraftIsMirroredAboutTheMiddle) {
  Save(Lines({{10, 5, 30, 20}}), root_.dir() + "/A.DRW");
  // Mirror 2 with extent x 100 maps x 10 to 90 and x 30 to 70. The sort makes the check
  // independent of endpoint order.
  sheet_.mirror = 2;
  char path[MAX_PATH];
  ASSERT_EQ(VekDb_ZumenDraft("C:\\A.DRW", &sheet_, path), 1);
  EXPECT_STREQ(path, "C:\\A.Z01");
  auto all = Read(root_.dir() + "/A.Z01");
  auto lines = OfKind(all, 2);
  ASSERT_EQ(lines.size(), 1u);
  double xs[2] = {At<double>(lines[0]->bytes, 8), At<double>(lines[0]->bytes, 24)};
  std::sort(xs, xs + 2);
  EXPECT_NEAR(xs[0], 70, 1e-9);
  EXPECT_NEAR(xs[1], 90, 1e-9);
  VekDb_ZumenDraftDel();
  EXPECT_FALSE(fs::exists(root_.dir() + "/A.Z01"));
}

TEST_F(DraftsIntegration, ADrawingNamedLikeItsDraftSurvivesAndTheDraftGoesElsewhere) {
  Save(Lines({{10, 5, 30, 20}}), root_.dir() + "/X.Z01");
  char path[MAX_PATH];
  // The draft beside X.Z01 would be X.Z01 itself. It goes to machine 101's temporary folder
  // instead, and the drawing keeps its one element.
  ASSERT_EQ(VekDb_ZumenDraft("C:\\X.Z01", &sheet_, path), 1);
  EXPECT_STRNE(path, "C:\\X.Z01");
  EXPECT_EQ(Read(root_.dir() + "/X.Z01").size(), 1u);
  EXPECT_EQ(Read(path).size(), 1u);
  char tmp[MAX_PATH];
  VekIni_GetTmpDir(101, tmp);
  EXPECT_EQ(std::string(path).rfind(tmp, 0), 0u) << path;
}

TEST_F(DraftsIntegration, ADraftThatCannotBeWrittenBesideTheDrawingGoesToTheTemporaryFolder) {
  Save(Lines({{10, 5, 30, 20}}), root_.dir() + "/A.DRW");
  // A folder in the draft's place makes the spot beside the drawing unusable. The draft must land
  // in the temporary folder and leave the folder alone.
  fs::create_directory(root_.dir() + "/A.Z01");
  char path[MAX_PATH];
  ASSERT_EQ(VekDb_ZumenDraft("C:\\A.DRW", &sheet_, path), 1);
  char tmp[MAX_PATH];
  VekIni_GetTmpDir(101, tmp);
  EXPECT_EQ(std::string(path).rfind(tmp, 0), 0u) << path;
  EXPECT_TRUE(fs::is_directory(root_.dir() + "/A.Z01"));
  EXPECT_EQ(Read(path).size(), 1u);
}

TEST_F(DraftsIntegration, RollSheetWithoutItsRollFrameTakesTheSheetFrame) {
  Save(Lines({{0, 0, 400, 0}, {0, 0, 0, 300}}), sheet_dir_ + "/FC101.TUF");
  Save(Lines({{10, 5, 30, 20}}), root_.dir() + "/A.DRW");
  sheet_.paper.feed_kind = 2;
  Mtx shift;
  // The drawing's line (10, 5) ends up at (110, 205), so this matrix shifts by (100, 200).
  Mtx_Compose(&shift, 100, 200, 0, 1, 1);
  char path[MAX_PATH];
  ASSERT_EQ(VekDb_Machine_and_Draft("C:\\A.DRW", &device_, &sheet_, &shift, path), 1);
  EXPECT_STREQ(path, "C:\\A.D01");
  auto all = Read(root_.dir() + "/A.D01");
  auto lines = OfKind(all, 2);
  // The drawing's line comes first, then the sheet frame's two lines, which are not transformed:
  // the x end at 400 and the y end at 300 stay as saved.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(At<double>(lines[0]->bytes, 8), 110, 1e-9);  // the drawing, placed
  EXPECT_NEAR(At<double>(lines[0]->bytes, 16), 205, 1e-9);
  EXPECT_NEAR(At<double>(lines[1]->bytes, 24), 400, 1e-9);  // the frame, as it is
  EXPECT_NEAR(At<double>(lines[2]->bytes, 32), 300, 1e-9);
  VekDb_Machine_and_DraftDel("C:\\A.DRW");
  EXPECT_FALSE(fs::exists(root_.dir() + "/A.D01"));
}

// The machine frame draft of a roll sheet is the roll frame alone: without
// its file the draft fails by name (its caller then shows the valid area),
// where a sheet frame copied in its place would show the wrong paper.
TEST_F(DraftsIntegration, RollSheetWithoutItsRollFrameHasNoMachineFrameDraft) {
  Save(Lines({{0, 0, 400, 0}, {0, 0, 0, 300}}), sheet_dir_ + "/FC101.TUF");
  Save(Lines({{10, 5, 30, 20}}), root_.dir() + "/A.DRW");
  sheet_.paper.feed_kind = 2;
  char path[MAX_PATH];
  // Captures standard output so the test can check that the failure line names the missing roll
  // frame file.
  testing::internal::CaptureStdout();
  EXPECT_EQ(MachineFrameDraft_Make("C:\\A.DRW", &device_, &sheet_, path), 0);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_STREQ(path, "");
  EXPECT_NE(said.find("MachineFrameDraft Error"), std::string::npos) << said;
  EXPECT_NE(said.find("FR101.TUF"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(root_.dir() + "/A.M01"));
  // With the roll frame in place it is the draft.
  Save(Lines({{0, 0, 900, 0}}), sheet_dir_ + "/FR101.TUF");
  ASSERT_EQ(MachineFrameDraft_Make("C:\\A.DRW", &device_, &sheet_, path), 1);
  auto all = Read(root_.dir() + "/A.M01");
  auto lines = OfKind(all, 2);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(At<double>(lines[0]->bytes, 24), 900, 1e-9);
  MachineFrameDraft_Del();
}

TEST_F(DraftsIntegration, LimitDraftHoldsTheValidAreaAndReverseDraftIsMirrored) {
  Save(Lines({{10, 5, 30, 20}}), root_.dir() + "/A.DRW");
  char path[MAX_PATH];
  ASSERT_EQ(VekDb_MachineLimit_and_Draft("C:\\A.DRW", &device_, &sheet_, &identity_, path), 1);
  auto all = Read(root_.dir() + "/A.L01");
  auto polylines = OfKind(all, 6);
  ASSERT_EQ(polylines.size(), 1u);
  const DrawDbBytes& r = polylines[0]->bytes;
  ASSERT_GE(r.size(), 10u + 80u);
  const double expect[10] = {0, 0, 400, 0, 400, 300, 0, 300, 0, 0};
  // The last 80 bytes of the polyline record hold its five points, taken from the 400 x 300 paper.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(At<double>(r, r.size() - 80 + 8 * i), expect[i], 1e-9) << i;
  VekDb_MachineLimit_and_DraftDel();
  EXPECT_FALSE(fs::exists(root_.dir() + "/A.L01"));

  // Width 100 mirrors x 10..30 to 70..90. Machine 0 is used by default.
  ASSERT_EQ(VekDos_MakeReverseDraft("C:\\A.DRW", 100, 50, path), 1);
  EXPECT_STREQ(path, "C:\\A.U01");
  auto mirrored = Read(root_.dir() + "/A.U01");
  auto lines = OfKind(mirrored, 2);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(std::min(At<double>(lines[0]->bytes, 8), At<double>(lines[0]->bytes, 24)), 70, 1e-9);
  VekDos_MakeReverseDraftDel();
  EXPECT_FALSE(fs::exists(root_.dir() + "/A.U01"));
}

class OverlayIntegration : public DraftsIntegration {
 protected:
  void SetUp() override {
    DraftsIntegration::SetUp();
    // An empty drawing is opened for the overlays. Close reloads it from disk, so tests see only
    // what was stored.
    Save(Lines({}), root_.dir() + "/O.DRW");
    ASSERT_EQ(DB_OPEN(&dbcb_, "C:\\O.DRW"), 0);
  }
  std::vector<Element> Close() {
    DB_CLOSE(&dbcb_);
    return Read(root_.dir() + "/O.DRW");
  }
  DBCB dbcb_{};
};

TEST_F(OverlayIntegration, LayoutInformationWithNothingToShowOnlyDeletesTheOldGroup) {
  // The first call writes a group. The second has nothing to show: its GroupBegin deletes that
  // group, it writes nothing, and it returns 0, so the drawing ends up empty.
  ASSERT_EQ(VekDb_HaitiInfo(&dbcb_, 12.5, 7, 0, 0, 600, 400, &identity_), 0);
  ASSERT_EQ(VekDb_HaitiInfo(&dbcb_, 0, 0, 0, 0, 600, 400, &identity_), 0);
  EXPECT_TRUE(Close().empty());
}

TEST_F(OverlayIntegration, DistancesAreLabelledInWholeMillimetresTenUnitsACharacter) {
  ASSERT_EQ(VekDb_HaitiInfo(&dbcb_, 12.5, 7, 0, 0, 600, 400, &identity_), 0);
  auto all = Close();
  auto texts = OfKind(all, 7);
  // Two texts for each distance: 12.5 and 7 give "13mm" (4 characters, 40 long) and "7mm" (3
  // characters, 30 long). Each distance also has four leaders, eight in all.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(OfKind(all, 10).size(), 8u);
  EXPECT_EQ(OfKind(all, 13).size(), 1u);
  for (const Element* t : texts) {
    std::string text = TextOf(*t);
    double length = At<double>(t->bytes, 24) - At<double>(t->bytes, 8);
    if (text == "13mm") {
      EXPECT_NEAR(length, 40, 1e-9);
    } else {
      EXPECT_EQ(text, "7mm");
      EXPECT_NEAR(length, 30, 1e-9);
    }
  }
}

TEST_F(OverlayIntegration, ResultSheetTextLosesItsBlanksAndFitsTheSheet) {
  ASSERT_EQ(VekDb_SeikaFrame_Draw(&dbcb_, 0, 3, 1, "A B C", 600, 400, &identity_), 0);
  ASSERT_EQ(VekDb_SeikaFrame_Draw(&dbcb_, 0, 4, 0, std::string(60, 'X').c_str(), 600, 400, &identity_), 0);
  auto all = Close();
  auto texts = OfKind(all, 7);
  // Both sheet frames stay in the drawing: two captions, "ABC" and the sixty X's.
  ASSERT_EQ(texts.size(), 4u);
  bool abc = false, long_text = false;
  for (const Element* t : texts) {
    std::string text = TextOf(*t);
    double x1 = At<double>(t->bytes, 8), x2 = At<double>(t->bytes, 24);
    if (text == "ABC") {
      abc = true;
      EXPECT_NEAR(x2 - x1, 3 * 400.0 / 6, 1e-9);
      EXPECT_NEAR((x1 + x2) / 2, 300, 1e-9);
      // The baseline is half a character below the middle: 200 - (400 / 6) / 2.
      EXPECT_NEAR(At<double>(t->bytes, 16), 200 - 400.0 / 12, 1e-9);
    } else if (text.size() == 60) {
      long_text = true;
      EXPECT_NEAR(x2 - x1, 600, 1e-9);
    } else {
      EXPECT_EQ(text, "成果シート  ");
    }
  }
  EXPECT_TRUE(abc);
  EXPECT_TRUE(long_text);
}

TEST_F(OverlayIntegration, PaperFrameReplacesItsEarlierSelf) {
  ASSERT_EQ(VekDb_PaperFrame(&dbcb_, 420, 297, &identity_), 0);
  ASSERT_EQ(VekDb_PaperFrame(&dbcb_, 420, 297, &identity_), 0);
  auto all = Close();
  // The second call replaced the first, so only one polyline, one circle and one caption are left.
  EXPECT_EQ(OfKind(all, 6).size(), 1u);
  EXPECT_EQ(OfKind(all, 4).size(), 1u);
  EXPECT_EQ(OfKind(all, 13).size(), 1u);
  auto texts = OfKind(all, 7);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(TextOf(*texts[0]), "用紙サイズ");
}

}  // namespace
