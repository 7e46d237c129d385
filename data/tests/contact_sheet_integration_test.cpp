// `vekdev sheet` on a new root made by `vekroot init`: the contact sheet of
// the generated drawing data is written as a PNG, and a path it cannot write
// is reported as a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/tests/new_root_fixture.h"
#include "platform/kernel/paths.h"


namespace {

namespace fs = std::filesystem;
using newroot::Outcome;
using newroot::ReadAll;

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

class ContactSheetIntegration : public newroot::NewRootFixture {
 protected:

};

TEST_F(ContactSheetIntegration, WritesTheSheetAsPng) {
  const std::string out = *scratch_ + "/x.png";
  const Outcome run = Run("vekdev", {"sheet", out});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string png = ReadAll(out);
  // A blank or nearly blank page compresses to a few KB; the sheet's
  // strokes, hatches and palette do not.
  ASSERT_GT(png.size(), 40u * 1024) << "sheet too small to hold the drawings";
  ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  EXPECT_EQ(png.compare(12, 4, "IHDR"), 0);
  EXPECT_EQ(BigEndian32(png, 16), 2400u);
  EXPECT_EQ(BigEndian32(png, 20), 1800u);
}

TEST_F(ContactSheetIntegration, OutputThatCannotBeWrittenExitsOne) {
  const Outcome missing_folder = Run("vekdev", {"sheet", *scratch_ + "/no-such-folder/x.png"});
  EXPECT_EQ(missing_folder.code, 1);
  EXPECT_NE(missing_folder.err.find("vekdev sheet:"), std::string::npos) << missing_folder.err;
  EXPECT_FALSE(fs::exists(*scratch_ + "/no-such-folder"));

  EXPECT_EQ(Run("vekdev", {"sheet"}).code, 2);
}

}  // namespace
