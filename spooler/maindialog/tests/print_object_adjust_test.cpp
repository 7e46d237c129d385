// The image adjustment dialog 4300, opened by button 402 of the simple print
// settings dialog 400 (main dialog button 126); both answered through the
// dialog hook by template id.
#include <cstdio>
#include <functional>
#include <map>

#include "spooler/printobj/print_object.h"
#include "maker/resources/resources.h"
#include "platform/user/commctrl.h"
#include "platform/user/input.h"
#include "spooler/dialogs/print_object_adjust.h"
#include "spooler/dialogs/print_object_ctl.h"
#include "spooler/dialogs/print_object_r3.h"
#include "spooler/dialogs/spool_dialogs.h"
#include "spooler/maindialog/tests/print_object_testing.h"
#include "spooler/maindialog/tests/dialog_fixture.h"
#include "toolframe/printsheet/print_condition.h"

using spooltest::Items;

namespace {

using DialogDriver = std::function<void(HWND)>;
std::map<int, DialogDriver>& Drivers() {
  static std::map<int, DialogDriver> drivers;
  return drivers;
}

std::string Text(HWND dialog, int id) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
int Selected(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  const LRESULT item = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  return item < 0 ? -1 : static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, item, 0));
}
bool Select(HWND dialog, int id, int data) {
  const int index = spooltest::IndexOf(dialog, id, data);
  return index >= 0 && Ui_SelectItem(GetDlgItem(dialog, id), index);
}
bool On(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }
int SpinPos(HWND dialog, int id) {
  return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(SendDlgItemMessageA(dialog, id, UDM_GETPOS, 0, 0))));
}
// One step of a spin, as the arrow keys in its edit make it.
void Step(HWND dialog, int edit, bool up) { Ui_PressKey(GetDlgItem(dialog, edit), up ? VK_UP : VK_DOWN); }

class PrintObjectAdjust : public spooltest::PrintObjectDialog {
 protected:
  void SetUp() override {
    PrintObjectDialog::SetUp();
    VekRes_Register();
    Ui_SetDialogHook(
        [](HWND dialog, int id, void*) {
          auto found = Drivers().find(id);
          if (found != Drivers().end() && found->second) found->second(dialog);
        },
        nullptr);
  }
  void TearDown() override {
    Ui_SetDialogHook(nullptr, nullptr);
    Drivers().clear();
    PrintObjectDialog::TearDown();
  }
  // The machine's model, and the user-interface choices its device
  // information offers (4301..4303).
  void UseModel(int model, const char* choices = "2,3,4") {
    PrintObjectDialog::UseModel(model);
    std::ofstream(root_.dir() + "/vek/DEVINFO.INI", std::ios::binary)
        << "[" << kMid << "]\r\nUI=" << choices << "\r\n";
  }
  // Runs dialog 400 on the head: `settings` drives it before it is
  // confirmed (OK), `adjust` drives 4300 when `settings` opens it.
  void Run(DialogDriver settings, DialogDriver adjust) {
    Drivers()[kSimpleSettingsDialog] = [settings](HWND dialog) {
      if (settings) settings(dialog);
      Ui_ClickItem(dialog, IDOK);
    };
    Drivers()[kPrnObjAdjustDialog] = adjust;
    SendMessageA(dialog_, WM_COMMAND, kSpoolSimple, 0);
    Ui_Pump();
  }
  static void OpenAdjust(HWND dialog) { Ui_ClickItem(dialog, kPrnObjAdjust); }
  const VekPrintCondition& Sheet() { return VekQueue_SheetRecord(1, 0)->print; }
  int SheetByte(int offset) { return reinterpret_cast<const uint8_t*>(&Sheet())[offset]; }
};

