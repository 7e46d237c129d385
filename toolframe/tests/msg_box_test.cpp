// Message boxes: answers through the responder, bounded texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel/text.h"
#include "platform/user/msgbox.h"
#include "toolframe/bounded_format.h"
#include "toolframe/msg_box.h"
#include "toolframe/tests/ui_test_env.h"

namespace {

struct SeenBox {
  std::string text, caption;
  UINT type = 0;
  int answer = IDOK;
};
SeenBox g_box;

int Respond(HWND, const char* text, const char* caption, UINT type) {
  g_box.text = text ? text : "";
  g_box.caption = caption ? caption : "";
  g_box.type = type;
  return g_box.answer;
}

// True when the text walks as whole CP932 characters to its end.
bool WholeCharacters(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    if (Kernel_IsLeadByte(static_cast<unsigned char>(text[i]))) {
      if (i + 1 >= text.size()) return false;
      i += 2;
    } else {
      ++i;
    }
  }
  return true;
}

class MsgBoxTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_box = SeenBox{};
    Ui_SetMsgBoxResponder(Respond);
  }
  void TearDown() override {
    Ui_SetMsgBoxResponder(nullptr);
    UiTest::TearDown();
  }
};

TEST_F(MsgBoxTest, ConfirmGivesOneForOkOnly) {
  g_box.answer = IDOK;
  EXPECT_EQ(Msg_Confirm(0, "シート %d を削除しますか", 3), 1);
  EXPECT_EQ(g_box.caption, "確認");
  EXPECT_EQ(g_box.text, "シート 3 を削除しますか");
  EXPECT_EQ(g_box.type & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
  EXPECT_EQ(g_box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
  g_box.answer = IDCANCEL;
  EXPECT_EQ(Msg_Confirm(0, "%s", "x"), 0);
}

TEST_F(MsgBoxTest, BoxFormatsAndPrintErrorHasItsCaption) {
  g_box.answer = IDYES;
  EXPECT_EQ(Msg_BoxF(0, MB_YESNO, "題", "%s[%d]", "値", 7), IDYES);
  EXPECT_EQ(g_box.text, "値[7]");
  EXPECT_EQ(g_box.caption, "題");
  g_box.answer = IDOK;
  EXPECT_EQ(Msg_PrintError(0, "用紙がありません"), IDOK);
  EXPECT_EQ(g_box.caption, "印刷 エラー");
  EXPECT_EQ(g_box.text, "用紙がありません");
  EXPECT_EQ(g_box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
}

// Long values (a path from a pipe, say) are cut inside the buffer and never
// leave half of a double-byte character; odd offsets put a lead byte at the
// last place for one of the two.
TEST_F(MsgBoxTest, LongTextsAreCutOnACharacter) {
  std::string wide;
  while (wide.size() < 3000) wide += "表";  // 0x95 0x5C: a trail byte that looks like '\'
  for (const char* prefix : {"", "a"}) {
    SCOPED_TRACE(prefix);
    Msg_BoxF(0, MB_OK, "c", "%s%s", prefix, wide.c_str());
    EXPECT_LE(g_box.text.size(), static_cast<size_t>(kMsgBoxTextSize - 1));
    EXPECT_GE(g_box.text.size(), static_cast<size_t>(kMsgBoxTextSize - 2));
    EXPECT_TRUE(WholeCharacters(g_box.text));
    Msg_Confirm(0, "%s%s", prefix, wide.c_str());
    EXPECT_LE(g_box.text.size(), static_cast<size_t>(kMsgConfirmTextSize - 1));
    EXPECT_GE(g_box.text.size(), static_cast<size_t>(kMsgConfirmTextSize - 2));
    EXPECT_TRUE(WholeCharacters(g_box.text));
  }
}

TEST(BoundedFormat, CutsBeforeASplitCharacter) {
  char out[6];
  EXPECT_EQ(Str_FormatBounded(out, sizeof out, "%s", "aアイウ"), 5u);  // a + 2 characters
  EXPECT_STREQ(out, "aアイ");
  EXPECT_EQ(Str_FormatBounded(out, sizeof out, "%s", "アイウ"), 4u);  // the third would split
  EXPECT_STREQ(out, "アイ");
  EXPECT_EQ(Str_FormatBounded(out, sizeof out, "%d", 42), 2u);
  EXPECT_STREQ(out, "42");
  // A fixed field without terminator, and one ending on a lone lead byte.
  const char field[4] = {'A', 'B', '\x83', '\x41'};
  EXPECT_EQ(Str_BoundedLength(field, 4), 4u);
  EXPECT_EQ(Str_BoundedLength(field, 3), 2u);
}

}  // namespace
