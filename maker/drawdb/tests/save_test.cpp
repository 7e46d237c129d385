// Replacing a drawing: the new version keeps the old file's mode, and two
// writers of one drawing never meet in one temporary file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/drawdb/tests/drawdb_fixture.h"
#include "platform/kernel/errors.h"

namespace {

DrawDbDrawing WithPoints(int count, double x) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  for (int i = 0; i < count; ++i) DrawDb_Append(&d, DrawDbRecordBuilder(1, 1, 1, 0).F64(x).F64(i).Bytes());
  return d;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DrawDbSave, NewVersionKeepsTheOldFilesMode) {
  DrawDbTempDir dir;
  const std::string path = dir.File("MODE.DRW");
  std::string error;
  for (mode_t mode : {0640, 0600, 0664, 0660}) {
    ASSERT_TRUE(DrawDb_Save(path, WithPoints(1, 1), &error)) << error;
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(DrawDb_Save(path, WithPoints(2, 2), &error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    DrawDbDrawing back;
    ASSERT_TRUE(DrawDb_Load(path, &back, &error)) << error;
    EXPECT_EQ(DrawDb_ElementCount(back), 2);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  }
}

// A temporary file under the drawing's name plus ".new~", as another
// writer may leave it, is neither removed nor written into.
TEST(DrawDbSave, LeavesAnotherWritersTemporaryFileAlone) {
  DrawDbTempDir dir;
  const std::string path = dir.File("SHARED.DRW");
  const std::string foreign = path + ".new~";
  std::ofstream(foreign) << "half of another writer's drawing";
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, WithPoints(3, 1), &error)) << error;
  std::ifstream in(foreign);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "half of another writer's drawing");
  EXPECT_EQ(FolderNames(dir.path), (std::vector<std::string>{"SHARED.DRW", "SHARED.DRW.new~"}));
}

// Two writers saving one drawing at once: every save succeeds and the file
// is always one whole version, never a mixture or a cut one.
TEST(DrawDbSave, TwoWritersOfOneDrawingBothSucceed) {
  DrawDbTempDir dir;
  const std::string path = dir.File("TWO.DRW");
  const DrawDbDrawing a = WithPoints(50, 1), b = WithPoints(400, 2);
  std::atomic<int> failures{0};
  auto writer = [&](const DrawDbDrawing& d) {
    std::string error;
    for (int i = 0; i < 40; ++i)
      if (!DrawDb_Save(path, d, &error)) failures++;
  };
  std::thread first(writer, std::cref(a)), second(writer, std::cref(b));
  first.join();
  second.join();
  EXPECT_EQ(failures, 0);
  DrawDbDrawing back;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(path, &back, &error)) << error;
  EXPECT_TRUE(DrawDb_ElementCount(back) == 50 || DrawDb_ElementCount(back) == 400);
  EXPECT_EQ(FolderNames(dir.path), std::vector<std::string>{"TWO.DRW"});  // no temporary file left
}

TEST(DrawDbSave, FailuresKeepTheSystemsCode) {
  DrawDbTempDir dir;
  std::string error;
  EXPECT_FALSE(DrawDb_Save(dir.File("NO/SUCH.DRW"), WithPoints(1, 1), &error));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_NE(error.find("the folder does not exist"), std::string::npos) << error;
  std::ofstream(dir.File("BAD.DRW")) << "not a drawing";
  DrawDbDrawing d;
  EXPECT_FALSE(DrawDb_Load(dir.File("BAD.DRW"), &d, &error));
  EXPECT_EQ(GetLastError(), 0u);
}

}  // namespace
