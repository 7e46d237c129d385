#include "raster/rastctl/controller_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "raster/rastimg/tests/rast_image_fixture.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/printsheet/print_condition.h"

namespace {

using namespace rastimgtest;

class ControllerFiles : public RastImgFiles {
 protected:
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
};

}  // namespace

TEST_F(ControllerFiles, ParameterFileDefaultsAndLimits) {
  const struct {
    std::string text;
    int read;
    long pass, thread;
  } cases[] = {
      {"C:\\r.DAT\nC:\\s.PRN\n", 1, 999999, 1},  // two lines: a pass no plan has
      {"C:\\r.DAT\nC:\\s.PRN\n4\n0\n", 1, 4, 1},  // thread 0 counts as 1
      {"C:\\r.DAT\nC:\\s.PRN\n-1\n3\n", 1, -1, 3},
      {"C:\\r.DAT\n\n7\n2\n", 1, 7, 2},  // the clean-up run's empty line
      {"C:\\" + std::string(300, 'a') + "\nC:\\s.PRN\n1\n1\n", 0, 0, 0},  // longer than a path field
  };
  for (const auto& c : cases) {
    Write("p.prm", c.text);
    RasterJob job;
    std::string why;
    EXPECT_EQ(RastCtl_ReadParam(Path("p.prm").c_str(), &job, &why), c.read) << c.text.substr(0, 40);
    if (!c.read) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(job.recordPath, "C:\\r.DAT");
    EXPECT_EQ(job.pass, c.pass);
    EXPECT_EQ(job.thread, c.thread);
  }
  RasterJob job;
  EXPECT_EQ(RastCtl_ReadParam(Path("none.prm").c_str(), &job), 0);
}

TEST_F(ControllerFiles, TheSheetRecordIsReadOnlyWhole) {
  VekSheetRecord record{};
  std::strcpy(record.drawing_path, "C:\\DRAW\\A.DRW");
  const std::string whole(reinterpret_cast<const char*>(&record), sizeof record);
  const struct {
    std::string bytes;
    int read;
  } cases[] = {{whole, 1}, {whole.substr(0, 3000), 0}, {whole + "x", 0}, {std::string(), 0}};
  for (const auto& c : cases) {
    Write("r.DAT", c.bytes);
    RasterJob job;
    std::string why;
    EXPECT_EQ(RastCtl_ReadJobRecord(Path("r.DAT").c_str(), &job, &why), c.read) << c.bytes.size() << " bytes";
    EXPECT_STREQ(job.record.drawing_path, c.read ? "C:\\DRAW\\A.DRW" : "") << c.bytes.size() << " bytes";
    if (!c.read) { EXPECT_NE(why.find("r.DAT"), std::string::npos) << why; }
  }
  RasterJob job;
  EXPECT_EQ(RastCtl_ReadJobRecord(Path("none.DAT").c_str(), &job), 0);
}

TEST_F(ControllerFiles, InformationFileLines) {
  ASSERT_TRUE(RastCtl_WriteInfoFile(Path("8651.BI").c_str(), "C:\\TMP\\Target.RT1"));
  EXPECT_EQ(Bytes(Path("8651.BI")), "\r\n0 0\r\n0 0\r\nC:\\TMP\\Target.RT1\r\n");
  EXPECT_FALSE(RastCtl_WriteInfoFile(Path("no-folder/8651.BI").c_str(), "x"));
}

// Thread 1 of every round rewrites the file while the device side or the
// spooler may read it, and two jobs of one machine may write it at once: a
// reader sees one whole file or the other, never an empty or mixed one.
TEST_F(ControllerFiles, TheInformationFileIsNeverSeenHalfWritten) {
  const std::string path = Path("8651.BI");
  const std::string rtl[2] = {"C:\\TMP\\Target.RT1", "C:\\OTHER\\FOLDER\\Target.RT1"};
  ASSERT_TRUE(RastCtl_WriteInfoFile(path.c_str(), rtl[0]));
  std::atomic<int> writing{2};
  std::atomic<bool> failed{false};
  auto writer = [&](const std::string& name) {
    for (int i = 0; i < 150; ++i)
      if (!RastCtl_WriteInfoFile(path.c_str(), name)) failed = true;
    --writing;
  };
  std::thread a(writer, rtl[0]), b(writer, rtl[1]);
  std::vector<std::string> seen;
  while (writing > 0) {
    const std::string bytes = Bytes(path);
    if (bytes != "\r\n0 0\r\n0 0\r\n" + rtl[0] + "\r\n" && bytes != "\r\n0 0\r\n0 0\r\n" + rtl[1] + "\r\n")
      seen.push_back(bytes);
  }
  a.join();
  b.join();
  EXPECT_FALSE(failed);
  EXPECT_TRUE(seen.empty()) << seen.size() << " reads, the first [" << seen.front() << "]";
  // Only the file itself is left in the folder.
  for (const auto& e : std::filesystem::directory_iterator(Path("")))
    EXPECT_EQ(e.path().filename().string().rfind("8651.BI.", 0), std::string::npos) << e.path();
}

