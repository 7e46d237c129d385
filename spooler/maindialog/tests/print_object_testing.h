// Helpers of the print-object dialog tests: combo box items and the
// machine model of a scratch root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/maindialog/tests/dialog_fixture.h"

namespace spooltest {

// The texts of the combo box's items.
inline std::vector<std::string> Items(HWND dialog, int id) {
  std::vector<std::string> items;
  HWND combo = GetDlgItem(dialog, id);
  for (int i = 0; i < SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i) {
    char text[64] = "";
    SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

// The index of the item whose data is `data`, or -1.
inline int IndexOf(HWND dialog, int id, int data) {
  HWND combo = GetDlgItem(dialog, id);
  for (int i = 0; i < SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i)
    if (SendMessageA(combo, CB_GETITEMDATA, i, 0) == data) return i;
  return -1;
}

// The spooler dialog of the fixture with a machine model for machine 101
// and a waiting drawing job to adjust.
class PrintObjectDialog : public SpoolDialog {
 protected:
  // Pairs the machine with `model` in DMY_PEN.BIN, the file the
  // print-object library takes a machine's model from.
  void UseModel(int model) {
    std::filesystem::create_directories(root_.dir() + "/sheets");
    const int32_t pair[2] = {kMid, model};
    std::ofstream(root_.dir() + "/sheets/DMY_PEN.BIN", std::ios::binary)
        .write(reinterpret_cast<const char*>(pair), sizeof pair);
  }
  // A waiting drawing job of a document 100 x 100 mm (its name decides the
  // object); its first record.
  VekSheetRecord* Queue(const char* name) {
    SetMode(2);
    PostJob(name);
    Ui_Pump();
    VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
    first->drawing_width = 100.0;
    first->drawing_height = 100.0;
    return first;
  }
};

}  // namespace spooltest
