// The pasted-image list and drawings made from images through the real
// manager program `dbserve`, started by the client in a scratch root and
// stopped at the end of each test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/images/image_drafts.h"
#include "drawlib/images/image_samples.h"
#include "drawlib/images/paste_list.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/records.h"
#include "outside/dbserve/dbsv_server.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/db_display.h"
#include "toolframe/tests/manager_process.h"
#include "toolframe/tests/scratch_root.h"

extern char** environ;

namespace {

class ImagesIntegration : public ::testing::Test {
 protected:
  void SetUp() override { DbServe_SetStartWait(30, 100); }
  void TearDown() override {
    tftest::StopManager();
    DbServe_SetStartWait(-1, 0);
    unsetenv(kDbsvMaxElementsEnv);
  }
  std::string Path(const char* name) const { return root_.dir() + "/" + name; }

  // The drawing's kind-20 records (by element number) and its paste count.
  struct Pastes {
    std::vector<std::pair<int32_t, std::string>> records;  // element, path
    int16_t count = -1;
  };
  static Pastes PastesOf(const std::string& path) {
    DrawDbDrawing d;
    std::string error;
    Pastes p;
    EXPECT_TRUE(DrawDb_Load(path, &d, &error)) << error;
    for (int32_t n = 1; n <= DrawDb_ElementCount(d); ++n) {
      const DrawDbBytes& r = *DrawDb_Record(d, n);
      int16_t kind = 0;
      if (DrawDb_RecI16(r, 0, &kind) && kind == 20 && r.size() == sizeof(PasteRecord))
        p.records.push_back({n, reinterpret_cast<const char*>(r.data()) + kPasteRecordPath});
    }
    p.count = DrawDb_HeaderI16(d, drawdb_hdr::kPasteCount);
    return p;
  }

  // A drawing of a frame line and one pasted image, paste count 1.
  std::string OnePasteDrawing(const char* name) {
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    DrawDb_SetFrame(&d, 0, 0, 210, 297);
    std::vector<uint8_t> line(40, 0);
    const int16_t head[4] = {2, 1, 1, 0};
    const double ends[4] = {0, 0, 210, 297};
    std::memcpy(line.data(), head, sizeof head);
    std::memcpy(line.data() + 8, ends, sizeof ends);
    DrawDb_Append(&d, line);
    PasteRecord p{};
    p.kind = 20, p.layer = 1;
    std::snprintf(p.path, sizeof p.path, "C:\\IMG\\OLD.BMP");
    DrawDb_Append(&d, reinterpret_cast<const uint8_t*>(&p), sizeof p);
    DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 1);
    const std::string path = Path(name);
    std::string error;
    EXPECT_TRUE(DrawDb_Save(path, d, &error)) << error;
    return path;
  }

  // Adds `names.size()` images to the list, each named.
  static void AddImages(VekPasteList* list, const std::vector<const char*>& names) {
    for (const char* name : names) {
      ASSERT_EQ(VekDb_PasteList_Add(list), 1);
      PasteRecord r{};
      const int n = VekImg_PasteTotal(list);
      ASSERT_EQ(VekDb_PasteList_Get(list, &r, n), 1);
      std::snprintf(r.path, sizeof r.path, "%s", name);
      ASSERT_EQ(VekDb_PasteList_Set(list, &r, n), 1);
    }
  }

  tftest::ScratchRoot root_{"vek-images-integration"};
};

using Listed = std::vector<std::pair<int32_t, std::string>>;

}  // namespace

