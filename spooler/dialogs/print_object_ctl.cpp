// The print-object control group (print_object_ctl.h). Its state lives in
// a property of the dialog; the group's procedure is a named subclass of the
// dialog (spooler/wndhelp), passing on everything the group does not take.
#include "spooler/dialogs/print_object_ctl.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "drawlib/images/image_type.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/dialogs/print_object_adjust.h"
#include "spooler/dialogs/print_object_items.h"
#include "spooler/dialogs/print_object_lists.h"
#include "spooler/dialogs/print_object_r3.h"
#include "spooler/printers/std_papers.h"
#include "spooler/sheetdefs/sheet_paper.h"
#include "spooler/wndhelp/subclass.h"
#include "toolframe/placement/layout.h"
#include "tools/printerfiles/printer_ppt.h"

namespace {

// The state property holds a heap PrnObjState owned by the dialog until VekPrnObj_Detach deletes
// it. The second name is the one the subclass is pushed under and that VekWnd_CallPrevious and
// VekWnd_PopSubclass look up.
constexpr const char* kStateProp = "__VekDlg_PrnObjCtrl";
constexpr const char* kSubProcProp = "__VekDlg_PrnObjCtrlSubProc";

// input caches the record's standard input. VekPrnObj_GetInput fills it on demand and
// VekPrnObj_Store resets it, so the next read converts the sheet again. smallest_paper holds 262
// until FillPaper sets it from the paper list.
struct PrnObjState {
  int machine_id = 0;
  int sheet_kind = 0;
  std::optional<VekStdInput> input;
  VekSheetRecord* record = nullptr;
  int object_id = 0;
  int smallest_paper = 262;
  // Fill and Collect change controls, which send WM_COMMAND notifications back to the dialog.
  // While busy is set, the subclass passes every message straight on, so the group never re-enters
  // its own handlers.
  bool busy = false;  // an event of the group is being handled
};

PrnObjState* StateOf(HWND dialog) { return reinterpret_cast<PrnObjState*>(GetPropA(dialog, kStateProp)); }

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
void EnableItem(HWND dialog, int id, bool on = true) { PrnObj_Enable(dialog, id, on); }
void AddList(HWND dialog, int id, const PrnObjListItem* items, int count) {
  for (int i = 0; i < count; ++i) PrnObj_AddItem(dialog, id, items[i].text, items[i].data);
}

bool IsModel(int model, std::initializer_list<int> models) {
  for (int each : models)
    if (each == model) return true;
  return false;
}
bool RasterModel(int model) { return IsModel(model, {8501, 8503, 8551, 8552}); }
// A model counts only when VekStdInput_Offset finds a kStdSeries field for it. For any other
// model, Fill leaves every control disabled and Collect stores the input unchanged.
bool TableModel(int model) { return VekStdInput_Offset(model, kStdSeries, nullptr) >= 0; }
// Sheet kinds 1 and 4 are the ones given paper, quality, feed, material and orientation controls.
bool PaperKind(int kind) { return kind == 1 || kind == 4; }

int Get(const VekStdInput& input, VekStdField field) { return VekStdInput_Get(&input, field); }

// The comparison ignores case, so "plan.bmp" matches ".BMP". A name shorter than the extension
// never matches.
bool EndsWith(const char* name, const char* ext) {
  const size_t length = std::strlen(name);
  const size_t ext_length = std::strlen(ext);
  return length >= ext_length && strcasecmp(name + length - ext_length, ext) == 0;
}

// Step 2 of attaching: the kinds the sheet's name tells.
void SetKindsFromName(VekSheetRecord* record) {
  char name[40] = "";
  VekSheet_SheetName(record, name, sizeof name);
  const int kind = VekSheet_Kind(record);
  if (kind == kVekSheetDrawing) {
    record->print.block.tail.source_kind = static_cast<uint16_t>(VekPrnObj_SourceKindOfName(name));
  } else if (kind == kVekSheetDocument) {
    static const char* const kDocuments[] = {".QDF", ".CSF", ".DOC", ".XLS", ".PDF"};
    int document = 0;
    for (int i = 0; i < 5 && document == 0; ++i)
      if (EndsWith(name, kDocuments[i])) document = i + 1;
    if (document == 0) {
      char path[96] = "";
      VekSheet_DrawingPath(record, path, sizeof path);
      if (Img_CheckUsable(path, 1) == 0) document = 6;
    }
    if (document != 0) record->print.block.body.pages.document_sub_kind = static_cast<uint16_t>(document);
  }
}

// Only material codes 1..54 that the device defines are listed. If the stored material is not
// among them, the object's own R3 input is tried when its model is 8551. If that fails too,
// nothing is selected.
void FillMaterials(HWND dialog, const PrnObjState& state, const VekStdInput& input) {
  EnableItem(dialog, kPrnObjLabelMaterial);
  EnableItem(dialog, kPrnObjMaterial);
  for (int code = 1; code <= 54; ++code) {
    if (!VekDevDef_HasMaterial(&state.record->device, code)) continue;
    char name[kVekPrnMaterialNameSize];
    VekPrn_PaperMaterialName(code, name);
    PrnObj_AddItem(dialog, kPrnObjMaterial, name, code);
  }
  if (PrnObj_SelectData(dialog, kPrnObjMaterial, Get(input, kStdMaterial))) return;
  VekStdInput own;
  if (VekPrn_R3GetInput(state.object_id, state.machine_id, &own) && VekStdInput_Model(&own) == 8551)
    PrnObj_SelectData(dialog, kPrnObjMaterial, Get(own, kStdMaterial));
}

// Fit-to-document and its arrow are enabled for every drawing sheet, even one whose kind gets no
// paper list. The paper list depends on the feed. Each item's data is series*65536+number; for
// example, series 2 and number 4 give 131076, which Collect splits back with >>16 and &0xFFFF.
void FillPaper(HWND dialog, PrnObjState& state, int model, const VekStdInput& input) {
  if (state.sheet_kind == kVekSheetDrawing) {
    EnableItem(dialog, kPrnObjFitDocument);
    EnableItem(dialog, kPrnObjLabelArrow);
  }
  if (!PaperKind(state.sheet_kind)) return;
  EnableItem(dialog, kPrnObjLabelPaper);
  EnableItem(dialog, kPrnObjPaper);
  PrnObjList list = PrnObj_PaperList(model, Get(input, kStdFeed));
  AddList(dialog, kPrnObjPaper, list.items, list.count);
  state.smallest_paper = list.smallest;
  PrnObj_SelectData(dialog, kPrnObjPaper, Get(input, kStdSeries) * 65536 + Get(input, kStdNumber));
}

}  // namespace

