// The warning box: what reaches the responder.
#include <gtest/gtest.h>

#include <string>

#include "platform/user/msgbox.h"
#include "spooler/wndhelp/warning.h"

namespace {

// The last box the responder saw. owner starts at 1, so the test can tell that a null owner was
// passed, and count shows how many boxes were shown.
struct Box {
  HWND owner = 1;
  std::string text, caption;
  UINT type = 0;
  int count = 0;
};
Box g_box;

// Copies each argument into g_box and answers IDOK, as if the user had pressed OK.
int Record(HWND owner, const char* text, const char* caption, UINT type) {
  g_box.owner = owner;
  g_box.text = text;
  g_box.caption = caption;
  g_box.type = type;
  ++g_box.count;
  return IDOK;
}

class Warning : public ::testing::Test {
 protected:
  // Resets g_box and installs Record before each test; TearDown uninstalls it with null.
  void SetUp() override {
    g_box = Box{};
    Ui_SetMsgBoxResponder(Record);
  }
  void TearDown() override { Ui_SetMsgBoxResponder(nullptr); }
};

TEST_F(Warning, SystemModalStopBoxWithoutOwner) {
  VekMsg_Warning("ﾗｽﾀ印刷\nコード %d: %s", 9, "DB");
  EXPECT_EQ(g_box.count, 1);
  EXPECT_EQ(g_box.owner, HWND{0});
  EXPECT_EQ(g_box.caption, "注意");
  EXPECT_EQ(g_box.type, UINT{MB_ICONHAND | MB_SYSTEMMODAL});
  EXPECT_EQ(g_box.text, "ﾗｽﾀ印刷\nコード 9: DB");
}

TEST_F(Warning, LongTextIsCutTo511BytesOnACharacter) {
  const std::string a = "あ";  // two bytes
  std::string kanji;
  for (int i = 0; i < 300; ++i) kanji += a;
  struct Case {
    std::string text;
    size_t kept;
  } cases[] = {
      {std::string(600, 'x'), 511},
      {"x" + kanji.substr(0, 598) + "y", 511},  // 600 bytes; byte 511 ends a character
      {kanji, 510},                             // 600 bytes; byte 511 would be a lead byte
  };
  // "x" plus 299 kanji puts the pairs at odd offsets, so bytes 509-510 form a whole character and
  // 511 bytes are kept; kanji alone put a lead byte at offset 510, so only 510 bytes are kept.
  for (const auto& c : cases) {
    ASSERT_EQ(c.text.size(), 600u);
    VekMsg_Warning("%s", c.text.c_str());
    EXPECT_EQ(g_box.caption, "注意");
    EXPECT_EQ(g_box.text, c.text.substr(0, c.kept));
  }
}

}  // namespace