// A photo (object 4) on the RIP engine: the engine's combo boxes that the
// device information offers, no back layer, no transparency, no edge value.
TEST_F(PrintObjectAdjust, TheEnginesChoicesFollowTheDeviceAndTheObject) {
  UseModel(8551, "2,4");
  Queue("PHOTO.TIF");
  bool shown = false;
  Run(OpenAdjust, [&](HWND dialog) {
    shown = true;
    EXPECT_EQ(Items(dialog, kPrnAdjRipColour), (std::vector<std::string>{"標準", "拡張"}));
    EXPECT_EQ(Items(dialog, kPrnAdjSharpness), (std::vector<std::string>{"なし", "弱", "中", "強"}));
    EXPECT_TRUE(On(dialog, kPrnAdjRipColourLabel));
    EXPECT_TRUE(On(dialog, kPrnAdjSharpnessLabel));
    EXPECT_FALSE(On(dialog, kPrnAdjDither));  // choice 3 not offered
    EXPECT_FALSE(On(dialog, kPrnAdjDitherLabel));
    EXPECT_TRUE(Items(dialog, kPrnAdjDither).empty());
    EXPECT_FALSE(On(dialog, kPrnAdjBackLayer));  // not for images
    EXPECT_FALSE(Shown(dialog, kPrnAdjTransparency));
    EXPECT_FALSE(Shown(dialog, kPrnAdjEdge));
    EXPECT_FALSE(On(dialog, kPrnAdjLevel));
    EXPECT_TRUE(Select(dialog, kPrnAdjRipColour, 2));
    EXPECT_TRUE(Select(dialog, kPrnAdjSharpness, 4));
    Ui_ClickItem(dialog, IDOK);
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(+Sheet().dither_pattern, 2);
  EXPECT_EQ(+Sheet().image_sharpness, 4);
  EXPECT_EQ(+Sheet().dither_mode, 3);  // the photo raster engine default, not offered so untouched
}

// A CAD drawing with the RIP engine in use: back layer, transparency and
// edge value; the caption and the edge value follow the back layer.
TEST_F(PrintObjectAdjust, BackLayerTransparencyAndEdgeValueOfTheEngine) {
  UseModel(8551);
  Queue("PLAN");
  std::vector<std::string> captions;
  std::vector<bool> edge_shown;
  Run(
      [](HWND dialog) {
        Ui_ClickItem(dialog, kPrnObjRaster1);  // 使用する: the engine's defaults (raster figures at the back, 15 %)
        OpenAdjust(dialog);
      },
      [&](HWND dialog) {
        EXPECT_EQ(Selected(dialog, kPrnAdjBackLayer), 1);
        EXPECT_EQ(SpinPos(dialog, kPrnAdjTransparencySpin), 15);
        EXPECT_EQ(Text(dialog, kPrnAdjEdge), "0.0");
        EXPECT_FALSE(On(dialog, kPrnAdjLevel));  // the edge value's byte is no level here
        captions.push_back(Text(dialog, kPrnAdjTransparencyCaption));
        edge_shown.push_back(Shown(dialog, kPrnAdjEdge));
        Select(dialog, kPrnAdjBackLayer, 0);
        captions.push_back(Text(dialog, kPrnAdjTransparencyCaption));
        edge_shown.push_back(Shown(dialog, kPrnAdjEdge));
        Step(dialog, kPrnAdjTransparency, true);
        Select(dialog, kPrnAdjBackLayer, 1);
        EXPECT_EQ(SpinPos(dialog, kPrnAdjTransparencySpin), 16);  // kept across the refill
        Ui_TypeText(GetDlgItem(dialog, kPrnAdjEdge), "12.34");
        Ui_ClickItem(dialog, kPrnAdjTransparency);  // leaving 4315 collects
        EXPECT_EQ(Text(dialog, kPrnAdjEdge), "10.0");  // at most 10.0
        Ui_TypeText(GetDlgItem(dialog, kPrnAdjEdge), "2.46");
        Ui_ClickItem(dialog, IDOK);
      });
  EXPECT_EQ(captions, (std::vector<std::string>{"ラスタ透過率", "ペイント透過率"}));
  EXPECT_EQ(edge_shown, (std::vector<bool>{true, false}));
  EXPECT_EQ(SheetByte(kVekPshBackLayer), 1);
  EXPECT_EQ(+Sheet().see_through_range, 16 * 256 + 128);
  EXPECT_EQ(SheetByte(kVekPshLevelOrEdge), 25);  // 2.46 in tenths, rounded
  EXPECT_EQ(SheetByte(kVekPshRasterKind), 1);
}

// Clear empties, disables and resets what fill shows or hides; fill brings
// back the same.
TEST_F(PrintObjectAdjust, ClearEmptiesEveryControlAndFillShowsThemAgain) {
  UseModel(8551);
  Queue("PHOTO.BMP");  // an image: transparency hidden by fill
  struct Seen {
    std::vector<std::string> colours;
    bool colour_on, label_on, sharpness_on, transparency_shown, edge_shown;
  };
  auto see = [](HWND dialog) {
    return Seen{Items(dialog, kPrnAdjRipColour), On(dialog, kPrnAdjRipColour), On(dialog, kPrnAdjRipColourLabel),
                On(dialog, kPrnAdjSharpness), Shown(dialog, kPrnAdjTransparency), Shown(dialog, kPrnAdjEdge)};
  };
  Seen filled{}, cleared{}, refilled{};
  Run(OpenAdjust, [&](HWND dialog) {
    filled = see(dialog);
    VekPrnObj_AdjustClear(dialog);
    cleared = see(dialog);
    VekPrnObj_AdjustFill(dialog);
    refilled = see(dialog);
    Ui_ClickItem(dialog, IDCANCEL);
  });
  EXPECT_EQ(filled.colours.size(), 2u);
  EXPECT_TRUE(filled.colour_on && filled.label_on && filled.sharpness_on);
  EXPECT_FALSE(filled.transparency_shown);
  EXPECT_TRUE(cleared.colours.empty());
  EXPECT_FALSE(cleared.colour_on || cleared.label_on || cleared.sharpness_on || cleared.edge_shown);
  EXPECT_TRUE(cleared.transparency_shown);
  EXPECT_EQ(refilled.colours, filled.colours);
  EXPECT_EQ(refilled.transparency_shown, filled.transparency_shown);
  EXPECT_TRUE(refilled.colour_on && refilled.sharpness_on);
}

// An edge value that is no number, and a hidden edge value, keep the
// stored one.
TEST_F(PrintObjectAdjust, AnEdgeValueThatIsNoNumberKeepsTheStoredOne) {
  UseModel(8551);
  Queue("PLAN");
  Run(
      [](HWND dialog) {
        Ui_ClickItem(dialog, kPrnObjRaster1);
        OpenAdjust(dialog);
      },
      [](HWND dialog) {
        Ui_TypeText(GetDlgItem(dialog, kPrnAdjEdge), "3.5");
        Ui_ClickItem(dialog, IDOK);
      });
  ASSERT_EQ(SheetByte(kVekPshLevelOrEdge), 35);
  for (const char* typed : {"abc", "", "1.5x"}) {
    Run(OpenAdjust, [typed](HWND dialog) {
      Ui_TypeText(GetDlgItem(dialog, kPrnAdjEdge), typed);
      Ui_ClickItem(dialog, IDOK);
    });
    EXPECT_EQ(SheetByte(kVekPshLevelOrEdge), 35) << "typed \"" << typed << "\"";
  }
  Run(OpenAdjust, [](HWND dialog) {
    Select(dialog, kPrnAdjBackLayer, 0);  // the edge value hides, still carrying 3.5
    Ui_ClickItem(dialog, IDOK);
  });
  EXPECT_EQ(SheetByte(kVekPshBackLayer), 0);
  EXPECT_EQ(SheetByte(kVekPshLevelOrEdge), 35);
}

// Without the engine a CAD drawing on 8551 has only the image level, kept
// in the edge value's byte; the raster plotters keep it in their own field.
// The level moves in even steps and wraps within 2..20.
TEST_F(PrintObjectAdjust, TheImageLevelMovesInEvenSteps) {
  struct Case {
    int model;
    int start;     // typed into the level's edit before the steps
    int ups;       // positive: steps up; negative: steps down
    int expected;  // the level stored
  } cases[] = {{8551, 4, 1, 6}, {8551, 20, 1, 2}, {8501, 2, -1, 20}, {8501, 5, 1, 6}, {8552, 10, -2, 6}};
  Queue("PLAN");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " from " << c.start << " by " << c.ups);
    UseModel(c.model);
    bool only_level = false;
    Run(OpenAdjust, [&](HWND dialog) {
      only_level = On(dialog, kPrnAdjLevel) && On(dialog, kPrnAdjLevelLabel) && !On(dialog, kPrnAdjRipColour) &&
                   !On(dialog, kPrnAdjBackLayer) && !On(dialog, kPrnAdjTransparency);
      Ui_TypeText(GetDlgItem(dialog, kPrnAdjLevel), std::to_string(c.start).c_str());
      for (int i = 0; i < (c.ups < 0 ? -c.ups : c.ups); ++i) Step(dialog, kPrnAdjLevel, c.ups > 0);
      Ui_ClickItem(dialog, IDOK);
    });
    EXPECT_TRUE(only_level);
    VekStdInput input;
    VekPrn_R3InputOfSheet(&Sheet(), &input);
    EXPECT_EQ(VekStdInput_Get(&input, c.model == 8551 ? kStdLevelOrEdge : kStdImageLevel), c.expected);
  }
}