// The extensions do not overlap, so at most one entry matches. EMF and WMF share kind 104, and a
// null or unknown name gives 0.
int VekPrnObj_SourceKindOfName(const char* name) {
  struct Ext {
    const char* ext;
    int kind;
  };
  static const Ext kExts[] = {{".BMP", 101}, {".TIF", 102}, {".JPG", 103}, {".EMF", 104}, {".WMF", 104},
                              {".TUF", 1},   {".DXF", 2},   {".DWG", 3}};
  int kind = 0;
  for (const Ext& each : kExts)
    if (name && EndsWith(name, each.ext)) kind = each.kind;
  return kind;
}

// Returns 0, leaving *out untouched, when the group is not attached or out is null. Otherwise the
// sheet's input is converted once and served from the cache until the next Store.
int VekPrnObj_GetInput(HWND dialog, VekStdInput* out) {
  PrnObjState* state = StateOf(dialog);
  if (!state || !out) return 0;
  if (!state->input) {
    VekStdInput input;
    VekPrn_R3InputOfSheet(&state->record->print, &input);
    state->input = input;
  }
  *out = *state->input;
  return 1;
}

int VekPrnObj_ObjectId(HWND dialog) {
  PrnObjState* state = StateOf(dialog);
  return state ? state->object_id : 0;
}

// Walks every id from kPrnObjObject to kPrnObjLabelArrow and skips ids that have no control.
// Combos are emptied, other controls are unchecked, and all are disabled. The raster captions are
// restored because Fill rewrites them for a model 8551 sheet whose object is 1.
void VekPrnObj_Clear(HWND dialog) {
  for (int id = kPrnObjObject; id <= kPrnObjLabelArrow; ++id) {
    HWND item = Item(dialog, id);
    if (!item) continue;
    if (id == kPrnObjObject || (id >= kPrnObjMaterial && id <= kPrnObjPaper) || id == kPrnObjScale)
      SendMessageA(item, CB_RESETCONTENT, 0, 0);
    else
      PrnObj_Check(dialog, id, false);
    EnableWindow(item, FALSE);
  }
  if (Item(dialog, kPrnObjLabelRaster)) SetDlgItemTextA(dialog, kPrnObjLabelRaster, "RIP画像調整");
  if (Item(dialog, kPrnObjRaster1)) SetDlgItemTextA(dialog, kPrnObjRaster1, "地図ﾗｽﾀ");
  if (Item(dialog, kPrnObjRaster2)) SetDlgItemTextA(dialog, kPrnObjRaster2, "写真ﾗｽﾀ");
  if (HWND adjust = Item(dialog, kPrnObjAdjust)) ShowWindow(adjust, SW_SHOW);
}

