// What the operator does to a dialog in these tests: type into a field,
// click a control, read a field.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace manualtest {

inline void Type(HWND dialog, int id, const char* text) {
  ASSERT_TRUE(Ui_TypeText(GetDlgItem(dialog, id), text));
  Ui_Pump();
}
inline void Click(HWND dialog, int id) {
  ASSERT_TRUE(Ui_ClickItem(dialog, id));
  Ui_Pump();
}
inline std::string Field(HWND dialog, int id) {
  char text[128] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
// Start and end of the line dialog, field by field.
inline void TypeLine(HWND dialog, const char* x1, const char* y1, const char* x2, const char* y2) {
  Type(dialog, 16106, x1);
  Type(dialog, 16107, y1);
  Type(dialog, 16108, x2);
  Type(dialog, 16109, y2);
}

}  // namespace manualtest
