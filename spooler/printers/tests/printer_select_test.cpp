// The printer selection dialog (template 4100) over a sheet's ".PPT", the
// machine's default property file and the write of a property file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drawlib/printer_settings.h"
#include "platform/kernel/process.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/printers/printer_select.h"
#include "spooler/printers/tests/printers_root.h"
#include "toolframe/mem_blocks.h"
#include "tools/printerfiles/printer_ppt.h"

namespace {

// What the test does in the dialog: pick an entry by its text (empty: leave
// the selection), then OK or Cancel; the entries it saw.
struct Script {
  // The entry text to select. When it is empty, the dialog's own selection stays.
  std::string pick;
  bool ok = true;
  int templateId = 0;
  std::vector<std::string> entries;
  // The value -2 shows that Drive never ran. LB_GETCURSEL itself gives -1 when nothing is
  // selected.
  int selected = -2;
  bool propertiesEnabled = false;
};

// The dialog hook records the template and what list 4101 and button 4102 show. It then selects
// the entry named by pick and closes the dialog with OK or Cancel.
void Drive(HWND dlg, int templateId, void* context) {
  auto* s = static_cast<Script*>(context);
  s->templateId = templateId;
  HWND list = GetDlgItem(dlg, 4101);
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    s->entries.push_back(text);
  }
  s->selected = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  s->propertiesEnabled = IsWindowEnabled(GetDlgItem(dlg, 4102));
  for (int i = 0; i < count && !s->pick.empty(); ++i)
    if (s->entries[i] == s->pick) {
      SendMessageA(list, LB_SETCURSEL, i, 0);
      // The selection change is sent as a user's click would send it, so the dialog reacts to the
      // new entry before OK arrives.
      SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(4101, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
  SendMessageA(dlg, WM_COMMAND, s->ok ? IDOK : IDCANCEL, 0);
}

class PrinterSelect : public PrintersRoot {
 protected:
  void SetUp() override {
    PrintersRoot::SetUp();
    // The record is zeroed before the sheet's drawing path, machine 101 and A3 portrait paper are
    // set on it.
    std::memset(&record_, 0, sizeof record_);
    VekSheet_SetDrawingPath(&record_, "C:\\sheets\\D1.001");
    record_.print.machine_id = 101;
    VekPaper_SetSeries(&record_.print.paper, 2, 1, 3);  // A3 portrait
    // Drive C is mapped to the suite root, so C:\sheets\D1.PPT is this file.
    ppt_ = root_ + "/sheets/D1.PPT";
  }
  void TearDown() override {
    Ui_SetDialogHook(nullptr, nullptr);
    PrintersRoot::TearDown();
  }
  int Run(Script* script, int flags = 0, int mid = 0, int kind = 0) {
    // The hook stays installed only for this one call, so later dialogs are not driven by a
    // finished Script.
    Ui_SetDialogHook(Drive, script);
    const int rc = VekPrn_SelectPrinterPpt(0, 0, flags, "C:\\sheets\\D1.PPT", mid, kind, &record_);
    Ui_SetDialogHook(nullptr, nullptr);
    return rc;
  }
  // A ".PPT" of the printer's default settings.
  void WritePpt(const char* printer, const char* as = nullptr) {
    DEVMODEA* dm = nullptr;
    // The printer's default DEVMODE is optionally given another name and saved as the PPT, then
    // freed with Mem_Free.
    ASSERT_EQ(Prn_GetDevMode(printer, &dm), 0);
    if (as) Prn_DevModeSetName(dm, as);
    ASSERT_EQ(VekPrn_SaveDevMode("C:\\sheets\\D1.PPT", dm), 1);
    Mem_Free(dm);
  }
  DEVMODEA ReadPpt() {
    DEVMODEA dm{};
    std::string bytes = Read(ppt_);
    // A PPT holds exactly one DEVMODEA. The copy is bounded so that a short or long file cannot
    // overrun dm.
    EXPECT_EQ(bytes.size(), sizeof dm);
    std::memcpy(&dm, bytes.data(), std::min(bytes.size(), sizeof dm));
    return dm;
  }
  VekSheetRecord record_;
  std::string ppt_;
};

TEST_F(PrinterSelect, ListsThePrintersButTheConvertersWithTheDefaultFirst) {
  Script script;
  script.ok = false;
  // Offering the default puts the "follow the destination's default" entry first and selects it,
  // with Properties disabled. QUZ @ EMF is not listed.
  EXPECT_EQ(Run(&script, kVekPrnSelectOfferDefault, 101, 1), 0);
  EXPECT_EQ(script.templateId, 4100);
  EXPECT_EQ(script.entries,
            (std::vector<std::string>{"投入先のデフォルトに従う", "VEK PDF", "Office Laser", "Queue Twelve"}));
  EXPECT_EQ(script.selected, 0);
  EXPECT_FALSE(script.propertiesEnabled);
  EXPECT_FALSE(Exists(ppt_));
}

TEST_F(PrinterSelect, ThePptsPrinterIsSelectedAndCancelWritesItBackUnchanged) {
  WritePpt("Office Laser");
  const std::string before = Read(ppt_);
  Script script;
  script.ok = false;
  EXPECT_EQ(Run(&script), 0);
  // Without the default entry, index 1 is Office Laser, the printer named in the PPT.
  EXPECT_EQ(script.selected, 1);
  EXPECT_TRUE(script.propertiesEnabled);
  EXPECT_EQ(Read(ppt_), before);
}

TEST_F(PrinterSelect, TheDefaultEntryOrAPrinterGoneDeletesThePpt) {
  WritePpt("Office Laser");
  Script fallback;
  fallback.pick = "投入先のデフォルトに従う";
  EXPECT_EQ(Run(&fallback, kVekPrnSelectOfferDefault), 0);
  EXPECT_FALSE(Exists(ppt_));

  // The renamed PPT names a printer that is not installed, so nothing is selected (-1), and both
  // Cancel and OK delete the file.
  WritePpt("VEK PDF", "Gone Printer");
  Script cancel;
  cancel.ok = false;
  EXPECT_EQ(Run(&cancel), 0);
  EXPECT_EQ(cancel.selected, -1);
  EXPECT_FALSE(Exists(ppt_));

  WritePpt("VEK PDF", "Gone Printer");
  Script ok;
  EXPECT_EQ(Run(&ok), 0);
  EXPECT_FALSE(Exists(ppt_));
}

TEST_F(PrinterSelect, OkPresetsThePrintersA3AndMonochromeFromTheSheet) {
  record_.print.colour_mode = 2;
  Script script;
  script.pick = "VEK PDF";
  EXPECT_EQ(Run(&script, kVekPrnSelectOfferDefault, 101, 1), 0);
  DEVMODEA dm = ReadPpt();
  // The sheet's A3 gives paper size 8 and the A3 media text; portrait gives orientation 1;
  // colour_mode 2 gives dmColor 1.
  EXPECT_EQ(+dm.dmPaperSize, 8);
  EXPECT_EQ(std::string(dm.vkMedia), "iso_a3_297x420mm");
  EXPECT_EQ(+dm.dmOrientation, 1);
  EXPECT_TRUE(+dm.dmFields & DM_PAPERSIZE);
  EXPECT_EQ(+dm.dmColor, 1);
  EXPECT_EQ(Prn_DevModeName(dm), "VEK PDF");
  // Offered as the machine's default, the choice became its default file too.
  EXPECT_EQ(Read(root_ + "/cabinet/2/Pr101.000"), Read(ppt_));
  EXPECT_EQ(+record_.print.colour_mode, 2);
}

TEST_F(PrinterSelect, AFreeSizeSheetKeepsThePrintersPaper) {
  VekPaper_SetCustom(&record_.print.paper, 500, 500);
  Script script;
  script.pick = "Office Laser";
  EXPECT_EQ(Run(&script), 0);
  DEVMODEA dm = ReadPpt();
  // A custom 500 by 500 size names no printer paper, so the printer's own default A4 (9) stays.
  EXPECT_EQ(+dm.dmPaperSize, 9);  // its default A4
}

TEST_F(PrinterSelect, AFailedWriteKeepsTheOldFile) {
  WritePpt("Office Laser");
  const std::string before = Read(ppt_);
  DEVMODEA* dm = nullptr;
  ASSERT_EQ(Prn_GetDevMode("VEK PDF", &dm), 0);
  // The temporary name taken by a folder: the write cannot start.
  const std::string blocker = ppt_ + "." + std::to_string(GetCurrentProcessId()) + "~";
  std::filesystem::create_directory(blocker);
  EXPECT_EQ(VekPrn_SaveDevMode("C:\\sheets\\D1.PPT", dm), 0);
  EXPECT_EQ(Read(ppt_), before);
  std::filesystem::remove(blocker);
  EXPECT_EQ(VekPrn_SaveDevMode("C:\\sheets\\D1.PPT", dm), 1);
  EXPECT_EQ(Prn_DevModeName(ReadPpt()), "VEK PDF");
  // A successful save leaves no temporary file behind.
  EXPECT_FALSE(Exists(blocker));
  // Sizes that are no DEVMODE of this system are not written.
  dm->dmDriverExtra = 60000;
  EXPECT_EQ(VekPrn_SaveDevMode("C:\\sheets\\D1.PPT", dm), 0);
  dm->dmSize = 0;
  dm->dmDriverExtra = 0;
  EXPECT_EQ(VekPrn_SaveDevMode("C:\\sheets\\D1.PPT", dm), 0);
  EXPECT_EQ(VekPrn_SaveDevMode("C:\\sheets\\D1.PPT", nullptr), 0);
  Mem_Free(dm);
}

TEST_F(PrinterSelect, TheDefaultFileIsCopiedElseTheDefaultPrintersSettings) {
  // With no Pr101.000, the default printer's settings are written.
  EXPECT_EQ(VekPrn_DefaultPpt(101, 1, "C:\\sheets\\D1.PPT"), 1);
  EXPECT_EQ(Prn_DevModeName(ReadPpt()), "VEK PDF");  // the default printer
  WritePpt("Office Laser");
  // Once Pr101.000 exists, it is copied as it stands.
  std::filesystem::rename(ppt_, root_ + "/cabinet/2/Pr101.000");
  EXPECT_EQ(VekPrn_DefaultPpt(101, 1, "C:\\sheets\\D1.PPT"), 1);
  EXPECT_EQ(Prn_DevModeName(ReadPpt()), "Office Laser");
}

}  // namespace
