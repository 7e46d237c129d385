// The image adjustment dialog (print_object_adjust.h). Which fields it
// offers depends on the machine's model, the group's object and the raster
// kind: the raster plotters only have an image level; the RIP engine (8551)
// has its colour processing, dither, sharpness, back layer, transparency and
// edge value, except for a CAD drawing printed without the engine, which has
// only the image level (kept where the edge value would be).
#include "spooler/dialogs/print_object_adjust.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "maker/devinfo/devinfo.h"
#include "spooler/printobj/std_input.h"
#include "maker/resources/resources.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/commctrl.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/dialogs/print_object_ctl.h"
#include "spooler/dialogs/print_object_items.h"
#include "tools/controls/spin.h"

namespace {

struct AdjustRun {
  HWND group = 0;  // the dialog the control group is attached to
  VekStdInput input{};
  int machine_id = 0;
  int model = 0;
  int object_id = 0;
  HWND level_spin = 0;
  HWND transparency_spin = 0;
  char edge_shown[16] = "";  // the edge value as filled, to see whether it was edited
  bool filling = false;
};

AdjustRun* RunOf(HWND dialog) { return reinterpret_cast<AdjustRun*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

int Get(const AdjustRun& run, VekStdField field) { return VekStdInput_Get(&run.input, field); }

// The RIP engine off for a CAD drawing: the byte of the edge value then
// holds the image level, and nothing else is adjusted.
bool EngineOff(const AdjustRun& run) {
  const int raster = Get(run, kStdRasterKind);
  return run.model == 8551 && run.object_id == 1 && (raster == 0 || raster == 2);
}

// Where the image level is kept; kStdFieldCount when it is not offered.
VekStdField LevelField(const AdjustRun& run) {
  if (run.model == 8501 || run.model == 8503 || run.model == 8552) return kStdImageLevel;
  if (EngineOff(run)) return kStdLevelOrEdge;
  return kStdFieldCount;
}

bool EngineFields(const AdjustRun& run) { return run.model == 8551 && !EngineOff(run); }

struct ComboField {
  int id;
  int label;
  VekStdField field;
  int interface_choice;  // the machine's user-interface choice that offers it; 0 always
  const char* texts[4];
  int first;  // data of the first text
};

constexpr ComboField kCombos[] = {
    {kPrnAdjRipColour, kPrnAdjRipColourLabel, kStdRipColour, 2, {"標準", "拡張"}, 1},
    {kPrnAdjDither, kPrnAdjDitherLabel, kStdRipDither, 3, {"標準", "ディザ(3x3)", "乱数"}, 1},
    {kPrnAdjSharpness, kPrnAdjSharpnessLabel, kStdRipSharpness, 4, {"なし", "弱", "中", "強"}, 1},
    {kPrnAdjBackLayer, kPrnAdjBackLayerLabel, kStdBackLayer, 0, {"ペイント図形を最背面", "ラスタ図形を最背面"}, 0},
};

bool Offered(const AdjustRun& run, const ComboField& combo) {
  if (combo.id == kPrnAdjBackLayer) return run.object_id != 4;
  return DevInf_UseIF_QueryBeUserInterface(run.machine_id, combo.interface_choice) != 0;
}

// A transparency value carries 128 once set: position x 256 + 128.
int TransparencyPosition(int stored) { return (stored & 128) ? stored >> 8 : 15; }

void ShowEdge(HWND dialog, AdjustRun& run) {
  std::snprintf(run.edge_shown, sizeof run.edge_shown, "%.1f", Get(run, kStdLevelOrEdge) / 10.0);
  PrnObj_SetText(dialog, kPrnAdjEdge, run.edge_shown);
}

// The edge value typed into 4315: 0.0..10.0 in tenths. A text that is no
// number keeps the stored value.
void CollectEdge(HWND dialog, AdjustRun& run) {
  char text[32] = "";
  if (!GetDlgItem(dialog, kPrnAdjEdge)) return;
  GetDlgItemTextA(dialog, kPrnAdjEdge, text, sizeof text);
  if (std::strcmp(text, run.edge_shown) != 0) {
    char* end = nullptr;
    double value = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end != text && end && *end == '\0' && std::isfinite(value)) {
      value = value < 0.0 ? 0.0 : value > 10.0 ? 10.0 : value;
      VekStdInput_Set(&run.input, kStdLevelOrEdge, static_cast<int>(std::lround(value * 10.0)));
    }
  }
  ShowEdge(dialog, run);
}

void SetTransparencyCaption(HWND dialog, const AdjustRun& run) {
  PrnObj_SetText(dialog, kPrnAdjTransparencyCaption,
                 Get(run, kStdBackLayer) == 1 ? "ラスタ透過率" : "ペイント透過率");
}

// The level spin moves by two: a step that would end on an odd (or
// negative) position goes on to the next even one.
void EvenLevelStep(NMUPDOWN* step) {
  const int next = step->iPos + step->iDelta;
  if (next < 0 || next % 2 != 0) step->iDelta *= 2;
}

bool IsEdit(HWND dialog, HWND control) {
  return control && (control == GetDlgItem(dialog, kPrnAdjTransparency) || control == GetDlgItem(dialog, kPrnAdjLevel));
}

}  // namespace