// Clear runs first, so every control starts disabled and only the sections whose model, sheet kind
// and object conditions hold enable theirs. A model without a table returns right after Clear.
// Radios are checked even while disabled, so a later Collect reads stored values back unchanged.
void VekPrnObj_Fill(HWND dialog) {
  PrnObjState* state = StateOf(dialog);
  if (!state) return;
  VekPrnObj_Clear(dialog);
  VekStdInput input;
  VekPrnObj_GetInput(dialog, &input);
  const int model = VekStdInput_Model(&input);
  if (!TableModel(model)) return;
  const int kind = state->sheet_kind;
  const int object = state->object_id;
  EnableItem(dialog, kPrnObjObjectLabel);
  EnableItem(dialog, kPrnObjObject);
  PrnObjList objects = PrnObj_ObjectList();
  AddList(dialog, kPrnObjObject, objects.items, objects.count);
  PrnObj_SelectData(dialog, kPrnObjObject, object);
  if (Item(dialog, kPrnObjObjectName)) SetDlgItemTextA(dialog, kPrnObjObjectName, PrnObj_ObjectName(object));

  if (model == 8551 && PaperKind(kind)) {
    if (object == 1) {
      SetDlgItemTextA(dialog, kPrnObjLabelRaster, "RIPエンジン");
      SetDlgItemTextA(dialog, kPrnObjRaster1, "使用する");
      SetDlgItemTextA(dialog, kPrnObjRaster2, "使用しない");
      // The engine is used or not: any other raster kind counts as not.
      if (Get(input, kStdRasterKind) != 1) {
        VekStdInput_Set(&input, kStdRasterKind, 0);
        state->input = input;
      }
    }
    if (object == 1 || object == 2 || object == 4)
      for (int id : {kPrnObjLabelRaster, kPrnObjRaster1, kPrnObjRaster2, kPrnObjAdjust}) EnableItem(dialog, id);
  }
  if (IsModel(model, {8501, 8503, 8552}) && (object == 1 || object == 2)) EnableItem(dialog, kPrnObjAdjust);
  const int raster = Get(input, kStdRasterKind);
  // Raster kind 0 or 2 checks the second radio and any other value checks the first. Collect maps
  // the second radio back to 0 for model 8551 with object 1 and to 2 otherwise.
  PrnObj_Check(dialog, raster == 0 || raster == 2 ? kPrnObjRaster2 : kPrnObjRaster1, true);

  if (model == 8551 && PaperKind(kind) && (object == 1 || object == 2 || object == 4) && raster != 0)
    FillMaterials(dialog, *state, input);

  if (RasterModel(model) && PaperKind(kind)) {
    for (int id : {kPrnObjLabelQuality, kPrnObjQualityHigh, kPrnObjQualityStandard, kPrnObjQualityFast})
      EnableItem(dialog, id);
    const int quality = Get(input, kStdQuality);
    // Quality 1 checks fast, 3 checks high, and any other value checks standard. Collect maps
    // these back to 1, 3 and 2.
    PrnObj_Check(dialog, quality == 1 ? kPrnObjQualityFast : quality == 3 ? kPrnObjQualityHigh : kPrnObjQualityStandard,
          true);
  }

  // The colour radios are enabled only while raster kind is 0; any other kind just shows colour.
  // Models outside this list show mono, and Collect then stores colour 2 from that radio.
  if (IsModel(model, {8026, 8501, 8503, 8551, 8552})) {
    if (raster == 0) {
      for (int id : {kPrnObjLabelColour, kPrnObjColour, kPrnObjMono}) EnableItem(dialog, id);
      PrnObj_Check(dialog, Get(input, kStdColour) == 2 ? kPrnObjMono : kPrnObjColour, true);
    } else {
      PrnObj_Check(dialog, kPrnObjColour, true);
    }
  } else {
    PrnObj_Check(dialog, kPrnObjMono, true);
  }

  if (RasterModel(model) && PaperKind(kind)) {
    EnableItem(dialog, kPrnObjLabelFeed);
    EnableItem(dialog, kPrnObjFeed);
    PrnObjList feeds = PrnObj_FeedList();
    AddList(dialog, kPrnObjFeed, feeds.items, feeds.count);
    PrnObj_SelectData(dialog, kPrnObjFeed, Get(input, kStdFeed));
  }

  FillPaper(dialog, *state, model, input);

  // The radios always carry the stored orientation, so a collect keeps it.
  const int series = Get(input, kStdSeries);
  // Series 1 and 99 leave the orientation radios disabled, though they still show the stored
  // orientation.
  if (PaperKind(kind) && series != 1 && series != 99) {
    EnableItem(dialog, kPrnObjPortrait);
    EnableItem(dialog, kPrnObjLandscape);
  }
  PrnObj_Check(dialog, Get(input, kStdOrientation) == 1 ? kPrnObjPortrait : kPrnObjLandscape, true);

  if (kind == kVekSheetDrawing) {
    EnableItem(dialog, kPrnObjLabelScale);
    EnableItem(dialog, kPrnObjScale);
    PrnObjList scales = PrnObj_ScaleList(model);
    AddList(dialog, kPrnObjScale, scales.items, scales.count);
    const int scale = Get(input, kStdScale);
    // The scale item data is 10000+scale; for example, scale 50 gives 10050. A scale of -3 with
    // fit-frame 1 selects kPrnObjScaleFitFrame, which Collect decodes by clearing bit 0x10000
    // before subtracting 10000.
    PrnObj_SelectData(dialog, kPrnObjScale,
               scale == -3 && Get(input, kStdFitFrame) == 1 ? kPrnObjScaleFitFrame : 10000 + scale);
  }
}

