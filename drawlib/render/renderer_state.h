// The renderer's process-wide state, shared by its life (renderer.cpp), load,
// passes and images; kept by renderer_state.cpp, below them all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawlib/images/converted_images.h"
#include "drawlib/render/element_load.h"
#include "drawlib/render/monitor_sink.h"
#include "drawlib/render/node_view.h"
#include "drawlib/render/prim_sink.h"
#include "drawlib/render/record_fields.h"
#include "drawlib/render/render_progress.h"
#include "drawlib/symbols.h"
#include "maker/drawdb/dbcb.h"
#include "toolframe/displaylist/display_list.h"

struct MonRenderer {
  int use_count = 0;
  int init_failure = 0;
  bool open = false;
  bool loaded = false;
  void* handle = nullptr;
  DBCB hold{};
  bool hold_taken = false;
  int load_result = -1;

  int show_text = 1;
  int white_behind = 1;
  int show_background = 0;
  int show_pasted = 0;
  int white_screen = 0;
  int invert_equal = 1;
  int32_t background = 0;  // red in the low byte
  int32_t saved_background = -1;
  int read_only = 0;
  int mirror = 0;
  int text_mode = 2;
  int step = 0;
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;

  bool has_background_image = false;
  std::string background_name;
  int32_t background_x = 0, background_y = 0;
  uint8_t background_rgb[3] = {0, 0, 0};
  int paste_count = 0;
  int pastes_drawn = 0;
  std::string path;  // the open drawing

  // View of the current rendering.
  HDC dc = 0;
  double ox = 0, oy = 0, dx = 0, dy = 0, w = 0, h = 0, s = 0;
  int clip_w = 0, clip_h = 0;
  int pass_paint = 1, pass_image = 1, pass_vector = 1;
  bool pass_running = false;

  // Image layer.
  HDC layer_dc = 0;
  HBITMAP layer_bitmap = 0;
  HGDIOBJ layer_old = 0;
  bool layer_active = false;
  int display_bits = 0;

  SymbTable symbols;
  SymbTable line_symbols;

  // Per-load lists by record position.
  RenderLoadLists lists;

  std::unordered_map<int32_t, int32_t> element_colours;
  MonDrawProgress progress;
  // Images converted for this drawing, deleted when it closes.
  ConvertedImages converted;
};

MonRenderer& MonState();

// Reports `done` of `total` to the progress hook every 4096 elements and at
// the end (done == total).
constexpr uint64_t kMonProgressStep = 4096;
inline void MonDraw_Report(const MonRenderer& r, const char* stage, uint64_t done, uint64_t total) {
  if (r.progress && (done % kMonProgressStep == 0 || done == total)) r.progress(stage, done, total);
}

// The element view of a display-list node with its attributes and the
// per-load values.
using MonElement = NodeElement;
void MonDraw_ElementView(const DlNode& node, MonElement* out);
// The box maker the display list calls (installed once with the list).
int MonDraw_BoxHook(const DlNode& node, DlBox* box, void* context);
// The source of groups, members and holes for filled areas.
const ElementSource& MonDraw_Source();

// The load of a drawing into the renderer's state (0 loaded, 1 failed, 2
// already loaded) and its undoing.
int VekMonOpen(MonRenderer& r, const char* path, int32_t hold_tag, int mirror);
int VekMonClose(MonRenderer& r);
// Draws a pasted image (kind 20 record) or the background image into the
// image layer.
void MonDraw_DrawPaste(const uint8_t* record, int length);
void MonDraw_DrawBackgroundImage();
