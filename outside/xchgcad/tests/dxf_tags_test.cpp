/*
 * Dxf_ReadTags turns ASCII or binary DXF bytes into tags, each a group code with a text, floating
 * or integer value. On failure it returns a result kind (not DXF, malformed, DWG) and an error
 * text naming the line or byte offset. Read only forwards to it, and the tests check both the tags
 * and the wording of the errors.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "outside/xchgcad/dxf_tags.h"
#include "outside/xchgcad/tests/dxf_writer.h"

namespace {

DxfReadResult Read(const std::string& bytes, DxfTags* tags, std::string* error) {
  return Dxf_ReadTags(bytes, tags, error);
}

TEST(DxfTags, AsciiLineEndsBomBlanksAndComments) {
  // The text reads as six tags: SECTION, HEADER, 10, 70, ENDSEC and EOF. The CRLF copy and the
  // BOM-prefixed copy must give the same six tags.
  const std::string lf = "  0\nSECTION\n999\na comment\n  2\nHEADER\n 10\n1.5\n 70\n1.0\n  0\nENDSEC\n  0\nEOF\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& text : {lf, crlf, "\xEF\xBB\xBF" + lf}) {
    DxfTags tags;
    std::string error;
    ASSERT_EQ(Read(text, &tags, &error), DxfReadResult::kOk) << error;
    ASSERT_EQ(tags.tags.size(), 6u);  // the comment is skipped
    EXPECT_EQ(tags.Text(tags.tags[0]), "SECTION");
    EXPECT_EQ(tags.tags[2].code, 10);
    EXPECT_DOUBLE_EQ(tags.tags[2].number, 1.5);
    EXPECT_EQ(tags.tags[3].integer, 1);  // "1.0" accepted for an integer
    EXPECT_EQ(tags.Text(tags.tags[5]), "EOF");
  }
}

TEST(DxfTags, BinaryOneAndTwoByteCodesCarryEveryValueType) {
  for (bool one_byte : {true, false}) {
    // Each pass writes the same eleven tags, first with one-byte group codes and then with
    // two-byte ones. The reader must detect binary input by itself and decode every value type the
    // same way.
    DxfBinaryWriter w(one_byte);
    w.Str(0, "SECTION").Str(2, "ENTITIES").Dbl(10, -2.25).I16(70, -3).I32(90, 123456789).I64(160, 1LL << 40);
    w.Byte(290, 1).Chunk(310, std::string("\x01\x02\x00\xFF", 4)).I16(1070, 7).Str(0, "ENDSEC").Str(0, "EOF");
    DxfTags tags;
    std::string error;
    ASSERT_EQ(Read(w.bytes(), &tags, &error), DxfReadResult::kOk) << error;
    ASSERT_TRUE(tags.binary);
    ASSERT_EQ(tags.tags.size(), 11u);
    EXPECT_EQ(tags.Text(tags.tags[1]), "ENTITIES");
    EXPECT_DOUBLE_EQ(tags.tags[2].number, -2.25);
    EXPECT_EQ(tags.tags[3].integer, -3);
    EXPECT_EQ(tags.tags[4].integer, 123456789);
    EXPECT_EQ(tags.tags[5].integer, 1LL << 40);
    EXPECT_EQ(tags.tags[6].integer, 1);
    EXPECT_EQ(tags.Text(tags.tags[7]), std::string("\x01\x02\x00\xFF", 4));
    EXPECT_EQ(tags.tags[8].integer, 7);
  }
}

// Garbage on the first line is judged not to be DXF, while the same garbage after a valid first
// tag is malformed. The DWG case's literal becomes only its six characters, because a std::string
// built from a char pointer stops at the first NUL.
TEST(DxfTags, MalformedInputsNameTheirPlace) {
  struct Case {
    std::string bytes;
    DxfReadResult result;
    const char* says;
  } cases[] = {
      {"", DxfReadResult::kNotDxf, "empty"},
      {"ABC\nX\n", DxfReadResult::kNotDxf, "line 1: group code expected, found \"ABC\""},
      {"0\nSECTION\nABC\nx\n", DxfReadResult::kMalformed, "line 3: group code expected"},
      {"0\nSECTION\n99999\nx\n", DxfReadResult::kMalformed, "line 3: group code 99999"},
      {"0\nSECTION\n10\nnan\n", DxfReadResult::kMalformed, "line 4: a number expected"},
      {"0\nSECTION\n10\n1e999\n", DxfReadResult::kMalformed, "line 4"},
      {"0\nSECTION\n10\n", DxfReadResult::kMalformed, "line 3: the value of group 10 is missing"},
      {"0\nSECTION\n1\n" + std::string(1 << 20, 'x') + "\n", DxfReadResult::kMalformed, "longer than 65536"},
      {"AC1032\0\0\0", DxfReadResult::kDwg, "DWG"},
  };
  for (const Case& c : cases) {
    DxfTags tags;
    std::string error;
    EXPECT_EQ(Read(c.bytes, &tags, &error), c.result) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(DxfTags, BinaryCutInsideADoubleGivesItsOffset) {
  DxfBinaryWriter w(false);
  w.Str(0, "SECTION").Str(2, "ENTITIES").Dbl(10, 1.0);
  std::string bytes = w.bytes();
  // With two-byte codes the double is 8 bytes after its 2-byte code. Cutting 3 bytes leaves 5 of
  // them, so the double began at size() - 5, the offset the message must give.
  bytes.resize(bytes.size() - 3);
  DxfTags tags;
  std::string error;
  EXPECT_EQ(Read(bytes, &tags, &error), DxfReadResult::kMalformed);
  EXPECT_NE(error.find("offset " + std::to_string(bytes.size() - 5)), std::string::npos) << error;
  EXPECT_NE(error.find("double"), std::string::npos) << error;
}

}  // namespace