// Reads the enabled controls into a fresh copy of the input and always ends in Store, even for a
// model without a table, whose input then passes through to the sheet unchanged.
void VekPrnObj_Collect(HWND dialog) {
  PrnObjState* state = StateOf(dialog);
  if (!state) return;
  VekStdInput input;
  VekPrnObj_GetInput(dialog, &input);
  const int model = VekStdInput_Model(&input);
  if (TableModel(model)) {
    const bool engine_pair = model == 8551 && state->object_id == 1;
    int raster = 0;
    if (PrnObj_Checked(dialog, kPrnObjRaster1)) raster = 1;
    else if (PrnObj_Checked(dialog, kPrnObjRaster2)) raster = engine_pair ? 0 : 2;
    int quality = PrnObj_Checked(dialog, kPrnObjQualityStandard) ? 2 : PrnObj_Checked(dialog, kPrnObjQualityFast) ? 1 : 3;
    int colour = PrnObj_Checked(dialog, kPrnObjMono) ? 2 : 1;
    int orientation = PrnObj_Checked(dialog, kPrnObjPortrait) ? 1 : 2;
    if (PrnObj_Enabled(dialog, kPrnObjFeed)) {
      const int feed = PrnObj_SelectedData(dialog, kPrnObjFeed, Get(input, kStdFeed));
      VekStdInput_Set(&input, kStdFeed, feed);
    }
    // Feed 2 forces landscape whatever the radios show. The feed is read before this test.
    if (Get(input, kStdFeed) == 2) orientation = 2;
    if (PrnObj_Enabled(dialog, kPrnObjMaterial))
      VekStdInput_Set(&input, kStdMaterial, PrnObj_SelectedData(dialog, kPrnObjMaterial, Get(input, kStdMaterial)));
    if (PrnObj_Enabled(dialog, kPrnObjPaper)) {
      // The default of -1 means no selection, which leaves the series and number as stored.
      const int paper = PrnObj_SelectedData(dialog, kPrnObjPaper, -1);
      if (paper >= 0) {
        VekStdInput_Set(&input, kStdSeries, paper >> 16);
        VekStdInput_Set(&input, kStdNumber, paper & 0xFFFF);
      }
    }
    if (PrnObj_Enabled(dialog, kPrnObjScale)) {
      const int data = PrnObj_SelectedData(dialog, kPrnObjScale, -1);
      if (data >= 0) {
        // 10000 + scale, and 65536 for the frame flag.
        const int value = (data & ~0x10000) - 10000;
        VekStdInput_Set(&input, kStdScale, value);
        // A scale of 0 leaves fit-frame as stored. For example, data 75533 (0x10000 + 9997) gives
        // scale -3 and fit-frame 1.
        if (value != 0) VekStdInput_Set(&input, kStdFitFrame, (data & 0x10000) ? 1 : 0);
      }
    }
    // This must run before the raster kind is set below, because it compares the newly read kind
    // with the stored one. A change replaces all six engine fields with R3's defaults for the
    // object, machine and new kind.
    if (model == 8551 && raster != Get(input, kStdRasterKind)) {
      // A new raster kind starts from the engine's own values for it.
      VekPrnEngineBlock block{};
      VekPrn_R3EngineDefaults(state->object_id, state->machine_id, raster, &block);
      VekStdInput_Set(&input, kStdRipColour, block.rip_colour);
      VekStdInput_Set(&input, kStdRipDither, block.dither);
      VekStdInput_Set(&input, kStdRipSharpness, block.sharpness);
      VekStdInput_Set(&input, kStdBackLayer, block.back_layer);
      VekStdInput_Set(&input, kStdTransparency, block.transparency);
      VekStdInput_Set(&input, kStdLevelOrEdge, block.level_or_edge);
    }
    // While the engine is used, colour is forced to 1 whatever the colour radios show.
    if (engine_pair && raster == 1) colour = 1;
    VekStdInput_Set(&input, kStdRasterKind, raster);
    VekStdInput_Set(&input, kStdQuality, quality);
    VekStdInput_Set(&input, kStdColour, colour);
    VekStdInput_Set(&input, kStdOrientation, orientation);
  }
  VekPrnObj_Store(dialog, &input);
}