TEST_F(ControllerFiles, ErrorBoxTexts) {
  for (long quiet : {0L, 3L, 99L}) EXPECT_EQ(RastCtl_ErrorText(quiet), "") << quiet;
  const std::string banner = "　◆◆◆　ＲＡＳＴＣＴＬ　◆◆◆\n", closing = "処理は中断されます。\n";
  EXPECT_EQ(RastCtl_ErrorText(1), banner + "パラメータファイルが読み取れません\n" + closing);
  EXPECT_EQ(RastCtl_ErrorText(7), banner + "RTL変換段階でエラーが返されました\n" + closing);
  EXPECT_EQ(RastCtl_ErrorText(50), banner + "図面ｸﾘｯﾌﾟ範囲情報ﾌｧｲﾙ作成に失敗しました\n" + closing);
  EXPECT_EQ(RastCtl_ErrorText(42), banner + "エラーが発生しました。\nエラーコードは 42 です。" + closing);
}

TEST_F(ControllerFiles, ClipFileOnlyForThreadOneOfAVersion300SheetWithAClip) {
  auto make = [](int version, int kind, int thread) {
    RasterJob job;
    job.thread = static_cast<uint16_t>(thread);
    char* sheet = reinterpret_cast<char*>(&job.record.print);
    const int16_t v = static_cast<int16_t>(version), k = static_cast<int16_t>(kind);
    std::memcpy(sheet, &v, 2);
    std::memcpy(sheet + 235, &k, 2);
    // Corners (10, 20) and (30, 40), and the extra value at 269.
    const double values[] = {10, 20, 30, 40, 0, 7.25};
    const size_t at[] = {237, 245, 253, 261, 0, 269};
    for (int i = 0; i < 6; ++i)
      if (at[i]) std::memcpy(sheet + at[i], &values[i], 8);
    // A quarter turn counter-clockwise, then 100 to the right:
    // (x, y) -> (100 - y, x).
    Mtx m;
    Mtx_Compose(&m, 100, 0, M_PI / 2, 1, 1);
    VekPrn_SetTransform(&job.record.print, m.m);
    return job;
  };
  const std::string clp = Path("8651.CLP");
  EXPECT_EQ(RastCtl_WriteClipFile(make(300, 0, 1), clp), 0);
  // Corners (80, 10) and (60, 30) after the turn, the smaller x first.
  EXPECT_EQ(Bytes(clp), "0 60.0000000000 10.0000000000 80.0000000000 30.0000000000 7.2500000000\r\n");
  EXPECT_EQ(RastCtl_WriteClipFile(make(300, 2, 1), clp), 0);
  EXPECT_EQ(Bytes(clp).substr(0, 2), "2 ");

  // Thread 2 neither writes nor deletes; thread 1 deletes a left-over file
  // when the sheet asks for no clip.
  EXPECT_EQ(RastCtl_WriteClipFile(make(300, -1, 2), clp), 0);
  EXPECT_FALSE(Bytes(clp).empty());
  for (const auto& [version, kind] : {std::pair{300, -1}, std::pair{300, 1}, std::pair{200, 0}}) {
    Write("8651.CLP", "old");
    EXPECT_EQ(RastCtl_WriteClipFile(make(version, kind, 1), clp), 0);
    EXPECT_FALSE(std::ifstream(clp).good()) << version << " kind " << kind;
  }
  EXPECT_EQ(RastCtl_WriteClipFile(make(300, 0, 1), Path("no-folder/8651.CLP")), 50);
}
