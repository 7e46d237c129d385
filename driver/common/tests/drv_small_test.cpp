/*
 * Checks that VekDrv_ErrorBox formats its text and hands it to a replaceable message box
 * responder, and that MemStream_Write appends only while the buffer has room.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/common/drv_error_box.h"
#include "driver/common/mem_stream.h"

namespace {

// Filled by Answer so the test can read what the box was given.
std::string g_text, g_caption;
UINT g_type = 0;

int Answer(HWND, const char* text, const char* caption, UINT type) {
  g_text = text;
  g_caption = caption;
  g_type = type;
  return IDOK;
}

TEST(DrvErrorBox, FormattedTextToTheResponder) {
  Ui_SetMsgBoxResponder(Answer);
  EXPECT_EQ(VekDrv_ErrorBox(0, "ファイル[%s]を開けません %d", "C:\\A.PMP", 5), IDOK);
  // Cleared after each use so no other test gets this responder.
  Ui_SetMsgBoxResponder(nullptr);
  EXPECT_EQ(g_text, "ファイル[C:\\A.PMP]を開けません 5");
  EXPECT_EQ(g_caption, "VEK DriverError");
  EXPECT_EQ(g_type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
  // A long text is cut to the box's 1024 bytes, never past its buffer.
  Ui_SetMsgBoxResponder(Answer);
  VekDrv_ErrorBox(0, "%s", std::string(5000, 'x').c_str());
  Ui_SetMsgBoxResponder(nullptr);
  EXPECT_EQ(g_text.size(), 1024u);
}

TEST(MemStream, AppendsWhileThereIsRoom) {
  uint8_t buffer[8] = {};
  MemStream s{buffer, sizeof buffer, 0, kMemStreamWrite};
  EXPECT_EQ(MemStream_Write(&s, "abcde", 5), 0);
  // Position 5 plus 4 bytes would pass the 8-byte buffer, so the call fails and the position stays
  // put.
  EXPECT_EQ(MemStream_Write(&s, "fghi", 4), -9345);  // would pass the end: nothing written
  EXPECT_EQ(s.position, 5u);
  EXPECT_EQ(MemStream_Write(&s, "fgh", 3), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "abcdefgh");
  EXPECT_EQ(MemStream_Write(nullptr, "a", 1), -9343);
  MemStream read_only{buffer, sizeof buffer, 0, 1};
  EXPECT_EQ(MemStream_Write(&read_only, "a", 1), -9348);
  // A position past the size fails with the same code as a null stream.
  MemStream broken{buffer, 4, 9, kMemStreamWrite};  // position past the size
  EXPECT_EQ(MemStream_Write(&broken, "a", 1), -9343);
}

}  // namespace
