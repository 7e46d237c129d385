// The renderer's life: initialisation, drawings opened and closed, display
// switches and the element colour table.
#include "drawlib/render/renderer.h"

#include <cmath>
#include <cstring>

#include "drawlib/drawing_file_check.h"
#include "drawlib/paint.h"
#include "drawlib/render/drawers.h"
#include "drawlib/render/renderer_state.h"
#include "drawlib/str_font.h"
#include "maker/settings/settings.h"
#include "platform/kernel/memory.h"
#include "toolframe/displaylist/mdb.h"
#include "toolframe/mem_blocks.h"

namespace {

constexpr int32_t kPaperWhite = 0xFFFFFF;

// The renderer counts its Init calls; zero means it was never started or has been fully ended.
bool Initialised() { return MonState().use_count > 0; }

// Only the handle of the one open drawing is accepted, and only while its memory block is still
// valid; any other pointer makes every handle call return 0.
bool ValidHandle(MonDrawHandle handle) {
  MonRenderer& r = MonState();
  return Initialised() && handle && handle == r.handle && Mem_IsValidBlock(handle);
}

// These are the display defaults set by the first MonDraw_Init: texts shown, white behind images,
// no background or pasted images, a black background with none saved, and all three passes on.
void ResetSwitches(MonRenderer& r) {
  r.show_text = 1;
  r.white_behind = 1;
  r.show_background = 0;
  r.show_pasted = 0;
  r.white_screen = 0;
  r.invert_equal = 1;
  r.background = 0;
  r.saved_background = -1;
  r.pass_paint = r.pass_image = r.pass_vector = 1;
}

}  // namespace

// A nested Init only counts up. A failed first Init leaves the count at 0, undoes what it had
// loaded, and records in init_failure which load failed.
int MonDraw_Init() {
  MonRenderer& r = MonState();
  if (r.use_count > 0) {
    ++r.use_count;
    return 1;
  }
  r.init_failure = 0;
  ResetSwitches(r);
  char folder[MAX_PATH] = "";
  VekIni_GetFontDir(folder);
  // Fonts load first, so a font failure has nothing else to undo.
  if (!StrFont_LoadAll(folder)) {
    r.init_failure = kMonDrawNoStrokeFonts;
    return 0;
  }
  char symbols[MAX_PATH] = "";
  VekIni_GetSymbolDir(symbols);
  Symb_Open(&r.symbols, (std::string(symbols) + "\\SYMBSEAT").c_str());
  Symb_Open(&r.line_symbols, (std::string(symbols) + "\\LSYMSEAT").c_str());
  MDB_Init();
  if (!PPattern_Load()) {
    r.init_failure = kMonDrawNoPatterns;
    MDB_Free();
    Symb_Close(&r.symbols);
    Symb_Close(&r.line_symbols);
    StrFont_Close();
    return 0;
  }
  // The drawers receive the symbol tables only after every load has succeeded.
  Render_SetSymbolTables(&r.symbols, &r.line_symbols);
  if (MDB_List()) MDB_List()->SetBoxHook(MonDraw_BoxHook, nullptr);
  r.use_count = 1;
  return 1;
}

int MonDraw_InitFailure() { return MonState().init_failure; }

void MonDraw_SetProgress(MonDrawProgress progress) { MonState().progress = std::move(progress); }

// Each End matches one successful Init, and 0 is returned when the renderer is not started. Only
// the last End closes an open drawing and frees the loads; it clears the drawers' symbol tables
// before closing those tables.
int MonDraw_End() {
  MonRenderer& r = MonState();
  if (r.use_count <= 0) return 0;
  if (--r.use_count > 0) return 1;
  if (r.open) MonDraw_Close(r.handle);
  MDB_Free();
  StrFont_Close();
  Render_SetSymbolTables(nullptr, nullptr);
  Symb_Close(&r.symbols);
  Symb_Close(&r.line_symbols);
  PPattern_Free();
  r.element_colours.clear();
  return 1;
}

// Only one drawing can be open at a time, so an open while another is open returns null. The
// handle is a zeroed 1024-byte block that ValidHandle compares against, while the drawing's state
// lives in MonState. The drawing counts as open whatever VekMonOpen returned; that result is kept
// for MonDraw_LoadResult.
MonDrawHandle MonDraw_Open(const char* path, int32_t hold_tag, int mirror, int read_only_allowed) {
  MonRenderer& r = MonState();
  if (!Initialised() || r.open || !path) return nullptr;
  if (!VekDb_IsDrawingFile(path, read_only_allowed ? 0 : 1)) return nullptr;
  void* handle = GlobalAlloc(GPTR, 1024);
  if (!handle) return nullptr;
  r.read_only = read_only_allowed ? 1 : 0;
  r.load_result = VekMonOpen(r, path, hold_tag, mirror);
  r.open = true;
  r.handle = handle;
  return handle;
}

