// The text dialog opened by the panel in the test process on a sheet
// without a drawing (sheet and device coordinates coincide), against a
// scripted device.
#include "exprn/manual/manual_str.h"

#include <cstring>
#include <string>
#include <vector>

#include "exprn/manual/tests/manual_dialog_fixture.h"

using namespace manualtest;

namespace {

class ManualStrDialog : public ManualDialogTest {
 protected:
  HWND Open() { return OpenOn(1, kExPrnButtonText); }
  void Fill(HWND dialog, const char* text, const char* x1, const char* y1, const char* x2, const char* y2) {
    Type(dialog, kStrText, text);
    Type(dialog, 16207, x1);
    Type(dialog, 16208, y1);
    Type(dialog, 16209, x2);
    Type(dialog, 16210, y2);
  }
  void Start(HWND dialog) {
    ASSERT_TRUE(Ui_ClickItem(dialog, IDOK));
    Ui_Pump();
  }
};

const std::vector<Step>& kOneText = kOneElement;
const std::vector<Step> kRefused = {{4, -1}, {5, 50}, {5, 50}, {6, -1}};

TEST_F(ManualStrDialog, ALeftAlignedTextRunsItsLengthFromTheStart) {
  FakeDevMain devmain(exprntest::kMid, FakeDevMain::Answer(0));
  HWND dialog = Open();
  ASSERT_NE(dialog, 0u);
  EXPECT_EQ(Field(dialog, kStrHeight), "5.0");  // no drawing: height 5.0
  Fill(dialog, "日本語字", "0", "0", "100", "0");
  Start(dialog);
  EXPECT_EQ(Operation(devmain), kOneText);
  DevOrder order;
  ASSERT_TRUE(FindElement(devmain, &order));
  const ManualElement e = SentElement(order);
  ManualAttrBlock block;
  std::memcpy(&block, order.manual.params, sizeof block);
  EXPECT_EQ(+e.kind, kManualText);
  EXPECT_EQ(+e.v[0], 0);
  EXPECT_EQ(+e.v[1], 0);
  EXPECT_EQ(+e.v[2], 20);
  EXPECT_EQ(+e.v[3], 0);
  EXPECT_EQ(+e.angle, 0);
  EXPECT_EQ(+e.text_length, 8);
  EXPECT_EQ(+block.kind, 4);
  EXPECT_EQ(+block.one, 1);
  EXPECT_EQ(+block.type, 0);  // 標準体
  EXPECT_EQ(+block.values[0], 5);
  EXPECT_EQ(std::string(order.manual.extra), "日本語字");
  EXPECT_TRUE(exprntest::Boxes().empty());
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
}

// The inputs are checked in order, the first missing one named.
TEST_F(ManualStrDialog, MissingInputsAreNamedInOrder) {
  FakeDevMain devmain(exprntest::kMid, FakeDevMain::Answer(0));
  HWND dialog = Open();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(Ui_ClickItem(dialog, kStrHeight));
  SetDlgItemTextA(dialog, kStrHeight, "");
  // 開始 by its command while the emptied field still has the focus.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  Ui_Pump();
  // Leaving the emptied field shows the height in force again.
  Start(dialog);
  EXPECT_EQ(Field(dialog, kStrHeight), "5.0");
  Fill(dialog, "", "0", "0", "100", "0");
  Start(dialog);
  EXPECT_EQ(exprntest::Boxes(), (std::vector<std::string>{"文字高さが未設定です", "描画する始点／終点が未設定です",
                                                          "描画する文字が未入力です"}));
  EXPECT_TRUE(Operation(devmain).empty());
}

// Refused before any drawing order: a right-aligned text whose entered start
// lies off the area, and a left-aligned text that runs past W.
TEST_F(ManualStrDialog, TextsOffTheAreaAreRefused) {
  struct Case {
    const char* what;
    int align;
    const char* text;
    const char *x1, *x2;
  } cases[] = {
      {"right-aligned, start outside", 1, "AB", "-10", "500"},
      {"left-aligned past W", 0, "ABCDEFGHIJK", "950", "990"},
  };
  for (const Case& c : cases) {
    FakeDevMain devmain(exprntest::kMid, FakeDevMain::Answer(0));
    HWND dialog = Open();
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(Ui_SelectItem(GetDlgItem(dialog, kStrAlign), c.align));
    Ui_Pump();
    Fill(dialog, c.text, c.x1, "10", c.x2, "10");
    exprntest::Boxes().clear();
    Start(dialog);
    EXPECT_EQ(Operation(devmain), kRefused) << c.what;
    EXPECT_EQ(exprntest::Boxes(), (std::vector<std::string>{"装置有効作画範囲を越えています",
                                                            "描画座標がリミットエラーを起こしています"}))
        << c.what;
    CloseWindow();
  }
}

// The text field holds 80 bytes, never half a character.
TEST_F(ManualStrDialog, TheTextIsCutAtEightyBytesOnACharacter) {
  FakeDevMain devmain(exprntest::kMid, FakeDevMain::Answer(0));
  HWND dialog = Open();
  ASSERT_NE(dialog, 0u);
  struct Case {
    std::string typed, kept;
  } cases[] = {
      {std::string(80, 'A'), std::string(80, 'A')},
      {std::string(81, 'A'), std::string(80, 'A')},
      {std::string(79, 'A') + "字", std::string(79, 'A')},
  };
  for (const Case& c : cases) {
    Type(dialog, kStrText, c.typed.c_str());
    EXPECT_EQ(Field(dialog, kStrText), c.kept) << c.typed.size();
  }
  Fill(dialog, std::string(80, 'L').c_str(), "0", "0", "10", "0");
  Start(dialog);
  DevOrder order;
  ASSERT_TRUE(FindElement(devmain, &order));
  EXPECT_EQ(std::string(order.manual.extra, 80), std::string(80, 'L'));
  EXPECT_EQ(order.manual.extra_flag, 0);
}

}  // namespace
