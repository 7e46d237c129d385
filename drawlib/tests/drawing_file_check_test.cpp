/*
 * Checks VekDb_IsDrawingFile against files whose size and leading 16-bit level WriteDrawing sets.
 * It also checks that VekDb_IsDrawingFileRW refuses a read-only file that the plain check accepts.
 */
#include "drawlib/drawing_file_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct ScratchDir {
  std::string path;
  ScratchDir() {
    char t[] = "/tmp/vek-dwgchk-XXXXXX";
    path = mkdtemp(t);
  }
  ~ScratchDir() { std::filesystem::remove_all(path); }
};

void WriteDrawing(const std::string& path, size_t size, int16_t level) {
  std::vector<unsigned char> bytes(size, 0);
  // The level goes into the first two bytes, low byte first; a file shorter than 2 bytes stays all
  // zero.
  if (size >= 2) {
    bytes[0] = static_cast<unsigned char>(level & 0xFF);
    bytes[1] = static_cast<unsigned char>((level >> 8) & 0xFF);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

TEST(DrawingFileCheck, ValidityTable) {
  ScratchDir dir;
  // Size cases: 40960 and 43008 pass, while 40961 and 38912 fail. Level cases at 40960 bytes: 250
  // to 260 pass, while 249, 261 and -255 fail. An empty file is rejected, and so are a missing
  // path and a directory below.
  struct Case {
    size_t size;
    int16_t level;
    int valid;
  } cases[] = {
      {40960, 255, 1}, {40961, 255, 0}, {40960, 261, 0}, {38912, 255, 0}, {40960, 250, 1},
      {40960, 260, 1}, {40960, 249, 0}, {43008, 255, 1}, {40960, -255, 0}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    // Size and level go into the name, so each case gets its own file.
    const std::string path = dir.path + "/D" + std::to_string(c.size) + "_" + std::to_string(c.level) + ".DRW";
    WriteDrawing(path, c.size, c.level);
    EXPECT_EQ(VekDb_IsDrawingFile(path.c_str(), 0), c.valid) << c.size << " bytes, level " << c.level;
  }
  EXPECT_EQ(VekDb_IsDrawingFile((dir.path + "/MISSING.DRW").c_str(), 0), 0);
  EXPECT_EQ(VekDb_IsDrawingFile(dir.path.c_str(), 0), 0);
}

TEST(DrawingFileCheck, ReadOnlyRefusedOnlyForWriting) {
  ScratchDir dir;
  const std::string path = dir.path + "/RO.DRW";
  WriteDrawing(path, 40960, 255);
  // Mode 0444 makes the file read-only; the plain check still accepts it and only the RW check
  // refuses it.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(VekDb_IsDrawingFile(path.c_str(), 0), 1);
  EXPECT_EQ(VekDb_IsDrawingFileRW(path.c_str()), 0);
}