// Does nothing without a state or input. The input is converted with the drawing's width and
// height, the printer's paper is applied, and only then is the sheet laid out, so the layout sees
// the final paper. Resetting the cache makes the next GetInput reconvert the sheet.
void VekPrnObj_Store(HWND dialog, const VekStdInput* input) {
  PrnObjState* state = StateOf(dialog);
  if (!state || !input) return;
  VekSheetRecord* record = state->record;
  const double document[2] = {record->drawing_width, record->drawing_height};
  VekPrn_R3InputToSheet(input, document, &record->print);
  // A printer-driver machine's free-size sheet takes the paper its printer
  // offers before it is laid out on it.
  VekPrn_SheetPaperFromPrinter(record);
  VekPrn_Layout(&record->print);
  state->input.reset();
}

namespace {

// 416: the standard paper that holds the document, at least the model's
// smallest.
void FitToDocument(HWND dialog, PrnObjState* state) {
  int code = 0;
  int landscape = 0;
  VekPrn_StdPaperFit(static_cast<int>(std::lround(state->record->drawing_width)),
                     static_cast<int>(std::lround(state->record->drawing_height)), &code, &landscape);
  // Paper codes: 0x1nn A, 0x2nn B. Interleaved from the largest (B0, A0,
  // B1, A1 ...), a larger rank is a smaller paper.
  auto rank = [](int paper) { return (paper & 0xFF) * 2 + ((paper >> 8) == 1 ? 1 : 0); };
  if (rank(code) > rank(state->smallest_paper)) code = state->smallest_paper;
  const int series = (code >> 8) == 1 ? kVekPaperKindA : kVekPaperKindB;
  PrnObj_SelectData(dialog, kPrnObjPaper, series * 65536 + (code & 0xFF));
  PrnObj_Check(dialog, kPrnObjPortrait, landscape == 0);
  PrnObj_Check(dialog, kPrnObjLandscape, landscape != 0);
  PrnObj_SelectData(dialog, kPrnObjScale, 9999);
  VekPrnObj_Collect(dialog);
  VekPrnObj_Fill(dialog);
}

// Returns true only for the notification codes it acts on; the subclass then returns 0 and the
// dialog's own procedure never sees the command. An object change loads R3's input for the new
// object and stores it over the sheet's settings. object_id is set first so that Fill builds the
// controls for the new object, and Collect then writes back values such as a coerced raster kind.
bool HandleCommand(HWND dialog, PrnObjState* state, int id, int code) {
  switch (id) {
    case kPrnObjObject:
      if (code != CBN_SELCHANGE) return false;
      {
        const int object = PrnObj_SelectedData(dialog, kPrnObjObject, state->object_id);
        VekStdInput input;
        VekPrn_R3GetInput(object, state->machine_id, &input);
        state->object_id = object;
        VekPrnObj_Store(dialog, &input);
        VekPrnObj_Fill(dialog);
        VekPrnObj_Collect(dialog);
      }
      return true;
    case kPrnObjQualityHigh:
    case kPrnObjQualityStandard:
    case kPrnObjQualityFast:
    case kPrnObjColour:
    case kPrnObjMono:
    case kPrnObjPortrait:
    case kPrnObjLandscape:
      if (code != BN_CLICKED) return false;
      VekPrnObj_Collect(dialog);
      return true;
    case kPrnObjMaterial:
    case kPrnObjScale:
      if (code != CBN_SELCHANGE) return false;
      VekPrnObj_Collect(dialog);
      return true;
    case kPrnObjFeed:
    case kPrnObjPaper:
      if (code != CBN_SELCHANGE) return false;
      // Feed and paper also refill, because the paper list depends on the feed and enabling the
      // orientation radios depends on the series.
      VekPrnObj_Collect(dialog);
      VekPrnObj_Fill(dialog);
      return true;
    case kPrnObjRaster1:
    case kPrnObjRaster2:
      if (code != BN_CLICKED) return false;
      // A raster change also refills, because the material list, colour radios and engine defaults
      // all depend on the raster kind.
      VekPrnObj_Collect(dialog);
      VekPrnObj_Fill(dialog);
      return true;
    case kPrnObjFitDocument:
      if (code != BN_CLICKED) return false;
      FitToDocument(dialog, state);
      return true;
    case kPrnObjAdjust:
      if (code != BN_CLICKED) return false;
      // The adjustment dialog works on its own copy from VekPrnObj_GetInput and calls
      // VekPrnObj_Store only on OK.
      VekPrnObj_Adjust(dialog);
      return true;
    default:
      return false;
  }
}

}  // namespace