// Clearing r.handle makes every later call with the old handle fail.
int MonDraw_Close(MonDrawHandle handle) {
  MonRenderer& r = MonState();
  if (!ValidHandle(handle)) return 0;
  VekMonClose(r);
  r.open = false;
  r.handle = nullptr;
  GlobalFree(handle);
  return 1;
}

int MonDraw_LoadResult() { return MonState().load_result; }
int MonDraw_HoldTaken() { return MonState().hold_taken ? 1 : 0; }

int MonDraw_GetFrame(MonDrawHandle handle, double* min_x, double* min_y, double* max_x,
                     double* max_y) {
  if (!ValidHandle(handle)) return 0;
  const MonRenderer& r = MonState();
  if (min_x) *min_x = r.min_x;
  if (min_y) *min_y = r.min_y;
  if (max_x) *max_x = r.max_x;
  if (max_y) *max_y = r.max_y;
  return 1;
}

// Width and height are the frame's maximum minus its minimum.
int MonDraw_GetSize(MonDrawHandle handle, double* width, double* height) {
  if (!ValidHandle(handle)) return 0;
  const MonRenderer& r = MonState();
  if (width) *width = r.max_x - r.min_x;
  if (height) *height = r.max_y - r.min_y;
  return 1;
}

// Red goes in the low byte and each value is masked to 8 bits: (255,128,0) gives 0x0080FF.
int MonDraw_SetBkColor(MonDrawHandle handle, int red, int green, int blue) {
  if (!ValidHandle(handle)) return 0;
  MonState().background = (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
  return 1;
}

int32_t MonDraw_GetBkColor() { return MonState().background; }

int MonDraw_SetDisplay(MonDrawHandle handle, int show_text, int white_behind_images,
                       int show_background, int show_pasted) {
  if (!ValidHandle(handle)) return 0;
  MonRenderer& r = MonState();
  r.show_text = show_text;
  r.white_behind = white_behind_images;
  r.show_background = show_background;
  r.show_pasted = show_pasted;
  return 1;
}

// Turning white screen on saves the current background once and draws on white; a saved_background
// of -1 means nothing is saved. Repeating the call does not overwrite the saved colour, and
// turning white screen off restores it.
int MonDraw_SetBackground(MonDrawHandle handle, int white_screen, int invert_equal) {
  if (!ValidHandle(handle)) return 0;
  MonRenderer& r = MonState();
  if (white_screen) {
    if (r.saved_background == -1) r.saved_background = r.background;
    r.background = kPaperWhite;
  } else if (r.saved_background != -1) {
    r.background = r.saved_background;
    r.saved_background = -1;
  }
  r.white_screen = white_screen ? 1 : 0;
  r.invert_equal = invert_equal;
  return 1;
}

// This needs an active memory database, not an open handle; a later colour for the same element
// replaces the earlier one.
int MonDraw_SetElementColor(int32_t element, int red, int green, int blue) {
  MonRenderer& r = MonState();
  if (!Initialised() || !MDB_GetActive()) return 0;
  if (r.element_colours.empty()) r.element_colours.reserve(512);
  r.element_colours[element] = (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
  return 1;
}

// Returns 0 when the element has no colour of its own; otherwise the stored colour is unpacked
// with red in the low byte.
int MonDraw_GetPenColor(int32_t element, int* red, int* green, int* blue) {
  const MonRenderer& r = MonState();
  if (!Initialised()) return 0;
  auto it = r.element_colours.find(element);
  if (it == r.element_colours.end()) return 0;
  if (red) *red = it->second & 0xFF;
  if (green) *green = (it->second >> 8) & 0xFF;
  if (blue) *blue = (it->second >> 16) & 0xFF;
  return 1;
}

// values receives the width ratio and then the two unused values; number receives the italic flag.
int MonDraw_FindSymbAttr(int32_t position, double values[3], int32_t* number) {
  const MonRenderer& r = MonState();
  auto it = r.lists.ext.find(position);
  if (it == r.lists.ext.end()) return 0;
  if (values) {
    values[0] = it->second.width_ratio;
    values[1] = it->second.unused1;
    values[2] = it->second.unused2;
  }
  if (number) *number = it->second.italic;
  return 1;
}

// All ten values are copied, whatever the count is.
int MonDraw_FindLineAttr(int32_t position, int16_t* count, float values[10]) {
  const MonRenderer& r = MonState();
  auto it = r.lists.dashes.find(position);
  if (it == r.lists.dashes.end()) return 0;
  if (count) *count = it->second.count;
  if (values) std::memcpy(values, it->second.values, sizeof it->second.values);
  return 1;
}

int MonDraw_FindHoleSeg(int32_t position, int hole, int segment, uint8_t out[50]) {
  return MonState().lists.HoleSegment(position, hole, segment, out) ? 1 : 0;
}