// Saved twice, the list appends its new images once; the second save
// replaces them where the first put them, changes included.
TEST_F(ImagesIntegration, PasteListSavedTwiceAppendsOnce) {
  const std::string path = OnePasteDrawing("TWICE.DRW");
  VekPasteList* list = VekDb_PasteList_Open(path.c_str());
  ASSERT_NE(list, nullptr);
  AddImages(list, {"C:\\IMG\\A.BMP", "C:\\IMG\\B.BMP"});
  ASSERT_EQ(VekDb_PasteList_Save(list), 1);
  EXPECT_EQ(PastesOf(path).records, (Listed{{2, "C:\\IMG\\OLD.BMP"}, {3, "C:\\IMG\\A.BMP"}, {4, "C:\\IMG\\B.BMP"}}));

  PasteRecord r{};
  ASSERT_EQ(VekDb_PasteList_Get(list, &r, 3), 1);
  std::snprintf(r.path, sizeof r.path, "C:\\IMG\\B2.BMP");
  ASSERT_EQ(VekDb_PasteList_Set(list, &r, 3), 1);
  ASSERT_EQ(VekDb_PasteList_Save(list), 1);
  const Pastes after = PastesOf(path);
  EXPECT_EQ(after.records, (Listed{{2, "C:\\IMG\\OLD.BMP"}, {3, "C:\\IMG\\A.BMP"}, {4, "C:\\IMG\\B2.BMP"}}));
  EXPECT_EQ(after.count, 3);
  EXPECT_EQ(VekDb_PasteList_Free(list), 1);

  // Read afresh, the drawing lists the three images.
  list = VekDb_PasteList_Open(path.c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(VekImg_PasteTotal(list), 3);
  VekDb_PasteList_Free(list);
}

// The manager refuses the second append (its element limit): the save
// gives 0 and the paste count stays as it was; the first append, already
// in the drawing, is replaced by the next save rather than appended again.
TEST_F(ImagesIntegration, FailedAppendWritesNoCount) {
  const std::string path = OnePasteDrawing("FULL.DRW");
  setenv(kDbsvMaxElementsEnv, "3", 1);  // the manager starts with the first request
  VekPasteList* list = VekDb_PasteList_Open(path.c_str());
  ASSERT_NE(list, nullptr);
  AddImages(list, {"C:\\IMG\\A.BMP", "C:\\IMG\\B.BMP"});
  PasteRecord old{};
  ASSERT_EQ(VekDb_PasteList_Get(list, &old, 1), 1);
  std::snprintf(old.path, sizeof old.path, "C:\\IMG\\NEW.BMP");
  ASSERT_EQ(VekDb_PasteList_Set(list, &old, 1), 1);

  EXPECT_EQ(VekDb_PasteList_Save(list), 0);
  Pastes after = PastesOf(path);
  EXPECT_EQ(after.records, (Listed{{2, "C:\\IMG\\NEW.BMP"}, {3, "C:\\IMG\\A.BMP"}}));
  EXPECT_EQ(after.count, 1);

  EXPECT_EQ(VekDb_PasteList_Save(list), 0);
  after = PastesOf(path);
  EXPECT_EQ(after.records, (Listed{{2, "C:\\IMG\\NEW.BMP"}, {3, "C:\\IMG\\A.BMP"}}));
  EXPECT_EQ(after.count, 1);
  EXPECT_EQ(VekImg_PasteTotal(list), 3);
  VekDb_PasteList_Free(list);
}

// An A4 scan at 300 dpi (2480 x 3508 pixels, 11811 pixels per metre)
// becomes a drawing of 210 x 297 mm with the scan as its background, and
// the drawing passes `vekdb check`.
TEST_F(ImagesIntegration, A4ScanBecomesADrawing) {
  const int32_t w = 2480, h = 3508;
  const uint32_t row = ((w + 31) / 32) * 4, image = row * h, offset = 14 + 40 + 8;
  std::vector<uint8_t> bmp(offset + image, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bmp[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put(2, static_cast<uint32_t>(bmp.size()), 4), put(10, offset, 4);
  put(14, 40, 4), put(18, w, 4), put(22, h, 4), put(26, 1, 2), put(28, 1, 2), put(34, image, 4);
  put(38, 11811, 4), put(42, 11811, 4), put(46, 2, 4);
  put(58, 0x00FFFFFF, 4);  // palette: black, white
  const std::string scan = Path("scan.bmp"), drawing = Path("SCAN.DRW");
  std::ofstream(scan, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                               static_cast<std::streamsize>(bmp.size()));

  progrun::Outcome made = progrun::Run("vekimg", {"todraft", scan, drawing}, root_.dir(), environ);
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_NE(made.out.find("210 x 297"), std::string::npos) << made.out;
  progrun::Outcome check = progrun::Run("vekdb", {"check", drawing}, root_.dir(), environ);
  EXPECT_EQ(check.code, 0) << check.out << check.err;
  progrun::Outcome dump = progrun::Run("vekdb", {"dump", drawing}, root_.dir(), environ);
  ASSERT_EQ(dump.code, 0) << dump.err;
  EXPECT_NE(dump.out.find("\nframe 0 0 210 297\n"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("\nbackground \"" + scan + "\" at 0 0\n"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("\npaste count 0\n"), std::string::npos) << dump.out;
}

// A drawing without background and pastes lists nothing; saving it writes
// the paste count 0 all the same.
TEST_F(ImagesIntegration, EmptyListSavesCountZero) {
  const std::string path = OnePasteDrawing("EMPTY.DRW");
  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(path, &d, &error)) << error;
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 0);
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
  VekPasteList* list = VekDb_PasteList_Open(path.c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(VekImg_PasteTotal(list), 0);
  EXPECT_EQ(VekDb_PasteList_GetBackground(list, nullptr), 0);
  PasteRecord r{};
  EXPECT_EQ(VekDb_PasteList_Get(list, &r, 1), 0);
  ASSERT_TRUE(DrawDb_Load(path, &d, &error));
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 5);  // changed behind the list's back
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
  EXPECT_EQ(VekDb_PasteList_Save(list), 1);
  EXPECT_EQ(PastesOf(path).count, 0);
  VekDb_PasteList_Free(list);
}

// A request the manager refuses fails the draft: 0, and no drawing left
// behind. Without the refusal both are made.
TEST_F(ImagesIntegration, RefusedRequestsLeaveNoDraft) {
  std::string error;
  ASSERT_TRUE(VekImg_WriteSamples(root_.dir(), &error)) << error;
  const struct {
    const char* what;
    const char* drawing;  // refused: in a folder that does not exist
    const char* limit;    // refused: the paste beyond the manager's element limit
    int (*make)(const char*, const char*);
    const char* source;
  } cases[] = {
      {"bitmap, no folder", "NOFOLDER/DRAFT.DRW", nullptr, VekDb_WinBmp_ToDraft, "b24.bmp"},
      {"metafile, paste refused", "DRAFT.DRW", "1", VekDb_EnhMeta_ToDraft, "ellipse.emf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.limit) setenv(kDbsvMaxElementsEnv, c.limit, 1);
    EXPECT_EQ(c.make(Path(c.source).c_str(), Path(c.drawing).c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(Path(c.drawing)));
    unsetenv(kDbsvMaxElementsEnv);
    tftest::StopManager();  // the next manager reads no limit
    EXPECT_EQ(c.make(Path(c.source).c_str(), Path("DRAFT.DRW").c_str()), 1);
    EXPECT_TRUE(std::filesystem::exists(Path("DRAFT.DRW")));
    tftest::StopManager();
    std::filesystem::remove(Path("DRAFT.DRW"));
  }
}
