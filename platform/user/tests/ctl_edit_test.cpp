/*
 * Tests the edit control and its ctl::EditModel on text where a lead byte and a trail byte form
 * one character. Input comes through Ui_TypeText and key presses, and the fixture's notes show
 * which changes notify. Typing notifies; WM_SETTEXT and EM_REPLACESEL leave the notes empty. The
 * limit, selection and deletion checks expect truncation and positions to fall only between whole
 * characters. The model test checks directly how SetSel maps byte offsets onto those boundaries.
 */
#include <cstring>

#include "platform/user/ctl_edit_model.h"
#include "platform/user/tests/ctl_fixture.h"

namespace ctltest {
namespace {

using CtlEditTest = ControlTest;

// "あ" is 82 A0 in CP932 (the sources are compiled to CP932).
const char kA[] = "あ";

TEST_F(CtlEditTest, ByteLimitNeverSplitsADoubleByteCharacter) {
  // Every case below relies on kA being one two-byte character.
  ASSERT_EQ(std::strlen(kA), 2u);
  // With limit 5, four single bytes leave one byte free, too few for kA, so it is dropped and
  // EN_MAXTEXT is sent. Limit 6 fits it exactly. Limit 0 sets no byte limit, so all five bytes are
  // kept.
  struct Case {
    int limit;
    std::string typed;
    std::string kept;
    bool maxText;
  } cases[] = {
      {5, std::string("abcd") + kA, "abcd", true},
      {6, std::string("abcd") + kA, std::string("abcd") + kA, false},
      {3, "abcdef", "abc", true},
      {0, std::string(kA) + kA + "x", std::string(kA) + kA + "x", false},
  };
  for (const Case& c : cases) {
    notes().clear();
    // A new, empty control for each case, with the limit set before typing; the notes were cleared
    // so codesOf sees this case only.
    HWND edit = make("Edit", "", WS_BORDER, 10);
    SendMessageA(edit, EM_LIMITTEXT, c.limit, 0);
    ASSERT_TRUE(Ui_TypeText(edit, c.typed.c_str()));
    EXPECT_EQ(textOf(edit), c.kept) << c.limit;
    std::vector<UINT> codes = codesOf(10);
    bool sawMax = std::find(codes.begin(), codes.end(), EN_MAXTEXT) != codes.end();
    EXPECT_EQ(sawMax, c.maxText) << c.limit;
    DestroyWindow(edit);
  }
}

TEST_F(CtlEditTest, ReplaceSelObeysTheLimitOnACharacterBoundary) {
  HWND edit = make("Edit", "", 0, 10);
  SendMessageA(edit, EM_LIMITTEXT, 3, 0);
  // One byte plus two double-byte characters is five bytes; under limit 3 only "a" and the first
  // kA fit.
  std::string text = std::string("a") + kA + kA;
  SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
  EXPECT_EQ(textOf(edit), std::string("a") + kA);
  EXPECT_TRUE(notes().empty());
}

TEST_F(CtlEditTest, TypingADoubleByteCharacterAndDeletingIt) {
  HWND edit = make("Edit", "", 0, 10);
  ASSERT_TRUE(Ui_TypeText(edit, (std::string("x") + kA).c_str()));
  EXPECT_EQ(textOf(edit), std::string("x") + kA);
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), TRUE);
  // The lead byte alone changes nothing; the trail completes the character.
  std::vector<UINT> codes = codesOf(10);
  // x gives one EN_CHANGE, and kA's two bytes give one between them.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 2);
  // Backspace removes both bytes of kA at once.
  ASSERT_TRUE(Ui_PressKey(edit, VK_BACK));
  EXPECT_EQ(textOf(edit), "x");
  // With the caret moved to the start, Delete removes the x.
  SendMessageA(edit, EM_SETSEL, 0, 0);
  ASSERT_TRUE(Ui_PressKey(edit, VK_DELETE));
  EXPECT_EQ(textOf(edit), "");
}

TEST_F(CtlEditTest, SetTextDoesNotNotifyAndClearsTheModifyFlag) {
  HWND edit = make("Edit", "start", 0, 10);
  EXPECT_EQ(textOf(edit), "start");
  // The flag is set by hand so the check below shows SetWindowTextA clearing it.
  SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
  SetWindowTextA(edit, "0123456789");
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), FALSE);
  EXPECT_TRUE(notes().empty());
  SendMessageA(edit, EM_SETSEL, 2, 5);
  DWORD start = 0, end = 0;
  // EM_GETSEL writes both ends through the pointers and also returns them packed, with the start
  // in the low word.
  LRESULT packed = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 5u);
  EXPECT_EQ(packed, MAKELRESULT(2, 5));
  // An end of -1 selects to the end of the text, byte 10 here.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(end, 10u);
}

