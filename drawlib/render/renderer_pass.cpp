// Rendering: the view and clip of a rendering, the walks of the display list
// in their passes, the image layer, and the whole rendering into a new DIB.
#include <cmath>
#include <cstring>

#include "drawlib/mem_dc.h"
#include "drawlib/render/box_sink.h"
#include "drawlib/render/drawers.h"
#include "drawlib/render/renderer.h"
#include "drawlib/render/renderer_state.h"
#include "toolframe/displaylist/mdb.h"

namespace {

bool PassInitialised() { return MonState().use_count > 0; }

}  // namespace

int MonDraw_BoxHook(const DlNode& node, DlBox* box, void*) {
  MonElement e;
  MonDraw_ElementView(node, &e);
  RenderBox b;
  if (!Render_ElementBox(e.view, MDB_GetMirror(), &b)) return 0;
  *box = DlBox{};
  if (!b.Empty()) *box = DlBox{b.min_x, b.min_y, b.max_x, b.max_y};
  return 1;
}

namespace {

// Whether a pass draws an element of this (signed) kind.
bool InPass(const MonRenderer& r, int kind) {
  if (kind == 16) return r.pass_paint;
  if (kind == 20) return r.pass_image;
  if ((kind >= 1 && kind <= 12) || kind == 17 || kind == 18 || kind == 19) return r.pass_vector;
  return false;
}

// Whether the list holds any element the pass draws: a pass without any
// is not walked (a drawing of lines alone is walked once, not three times).
bool PassHasWork(const MonRenderer& r, const DisplayList& list, bool images_drawn) {
  if (r.pass_paint && list.CountKind(16)) return true;
  if (r.pass_image && images_drawn && list.CountKind(20)) return true;
  if (r.pass_vector)
    for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19})
      if (list.CountKind(kind)) return true;
  return false;
}

// Whether a rendering needs its image layer: a bitmap of the view's size,
// two fills and a blit onto the view. Without an image to show, a layer of
// the background that the blit leaves every pixel under as it was (black
// OR-ed on, white AND-ed on at full depth) changes nothing and is left out.
bool LayerNeeded(const MonRenderer& r, const DisplayList* list) {
  if (r.show_background && r.has_background_image) return true;
  if (r.show_pasted && r.paste_count > 0 && list && list->CountKind(20)) return true;
  const bool unchanged = r.white_screen ? r.background == 0xFFFFFF && r.display_bits >= 24 : r.background == 0;
  return !unchanged;
}

// A new memory DC holding a w x h DIB section of that depth.
bool NewSection(int w, int h, int bits, HDC* dc, HBITMAP* bitmap) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = WORD(bits);
  return Dib_CreateSection(0, &info, dc, bitmap, nullptr) == 0;
}

}  // namespace

const ElementSource& MonDraw_Source() {
  static ListElementSource source([]() -> const DisplayList* { return MDB_List(); }, &MonState().lists);
  return source;
}

void MonDraw_ElementView(const DlNode& node, MonElement* out) {
  const MonRenderer& r = MonState();
  Render_NodeView(node, MDB_List(), &MonDraw_Source(), r.lists.dashes, r.lists.ext, out);
}

int MonDraw_GetDrawnExtents(MonDrawHandle handle, double* min_x, double* min_y, double* max_x,
                            double* max_y) {
  MonRenderer& r = MonState();
  DisplayList* list = MDB_List();
  if (!PassInitialised() || !handle || handle != r.handle || !list) return 0;
  RenderBox all;
  list->ForEach([&](const DlNode& node) {
    DlBox box;
    if (node.kind() > 0 && list->Box(node, &box) && !box.Empty()) {
      all.Add(box.min_x, box.min_y);
      all.Add(box.max_x, box.max_y);
    }
  });
  if (all.Empty()) return 0;
  if (min_x) *min_x = all.min_x;
  if (min_y) *min_y = all.min_y;
  if (max_x) *max_x = all.max_x;
  if (max_y) *max_y = all.max_y;
  return 1;
}