// Without a state, or while busy, everything goes to the previous procedure. The object name and
// object combo are drawn in blue on white, and the returned stock brush does not need freeing.
LRESULT VekPrnObj_SubProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  PrnObjState* state = StateOf(dialog);
  if (state && !state->busy) {
    if (msg == WM_COMMAND) {
      state->busy = true;
      const bool taken = HandleCommand(dialog, state, LOWORD(wp), HIWORD(wp));
      state->busy = false;
      if (taken) return 0;
    } else if ((msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLOREDIT) &&
               (static_cast<HWND>(lp) == Item(dialog, kPrnObjObjectName) ||
                static_cast<HWND>(lp) == Item(dialog, kPrnObjObject))) {
      HDC dc = static_cast<HDC>(wp);
      SetTextColor(dc, RGB(0, 0, 255));
      SetBkColor(dc, RGB(255, 255, 255));
      return static_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
  }
  // The previous procedure runs before the detach, so it still handles WM_NCDESTROY with the state
  // in place. The state is freed only after that.
  const LRESULT answer = VekWnd_CallPrevious(kSubProcProp, dialog, msg, wp, lp);
  // A dialog destroyed while attached: its state and the subclass go with it.
  if (msg == WM_NCDESTROY) VekPrnObj_Detach(dialog);
  return answer;
}

void VekPrnObj_Detach(HWND dialog) {
  // Unlinked wherever it stands, so subclasses made after the group's keep
  // working. When one above takes no part in the chain, the procedure stays
  // and, without a state, only passes messages on.
  VekWnd_PopSubclass(dialog, kSubProcProp);
  delete reinterpret_cast<PrnObjState*>(RemovePropA(dialog, kStateProp));
}

// Any earlier attachment is removed first, so attaching again replaces the state. A null record
// leaves the dialog detached and returns 1. A failed subclass returns 0 with nothing attached.
// Attaching ends with Fill and then Collect, so the record is rewritten through Store at once.
int VekPrnObj_Attach(HWND dialog, VekSheetRecord* record) {
  VekPrnObj_Detach(dialog);
  if (!record) return 1;
  if (!IsWindow(dialog)) return 0;
  // -9535: the name is taken, which only a procedure of the group left in
  // the chain by an earlier detach does; it serves again.
  const int subclassed = VekWnd_PushSubclass(dialog, VekPrnObj_SubProc, kSubProcProp);
  if (subclassed != 0 && subclassed != -9535) return 0;
  auto state = std::make_unique<PrnObjState>();
  state->record = record;
  state->machine_id = record->print.machine_id;
  state->sheet_kind = VekSheet_Kind(record);
  // The kinds are written into the record before VekPrn_R3ObjectOfSheet reads it.
  SetKindsFromName(record);
  state->object_id = VekPrn_R3ObjectOfSheet(&record->print, record);
  // Ownership passes to the property here, and VekPrnObj_Detach deletes it.
  SetPropA(dialog, kStateProp, reinterpret_cast<uintptr_t>(state.release()));
  VekPrnObj_Fill(dialog);
  VekPrnObj_Collect(dialog);
  return 1;
}