TEST_F(PrintObjectAdjust, AnUnsetLevelAndTransparencyShowTheirDefaults) {
  UseModel(8501);
  Queue("PLAN");
  ASSERT_EQ(SheetByte(kVekPshLevelOrEdge), 0);
  std::string level;
  Run(OpenAdjust, [&](HWND dialog) {
    level = Text(dialog, kPrnAdjLevel);
    Ui_ClickItem(dialog, IDCANCEL);
  });
  EXPECT_EQ(level, "4");

  UseModel(8551);
  Run([](HWND dialog) { Ui_ClickItem(dialog, kPrnObjRaster1); }, nullptr);  // the engine in use
  VekSheetRecord* head = VekQueue_SheetRecord(1, 0);
  head->print.see_through_range = 40 * 256;  // no 128 bit: never set
  int shown = -1;
  Run(OpenAdjust, [&](HWND dialog) {
    shown = SpinPos(dialog, kPrnAdjTransparencySpin);
    Ui_ClickItem(dialog, IDCANCEL);
  });
  EXPECT_EQ(shown, 15);
}

// Cancel leaves the sheet as the settings dialog would have left it
// without the adjustment: every byte.
TEST_F(PrintObjectAdjust, CancelKeepsEveryByte) {
  UseModel(8551);
  Queue("PLAN");
  Run([](HWND dialog) { Ui_ClickItem(dialog, kPrnObjRaster1); }, nullptr);
  const VekSheetRecord confirmed = *VekQueue_SheetRecord(1, 0);
  bool shown = false;
  Run(
      [](HWND dialog) {
        OpenAdjust(dialog);
        // The group went on with the sheet as it was.
        VekStdInput input;
        ASSERT_EQ(VekPrnObj_GetInput(dialog, &input), 1);
        EXPECT_EQ(VekStdInput_Get(&input, kStdBackLayer), 1);
      },
      [&](HWND dialog) {
        shown = true;
        Select(dialog, kPrnAdjRipColour, 2);
        Select(dialog, kPrnAdjDither, 3);
        Select(dialog, kPrnAdjBackLayer, 0);
        Step(dialog, kPrnAdjTransparency, true);
        Ui_ClickItem(dialog, IDCANCEL);
      });
  ASSERT_TRUE(shown);
  EXPECT_EQ(std::memcmp(&confirmed, VekQueue_SheetRecord(1, 0), sizeof confirmed), 0);
}