int MonDraw_FillBackground(HDC dc, int w, int h, int32_t colour) {
  if (!PassInitialised() || !dc) return 0;
  if (colour == -1) colour = MonState().background;
  HBRUSH brush = CreateSolidBrush(RGB(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
  RECT all{0, 0, w + 1, h + 1};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  return 1;
}

int MonDraw_SetView(HDC dc, double ox, double oy, double dx, double dy, int w, int h) {
  if (!PassInitialised()) return 0;
  // An empty or endless window has no scale.
  if (!std::isfinite(dx) || !std::isfinite(dy) || !(dx > 0.00001) || !(dy > 0.00001) || w <= 0 ||
      h <= 0 || !std::isfinite(ox) || !std::isfinite(oy))
    return 0;
  MonRenderer& r = MonState();
  r.dc = dc;
  r.ox = ox;
  r.oy = oy;
  r.dx = dx;
  r.dy = dy;
  r.w = w;
  r.h = h;
  r.s = std::min(w / dx, h / dy);
  return 1;
}

int MonDraw_SetClip(int w, int h) {
  if (!PassInitialised()) return 0;
  MonState().clip_w = w;
  MonState().clip_h = h;
  return 1;
}

int MonDraw_SetPass(int paint, int image, int vector) {
  if (!PassInitialised()) return 0;
  MonRenderer& r = MonState();
  r.pass_paint = paint;
  r.pass_image = image;
  r.pass_vector = vector;
  return 1;
}

int MonDraw_Pass(HDC dc) {
  MonRenderer& r = MonState();
  if (!PassInitialised() || !MDB_GetActive() || r.pass_running || !(r.s > 0)) return 0;
  DisplayList* list = MDB_List();
  if (!list) return 0;
  r.pass_running = true;
  // Images go only into an active image layer.
  HDC target = dc;
  if (r.pass_image && !r.pass_paint && !r.pass_vector) target = r.layer_active ? r.layer_dc : 0;
  SetBkMode(dc, TRANSPARENT);
  SetBkColor(dc, RGB(0, 0, 0));
  if (r.pass_image) {
    r.pastes_drawn = 0;
    if (r.layer_active) MonDraw_DrawBackgroundImage();
  }
  {
    MonitorSink sink(target ? target : dc, r.ox, r.oy, r.s, int(r.w), int(r.h));
    sink.SetClip(r.clip_w, r.clip_h);
    sink.SetBackground(r.background, r.invert_equal);
    if (!r.element_colours.empty())
      sink.SetColourTable([&r](int32_t element, int32_t* colour) {
        auto it = r.element_colours.find(element);
        if (it == r.element_colours.end()) return false;
        *colour = it->second;
        return true;
      });
    SinkDetail& d = sink.mutableDetail();
    d.mirror = MDB_GetMirror();
    d.show_text = r.show_text;
    d.text_mode = r.text_mode;
    d.step = r.step;
    // The window grown by two pixels: whatever lies outside draws nothing.
    const double margin = 2 / r.s;
    DlBox window{r.ox - margin, r.oy - margin, r.ox + r.w / r.s + margin, r.oy + r.h / r.s + margin};
    MonElement e;
    const char* stage = r.pass_paint ? "filling" : r.pass_vector ? "drawing" : "images";
    const uint64_t total = list->Count();
    uint64_t walked = 0;
    const bool work = PassHasWork(r, *list, target && r.layer_active);
    if (!work && total) MonDraw_Report(r, stage, total, total);
    if (work) list->ForEach([&](const DlNode& node) {
      MonDraw_Report(r, stage, ++walked, total);
      // The kind first: the node holds it, the box may have to be made.
      int kind = node.kind();
      if (!InPass(r, kind) || !list->Meets(node, window)) return;
      if (kind == 20) {
        if (target && r.layer_active) MonDraw_DrawPaste(node.data(), node.length());
        return;
      }
      MonDraw_ElementView(node, &e);
      Render_Element(e.view, sink);
    });
  }
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  r.pass_running = false;
  return 1;
}

int MonDraw_ImageLayerBegin() {
  MonRenderer& r = MonState();
  if (!PassInitialised() || r.layer_active || !(r.show_background || r.show_pasted) || !r.dc) return 0;
  if (r.display_bits == 0) {
    int w = 0, h = 0, bits = 24;
    if (Disp_GetCaps(&w, &h, &bits) != 0 || bits <= 0) bits = 24;
    r.display_bits = bits;
  }
  if (!NewSection(int(r.w), int(r.h), r.display_bits, &r.layer_dc, &r.layer_bitmap)) return 0;
  r.layer_active = true;
  MonDraw_FillBackground(r.layer_dc, int(r.w), int(r.h), -1);
  return 1;
}

int MonDraw_ImageLayerEnd() {
  MonRenderer& r = MonState();
  if (!PassInitialised() || !r.layer_active) return 0;
  BitBlt(r.dc, 0, 0, int(r.w), int(r.h), r.layer_dc, 0, 0, r.white_screen ? SRCAND : SRCPAINT);
  Dib_DeleteMemDC(r.layer_dc, r.layer_bitmap);
  r.layer_dc = 0;
  r.layer_bitmap = 0;
  r.layer_active = false;
  return 1;
}

int MonDraw_Render(MonDrawHandle handle, double ox, double oy, double dx, double dy, int w, int h,
                   HDC* out_dc, HBITMAP* out_bitmap) {
  MonRenderer& r = MonState();
  if (!PassInitialised() || !handle || handle != r.handle || w <= 0 || h <= 0) return 0;
  if (!std::isfinite(dx) || !std::isfinite(dy) || !(dx > 0.00001) || !(dy > 0.00001)) return 0;
  HDC dc = 0;
  HBITMAP bitmap = 0;
  if (!NewSection(w, h, 24, &dc, &bitmap)) return 0;
  MonDraw_RenderInto(handle, ox, oy, dx, dy, w, h, dc);
  *out_dc = dc;
  *out_bitmap = bitmap;
  return 1;
}

int MonDraw_RenderInto(MonDrawHandle handle, double ox, double oy, double dx, double dy, int w, int h, HDC dc) {
  MonRenderer& r = MonState();
  if (!PassInitialised() || !handle || handle != r.handle || w <= 0 || h <= 0 || !dc) return 0;
  if (!std::isfinite(dx) || !std::isfinite(dy) || !(dx > 0.00001) || !(dy > 0.00001)) return 0;
  const int paint = r.pass_paint, image = r.pass_image, vector = r.pass_vector;
  MonDraw_FillBackground(dc, w, h, -1);
  MonDraw_SetView(dc, ox, oy, dx, dy, w, h);
  MonDraw_SetClip(w, h);
  MonDraw_SetPass(1, 0, 0);
  MonDraw_Pass(dc);
  const DisplayList* list = MDB_List();
  if (LayerNeeded(r, list)) {
    MonDraw_ImageLayerBegin();
    MonDraw_SetPass(0, 1, 0);
    MonDraw_Pass(dc);
    MonDraw_ImageLayerEnd();
  } else if (list && list->Count()) {
    MonDraw_Report(r, "images", list->Count(), list->Count());  // the stage still shows, done at once
  }
  MonDraw_SetPass(0, 0, 1);
  MonDraw_Pass(dc);
  MonDraw_SetPass(paint, image, vector);
  return 1;
}