void VekPrnObj_AdjustClear(HWND dialog) {
  AdjustRun* run = RunOf(dialog);
  for (const ComboField& combo : kCombos) {
    PrnObj_ResetList(dialog, combo.id);
    PrnObj_Enable(dialog, combo.id, false);
    PrnObj_Enable(dialog, combo.label, false);
  }
  for (int id : {kPrnAdjTransparency, kPrnAdjLevel, kPrnAdjTransparencyCaption, kPrnAdjLevelLabel, kPrnAdjEdgeLabel,
                 kPrnAdjEdge, kPrnAdjEdgeRange, kPrnAdjTransparencySpin, kPrnAdjLevelSpin})
    PrnObj_Enable(dialog, id, false);
  for (int id : {kPrnAdjTransparency, kPrnAdjTransparencyCaption, kPrnAdjTransparencySpin})
    PrnObj_Show(dialog, id, true);
  for (int id : {kPrnAdjEdgeLabel, kPrnAdjEdge, kPrnAdjEdgeRange}) PrnObj_Show(dialog, id, false);
  PrnObj_SetText(dialog, kPrnAdjEdge, "");
  if (run) run->edge_shown[0] = '\0';
}

void VekPrnObj_AdjustFill(HWND dialog) {
  AdjustRun* run = RunOf(dialog);
  if (!run) return;
  run->filling = true;
  VekPrnObj_AdjustClear(dialog);
  const VekStdField level = LevelField(*run);
  if (level != kStdFieldCount) {
    for (int id : {kPrnAdjLevelLabel, kPrnAdjLevel, kPrnAdjLevelSpin}) PrnObj_Enable(dialog, id);
    const int stored = Get(*run, level);
    Ctl_SpinSetPos(run->level_spin, stored < 1 ? 4 : stored);
  }
  if (EngineFields(*run)) {
    for (const ComboField& combo : kCombos) {
      if (!Offered(*run, combo)) continue;
      PrnObj_Enable(dialog, combo.label);
      PrnObj_Enable(dialog, combo.id);
      for (int i = 0; i < 4 && combo.texts[i]; ++i) PrnObj_AddItem(dialog, combo.id, combo.texts[i], combo.first + i);
      PrnObj_SelectData(dialog, combo.id, Get(*run, combo.field));
    }
    const bool image = run->object_id == 4;
    for (int id : {kPrnAdjTransparency, kPrnAdjTransparencyCaption, kPrnAdjTransparencySpin}) {
      PrnObj_Show(dialog, id, !image);
      PrnObj_Enable(dialog, id, !image);
    }
    SetTransparencyCaption(dialog, *run);
    Ctl_SpinSetPos(run->transparency_spin, TransparencyPosition(Get(*run, kStdTransparency)));
    // The edge value is filled even while hidden, so that a collect keeps it.
    ShowEdge(dialog, *run);
    const bool edge = !image && Get(*run, kStdBackLayer) == 1;
    for (int id : {kPrnAdjEdgeLabel, kPrnAdjEdge, kPrnAdjEdgeRange}) {
      PrnObj_Show(dialog, id, edge);
      PrnObj_Enable(dialog, id, edge);
    }
  }
  run->filling = false;
}