TEST_F(CtlEditTest, StylesFilterTyping) {
  HWND number = make("Edit", "", ES_NUMBER, 11);
  HWND readOnly = make("Edit", "fixed", ES_READONLY, 12, 10, 40);
  HWND password = make("Edit", "", ES_PASSWORD, 13, 10, 70);
  HWND upper = make("Edit", "", ES_UPPERCASE, 14, 10, 100);
  // ES_NUMBER drops non-digits, the minus sign too; ES_READONLY refuses all typing; ES_PASSWORD
  // stores the real text; ES_UPPERCASE changes letters only.
  Ui_TypeText(number, "1a2-3");
  Ui_TypeText(readOnly, "zz");
  Ui_TypeText(password, "secret");
  Ui_TypeText(upper, "abC1");
  EXPECT_EQ(textOf(number), "123");
  EXPECT_EQ(textOf(readOnly), "fixed");
  EXPECT_EQ(textOf(password), "secret");
  EXPECT_EQ(SendMessageA(password, EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_EQ(textOf(upper), "ABC1");
  EXPECT_TRUE(codesOf(12).size() == 2u);  // focus in and out only
}

TEST_F(CtlEditTest, FocusNotificationsComeInOrder) {
  HWND a = make("Edit", "", 0, 21);
  HWND b = make("Edit", "", 0, 22, 10, 40);
  // Clicking a, then b, gives a's set-focus, then a's kill-focus before b's set-focus.
  Ui_Click(a);
  Ui_Click(b);
  std::vector<Note> expected{{21, EN_SETFOCUS}, {21, EN_KILLFOCUS}, {22, EN_SETFOCUS}};
  EXPECT_EQ(notes(), expected);
}

TEST_F(CtlEditTest, MultiLineLines) {
  HWND edit = make("Edit", "", ES_MULTILINE | ES_WANTRETURN, 30, 10, 10, 200, 100);
  // Lines start at offsets 0, 5 and 10, since each \r\n counts two bytes; the trailing break
  // leaves an empty third line.
  SetWindowTextA(edit, "one\r\ntwo\r\n");
  // The caret goes at 10, the start of the empty last line, so the typed character lands there.
  SendMessageA(edit, EM_SETSEL, 10, 10);
  SetFocus(edit);
  Ui_PressKey(edit, 'X');  // typed through TranslateMessage
  // Without shift the key 'X' translates to the character x, which the third line then holds.
  EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 1, 0), 5);
  EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 2, 0), 10);
  // Index 3 is past the last line, so -1.
  EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 3, 0), -1);
  // EM_LINELENGTH takes a character offset, not a line number; offset 6 lies inside "two".
  EXPECT_EQ(SendMessageA(edit, EM_LINELENGTH, 6, 0), 3);
  char line[16] = {};
  *reinterpret_cast<WORD*>(line) = sizeof line;
  LRESULT n = SendMessageA(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line));
  EXPECT_EQ(std::string(line, static_cast<size_t>(n)), "two");
  n = SendMessageA(edit, EM_GETLINE, 2, reinterpret_cast<LPARAM>(line));
  EXPECT_EQ(std::string(line, static_cast<size_t>(n)), "x");
}

TEST(CtlEditModelTest, SelectionLandsOnCharacterBoundaries) {
  ctl::EditModel m;
  m.multiline = true;
  m.SetText(std::string("a") + kA + "\r\nb");  // a 82 A0 \r \n b
  // Offsets inside kA snap to its lead byte (2 becomes 1), and offsets inside the \r\n pair snap
  // to its start (4 becomes 3). An end of -1 or past the text means the end, 6. A reversed pair is
  // put in order, so 3,1 becomes 1,3.
  struct Case {
    long long start, end;
    size_t wantStart, wantEnd;
  } cases[] = {
      {0, -1, 0, 6}, {2, 2, 1, 1}, {0, 2, 0, 1}, {4, 6, 3, 6}, {9, 99, 6, 6}, {3, 1, 1, 3},
  };
  for (const Case& c : cases) {
    m.SetSel(c.start, c.end);
    EXPECT_EQ(m.SelStart(), c.wantStart) << c.start << "," << c.end;
    EXPECT_EQ(m.SelEnd(), c.wantEnd) << c.start << "," << c.end;
  }
  // Offset 5 is just after the line break.
  m.SetSel(5, 5);
  EXPECT_TRUE(m.DeleteBack());  // the line break goes as one
  EXPECT_EQ(m.Text(), std::string("a") + kA + "b");
}

}  // namespace
}  // namespace ctltest
