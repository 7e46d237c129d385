/*
 * Tests the id-list file round trip. Idl_WriteFile writes the groups. idlist_read_start loads and
 * checks the whole file. idlist_read_count and idlist_read then walk one group at a time, and
 * idlist_read_end frees the list. Byte images cut or patched from a good file must be refused when
 * the read starts. An unwritable or null target must make the writer return -1.
 */
#include "maker/idlist/idlist_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maker/idlist/tests/idlist_fixture.h"

namespace {

// Selects the group, then drains it with idlist_read. The count given on selection must equal the
// numbers actually read, so both halves of the selection contract are checked together.
std::vector<int32_t> ReadGroup(IdList* list, int group) {
  std::vector<int32_t> out;
  int count = idlist_read_count(list, group);
  int32_t n = 0;
  while (idlist_read(list, &n)) out.push_back(n);
  EXPECT_EQ(count, static_cast<int>(out.size()));
  return out;
}

TEST(IdlistFile, WrittenGroupsReadBack) {
  IdlTempDir dir;
  const std::string path = dir.File("A.IDL");
  std::vector<std::vector<int32_t>> groups(kIdlGroups);
  groups[0] = {4, 2};
  groups[49] = {7};
  ASSERT_EQ(Idl_WriteFile(path.c_str(), groups), 0);
  // Size traced: a 12-byte head (8 magic bytes, then the group count), 50 four-byte group counts,
  // and three element numbers (4, 2, 7) of four bytes each. That is 12 + 200 + 12 = 224 bytes.
  EXPECT_EQ(std::filesystem::file_size(path), 12u + 4 * 50 + 4 * 3);
  IdList* list = idlist_read_start(path.c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ReadGroup(list, 1), (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(ReadGroup(list, 2), std::vector<int32_t>{});
  EXPECT_EQ(ReadGroup(list, 50), std::vector<int32_t>{7});
  // Groups run from 1 to 50, so 0 and 51 select nothing. The following idlist_read therefore
  // returns 0.
  EXPECT_EQ(idlist_read_count(list, 0), 0);
  EXPECT_EQ(idlist_read_count(list, 51), 0);
  int32_t n = 0;
  EXPECT_EQ(idlist_read(list, &n), 0);  // nothing selected
  EXPECT_EQ(idlist_read_end(list), 0);
  EXPECT_EQ(idlist_read_end(nullptr), -1);
  EXPECT_EQ(idlist_read_count(nullptr, 1), 0);
}

TEST(IdlistFile, DamagedFilesRefused) {
  IdlTempDir dir;
  const std::string good = dir.File("G.IDL");
  std::vector<std::vector<int32_t>> groups(kIdlGroups);
  groups[2] = {1, 2, 3};
  ASSERT_EQ(Idl_WriteFile(good.c_str(), groups), 0);
  std::string bytes = IdlReadBytes(good);
  // The four bytes of v in host order, spliced over a count field or an element number. For
  // example, bytes 20..23 hold group 3's count and bytes 8..11 hold the group count.
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short head", bytes.substr(0, 10)},
      {"bad magic", "VEKIDL2" + bytes.substr(7)},
      {"truncated numbers", bytes.substr(0, bytes.size() - 2)},
      {"one number missing", bytes.substr(0, bytes.size() - 4)},
      {"trailing bytes", bytes + u32(9)},
      {"counts past the file", bytes.substr(0, 12 + 8) + u32(0xFFFFFFFFu) + bytes.substr(24)},
      {"huge group count", bytes.substr(0, 8) + u32(0x7FFFFFFF) + bytes.substr(12)},
      {"element number 0", bytes.substr(0, bytes.size() - 4) + u32(0)},
      {"negative element", bytes.substr(0, bytes.size() - 4) + u32(0x80000000u)},
  };
  // Every case reuses one path, so each write replaces the previous one. idlist_read_end also runs
  // on the expected null, which covers its -1 path.
  for (const Case& c : cases) {
    const std::string path = dir.File("BAD.IDL");
    IdlWriteBytes(path, c.bytes);
    IdList* list = idlist_read_start(path.c_str());
    EXPECT_EQ(list, nullptr) << c.name;
    idlist_read_end(list);
  }
  EXPECT_EQ(idlist_read_start(dir.File("MISSING.IDL").c_str()), nullptr);
  // Zero groups is a well-formed, empty list.
  IdlWriteBytes(dir.File("Z.IDL"), bytes.substr(0, 8) + u32(0));
  // Bytes 0..7 are the magic and the appended zero is the group count, so the file is a head
  // alone. Selecting group 1 then gives 0.
  IdList* empty = idlist_read_start(dir.File("Z.IDL").c_str());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(idlist_read_count(empty, 1), 0);
  idlist_read_end(empty);
}

TEST(IdlistFile, UnwritableTargetFails) {
  std::vector<std::vector<int32_t>> groups(kIdlGroups);
  // A path under a missing folder and a null path must both return -1.
  EXPECT_EQ(Idl_WriteFile("/nonexistent-folder-vek/X.IDL", groups), -1);
  EXPECT_EQ(Idl_WriteFile(nullptr, groups), -1);
}

}  // namespace