void VekPrnObj_AdjustCollect(HWND dialog) {
  AdjustRun* run = RunOf(dialog);
  if (!run) return;
  const VekStdField level = LevelField(*run);
  if (level != kStdFieldCount && PrnObj_Enabled(dialog, kPrnAdjLevel))
    VekStdInput_Set(&run->input, level, Ctl_SpinGetPos(run->level_spin));
  if (!EngineFields(*run)) return;
  for (const ComboField& combo : kCombos) {
    if (!PrnObj_Enabled(dialog, combo.id)) continue;
    VekStdInput_Set(&run->input, combo.field, PrnObj_SelectedData(dialog, combo.id, Get(*run, combo.field)));
  }
  if (PrnObj_Enabled(dialog, kPrnAdjTransparency))
    VekStdInput_Set(&run->input, kStdTransparency, Ctl_SpinGetPos(run->transparency_spin) * 256 + 128);
  CollectEdge(dialog, *run);
}

INT_PTR VekPrnObj_AdjustProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  AdjustRun* run = RunOf(dialog);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lp);
      run = reinterpret_cast<AdjustRun*>(lp);
      if (!run) {
        EndDialog(dialog, -1);
        return TRUE;
      }
      run->level_spin = Ctl_SpinCreate(0, GetDlgItem(dialog, kPrnAdjLevel), kPrnAdjLevelSpin);
      Ctl_SpinSetRange(run->level_spin, 2, 20);
      run->transparency_spin = Ctl_SpinCreate(0, GetDlgItem(dialog, kPrnAdjTransparency), kPrnAdjTransparencySpin);
      Ctl_SpinSetRange(run->transparency_spin, 0, 100);
      VekPrnObj_AdjustFill(dialog);
      return TRUE;
    case WM_COMMAND:
      if (!run || run->filling) return FALSE;
      switch (LOWORD(wp)) {
        case kPrnAdjBackLayer:
          // The transparency caption and the edge value follow the back layer.
          if (HIWORD(wp) != CBN_SELCHANGE) return FALSE;
          VekPrnObj_AdjustCollect(dialog);
          VekPrnObj_AdjustFill(dialog);
          return TRUE;
        case kPrnAdjEdge:
          if (HIWORD(wp) != EN_KILLFOCUS) return FALSE;
          VekPrnObj_AdjustCollect(dialog);
          return TRUE;
        case IDOK:
          VekPrnObj_AdjustCollect(dialog);
          VekPrnObj_Store(run->group, &run->input);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          // Nothing was stored while the dialog ran: the sheet stays as it was.
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lp);
      if (!header || header->code != UDN_DELTAPOS || header->idFrom != static_cast<UINT_PTR>(kPrnAdjLevelSpin))
        return FALSE;
      EvenLevelStep(reinterpret_cast<NMUPDOWN*>(header));
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
      return TRUE;
    }
    case WM_CTLCOLOREDIT:
      if (!IsEdit(dialog, static_cast<HWND>(lp))) return FALSE;
      SetBkColor(static_cast<HDC>(wp), RGB(255, 255, 255));
      return static_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_DESTROY:
      if (run) {
        if (run->level_spin) DestroyWindow(run->level_spin);
        if (run->transparency_spin) DestroyWindow(run->transparency_spin);
        run->level_spin = run->transparency_spin = 0;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR VekPrnObj_Adjust(HWND group_dialog) {
  AdjustRun run;
  if (!VekPrnObj_GetInput(group_dialog, &run.input)) return -1;
  run.group = group_dialog;
  run.machine_id = VekStdInput_MachineId(&run.input);
  run.model = VekStdInput_Model(&run.input);
  run.object_id = VekPrnObj_ObjectId(group_dialog);
  // The library holds the template; it is loaded for the dialog only.
  HMODULE resources = LoadLibraryA(kVekResModuleName);
  if (!resources) return -1;
  const INT_PTR rc = DialogBoxParamA(resources, MAKEINTRESOURCEA(kPrnObjAdjustDialog), group_dialog,
                                     VekPrnObj_AdjustProc, reinterpret_cast<LPARAM>(&run));
  FreeLibrary(resources);
  return rc < 0 ? -1 : rc;
}
