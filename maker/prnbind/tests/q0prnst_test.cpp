// The binding library's one entry: the site's binding file, copied out.
#include "maker/prnbind/q0prnst.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/modules.h"
#include "toolframe/tests/scratch_root.h"

namespace {

using RefPrnBindDataProc = const void* (*)(uint32_t*);

class PrnSt : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(root_.dir() + "/vek"); }
  std::string DataFile() const { return root_.dir() + "/vek/" + kPrnStDataFile; }
  tftest::ScratchRoot root_{"vek-prnst-test"};
};

TEST_F(PrnSt, TheEntryHandsOutTheSitesBindingFile) {
  HMODULE module = VekPrnSt_Register();
  ASSERT_NE(module, 0u);
  HMODULE loaded = LoadLibraryA("Q0PRNST.DLL");
  ASSERT_EQ(loaded, module);
  auto ref = reinterpret_cast<RefPrnBindDataProc>(GetProcAddress(loaded, "RefPrnBindData"));
  ASSERT_NE(ref, nullptr);

  uint32_t size = 99;
  EXPECT_EQ(ref(&size), nullptr);  // no file: no data
  EXPECT_EQ(size, 0u);
  std::ofstream(DataFile(), std::ios::binary).close();
  size = 99;
  EXPECT_EQ(ref(&size), nullptr);  // an empty file: none either
  EXPECT_EQ(size, 0u);

  // The length is the array's less its closing zero: a length counted by
  // hand read one byte past the literal.
  static const char kRaw[] = "\x15\x11\x11\x11 binding\0data";
  const std::string bytes(kRaw, sizeof kRaw - 1);
  std::ofstream(DataFile(), std::ios::binary) << bytes;
  const void* data = ref(&size);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(size, bytes.size());
  EXPECT_EQ(std::memcmp(data, bytes.data(), size), 0);
  EXPECT_EQ(ref(nullptr), nullptr);
  FreeLibrary(loaded);
}

}  // namespace
