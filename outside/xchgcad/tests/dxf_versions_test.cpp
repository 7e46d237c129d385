// One drawing written as every version and form the converter meets: the
// header variables and the text's code page are read from each, so all of
// them give the same elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/xchgcad/tests/dxf_fixture.h"
#include "outside/xchgcad/tests/dxf_writer.h"

namespace {


DxfDoc Drawing(const std::string& version) {
  DxfFileSpec spec = DxfSpec(version, version >= "AC1021" ? "ANSI_1252" : "ANSI_932");
  spec.insunits = 1;                        // inches: every length times 25.4
  spec.vars = {{"$TEXTSIZE", 0.5}};         // the height of a text that gives none
  DxfDoc d;
  DxfWriteHead(&d, spec);
  d.Section("ENTITIES");
  d.Entity("LINE").P(10, 0, 0, 0).P(11, 1, 2, 0);
  d.Entity("CIRCLE").P(10, 1, 1, 0).D(40, 0.5);
  // From R2007 on the file is UTF-8 whatever $DWGCODEPAGE says.
  d.Entity("TEXT").P(10, 2, 0, 0).S(1, version >= "AC1021" ? U8(u8"表") : "\x95\x5C");
  d.End().Eof();
  return d;
}

TEST(DxfVersions, R12ToR2018AsciiAndBinaryGiveTheSameElements) {
  const std::vector<std::string> want = {
      "kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 25.4 50.8",
      "kind 4 (circle) layer 1 coord 1 attr 1: centre 25.4 25.4 radius 12.7",
      "kind 7 (text) layer 1 coord 1 attr 2: base 50.8 0 63.5 0 angle 0 text \"" + U8(u8"表") + "\""};
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"R12 ASCII CR LF", Drawing("AC1009").Ascii(true)},
      {"R12 binary, one-byte codes", Drawing("AC1009").Binary(true)},
      {"R2000 ASCII LF", Drawing("AC1015").Ascii()},
      {"R2000 binary, two-byte codes", Drawing("AC1015").Binary(false)},
      {"R2018 ASCII with a BOM", "\xEF\xBB\xBF" + Drawing("AC1032").Ascii(true)},
      {"R2018 binary, two-byte codes", Drawing("AC1032").Binary(false)},
  };
  for (const Case& c : cases) {
    dxftest::Converted r = dxftest::Convert(c.bytes);
    ASSERT_EQ(r.code, kDxfDone) << c.name << ": " << r.report.error;
    EXPECT_EQ(r.elements, want) << c.name << "\n" << dxftest::Joined(r.elements);
    EXPECT_EQ(r.report.replaced_chars, 0u) << c.name;
  }
}

}  // namespace