// The spooler's names of the library's calls: the engine block as the
// library lays it out, and the paper of a document size handed to it.
TEST_F(PrintObjectAdjust, TheEngineBlockAndTheDocumentsPaperPassThrough) {
  for (int raster : {0, 1, 2, 7}) {
    unsigned char raw[kVekEngineBlockSize];
    const int own = VekR3Ctl_Object_GetEngineDefault(1, kMid, raster, raw);
    VekPrnEngineBlock block;
    std::memset(&block, 0xEE, sizeof block);
    EXPECT_EQ(VekPrn_R3EngineDefaults(1, kMid, raster, &block), own);
    EXPECT_EQ(std::memcmp(&block, raw, sizeof raw), 0) << "raster kind " << raster;
  }
  EXPECT_EQ(VekPrn_R3EngineDefaults(1, kMid, 1, nullptr), 0);

  UseModel(8021);
  VekStdInput input;
  ASSERT_EQ(VekPrn_R3GetInput(1, kMid, &input), 1);
  VekStdInput_Set(&input, kStdSeries, 0);  // the paper handed along decides
  struct Case {
    const double* size;
    int number;
    int orientation;
  };
  const double landscape[2] = {420.0, 297.0};
  const double portrait[2] = {210.0, 297.0};
  const double empty[2] = {0.0, 297.0};
  const Case cases[] = {{landscape, 3, 2}, {portrait, 4, 1}, {empty, -1, -1}, {nullptr, -1, -1}};
  for (const Case& c : cases) {
    VekPrintCondition sheet{};
    sheet.machine_id = kMid;
    VekPaper_SetSeries(&sheet.paper, kVekPaperKindB, 1, 5);  // what an empty size leaves
    ASSERT_EQ(VekPrn_R3InputToSheet(&input, c.size, &sheet), 1);
    if (c.number < 0) {
      EXPECT_EQ(+sheet.paper.paper_kind, kVekPaperKindB);
      EXPECT_EQ(+sheet.paper.size.series.number, 5);
    } else {
      EXPECT_EQ(+sheet.paper.paper_kind, kVekPaperKindA);
      EXPECT_EQ(+sheet.paper.size.series.number, c.number);
      EXPECT_EQ(+sheet.paper.size.series.orientation, c.orientation);
    }
  }
}

}  // namespace
