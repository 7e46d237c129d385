// The load is the memory drawing database's (driver/common); the pass
// filters by layer, pen order and pen-print mode and draws through the
// driver's sink and text writer.
#include "driver/plot/drv_pass.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "drawlib/paint.h"
#include "drawlib/render/drawers.h"
#include "driver/common/drv_pens.h"
#include "driver/common/mem_db.h"
#include "driver/plot/drv_images.h"
#include "driver/plot/drv_machine.h"
#include "driver/plot/drv_text.h"
#include "driver/plot/drv_trace.h"
#include "driver/plot/plot_sink.h"
#include "maker/idlist/idl_terms.h"
#include "tools/machines/machine_ids.h"

namespace {

int AbsKind(int kind) { return kind < 0 ? -kind : kind; }

// Faces and pasted images are ranked by their layer alone: an image has no
// pen, and a layer the sheet switches off leaves its images off too.
bool RankedByLayer(int kind) { return kind == 16 || kind == 20; }

// The order index of an element by the print sheet's pen terms, -1 when it
// is not printed.
int Rank(const VekPrintCondition* sheet, int kind, int layer, int pen) {
  const void* terms = &sheet->block;
  int rank;
  if (RankedByLayer(kind)) {
    if (Paint_IgnorePenGroup()) {
      rank = Idl_RankTermsLayNo2(terms, layer);
      if (rank == -1 || !Idl_RankTermsLayCheck2(terms, rank)) return -1;
    } else {
      rank = Idl_RankTermsLayNo(terms, layer);
      if (rank == -1 || !Idl_RankTermsLayCheck(terms, rank)) return -1;
    }
  } else {
    if (sheet->pen_select_mode == 2 && sheet->pen_select_values[3] == 2) pen = 1;
    rank = Idl_RankTermsLayPenNo(terms, layer, pen);
    if (rank == -1 || !Idl_RankTermsLayPenCheck(terms, rank)) return -1;
  }
  return VekPrn_PenIsOutput(sheet, rank) ? rank : -1;
}

// The rank of the last kind class, layer and pen asked for: elements come
// sorted by pen group, so most ask what the one before them asked.
struct RankMemo {
  bool valid = false;
  bool face = false;
  int layer = 0, pen = 0, rank = -1;
  int Get(const VekPrintCondition* sheet, int kind, int layer_no, int pen_no) {
    const bool is_face = RankedByLayer(kind);
    if (!valid || face != is_face || layer != layer_no || pen != pen_no) {
      rank = Rank(sheet, kind, layer_no, pen_no);
      valid = true;
      face = is_face;
      layer = layer_no;
      pen = pen_no;
    }
    return rank;
  }
};

SinkDetail DetailOf(const VekDrvJob* job) {
  SinkDetail detail;
  // Pixel thresholds of the drawers are measured at the device's
  // resolution on the paper, brought back into drawing units.
  const double ppm = VekDrv_DeviceResolution(&job->sheet);
  double scale = std::fabs(job->sheet.x_scale);
  if (scale < 1e-9) scale = 1;
  const double unit = ppm > 0 ? 1000.0 / ppm / scale : 0.1 / scale;
  detail.pixel = unit;
  detail.mark_circle_below = 3.5 * unit;
  detail.arrow_line_only_at = 3 * unit;
  detail.lsym_band_below = 3 * unit;
  // Texts always print: a frame instead of a text is a screen economy.
  detail.text_frame_at = 0;
  // Splines and clothoids are cut in steps of one drawing unit.
  detail.spline_piece = 5 * unit;
  detail.clothoid_step = 1.0;
  detail.mirror = 0;
  detail.show_text = 1;
  detail.truetype = 1;
  // Text layout mode 1 for a drawing with the head-info flag, else 2.
  detail.text_mode = DraftRast_MemDBHeadInfo() ? 1 : 2;
  detail.step = DraftRast_MemDBStep();
  return detail;
}

int LoadStep(void* user) {
  auto* job = static_cast<VekDrvJob*>(user);
  VekDrvJob_ProgressStep(job);
  return VekDrvJob_StopPoll(job);
}

}  // namespace

int VekDrv_LoadDrawing(VekDrvJob* job, const char* drawing) {
  MemDbLoad load;
  load.terms = &job->sheet.block;
  load.machine_id = job->sheet.machine_id;
  load.step = LoadStep;
  load.user = job;
  // An unusable pen override file is traced there; the passes run
  // without overrides.
  return DraftRast_MemDBInit(drawing, &job->sheet, load) == kMemDbNotLoaded ? 1 : 0;
}

void VekDrv_UnloadDrawing() { DraftRast_MemDBClose(); }

namespace {

// What the walk of a pass needs for its elements: the emitter, its sink and
// text writer, and the memos and views reused from element to element. The
// pass's own thread has one writing into the job's script; each helper
// thread one writing into a script held in memory.
struct PassWalker {
  VekDrvJob* job;
  int pass;
  PlotPass plot_pass;
  DraftRast emitter;
  PlotSink sink;
  // Null for a helper thread: texts are left to the pass's own thread.
  std::unique_ptr<DraftText> text;
  RankMemo ranks;
  std::vector<uint8_t> copy;
  // One view for the whole pass: each element's view is made afresh in it,
  // and clearing its two attributes per element cost more than drawing a
  // line.
  MemDbElement element;

  PassWalker(VekDrvJob* j, int p, PlotPass plot, const DraftRastSetup& setup, bool texts)
      : job(j), pass(p), plot_pass(plot), emitter(Emitter(setup)), sink(&emitter, plot, DetailOf(j)) {
    if (!texts) return;
    text = std::make_unique<DraftText>(&emitter, j, &sink);
    DraftText* t = text.get();
    sink.SetGlyphFallback([t](const TrueTypeRun& run) { DraftRast_GlyphFallback(t, run); });
  }
  static DraftRast Emitter(const DraftRastSetup& setup) {
    DraftRast r;
    DraftRast_Init(&r, setup);
    return r;
  }
};

// Whether a helper thread may draw an element of this kind: the plain
// geometric kinds, whose drawing touches nothing but the walker's own
// emitter. Texts keep the text writer's face and style from one text to
// the next, and arrows, marks, symbols and line symbols go through drawers
// with state of their own: those are drawn by the pass's own thread, in
// their place.
bool HelperDraws(int abs_kind, const ElementView& view) {
  if (abs_kind == 1 || abs_kind == 3 || abs_kind == 4 || abs_kind == 5 || abs_kind == 6) return true;
  return abs_kind == 2 && !(view.attr && view.attr->kind == kRenderAttrLine && view.attr->line_kind < 0);
}

// One element of the pass: drawn, or passed over as the pass wants it;
// false only when a helper leaves it to the pass's own thread (before it
// wrote anything of it).
bool WalkElement(PassWalker& w, const DlNode* node) {
  VekDrvJob* job = w.job;
  const VekPrintCondition* sheet = &job->sheet;
  int kind = node->kind();
  const int layer = node->layer();
  const int abs_kind = AbsKind(kind);
  if (w.pass == kVekDrvPassImage) {
    // The image pass writes pasted images only, those of the layers the
    // sheet prints.
    if (kind == 20 && w.ranks.Get(sheet, kind, layer, 0) != -1)
      DraftRast_PastedImage(job, node->data(), node->length());
    return true;
  }
  const bool candidate = ((kind >= 1 && kind <= 12) || (kind >= 16 && kind <= 19) || kind == -7 || kind == -8) &&
                         layer >= 1 && layer <= 999;
  if (!candidate) return true;
  // The paint pass writes the fills alone and the other passes everything
  // else: an element of the other kind is passed over before its view and
  // pen rank are made (a drawing without fills went through the whole
  // list for nothing).
  if ((w.plot_pass == PlotPass::kPaint) != (kind == 16)) return true;
  MemDbElement& element = w.element;
  DraftRast_MemDBView(*node, &element);
  const int pen = element.view.attr ? element.view.attr->pen : 0;
  if (w.ranks.Get(sheet, abs_kind, layer, pen) == -1) return true;
  int stroke_only = 0;
  if (abs_kind == 7 || abs_kind == 8) {
    if (sheet->pen_select_mode == 2) {
      const int mode = kind > 0 ? sheet->pen_select_values[1] : sheet->pen_select_values[2];
      if (mode != 1 && mode != 3) return true;
      stroke_only = mode == 3;
    } else if (kind < 0) {
      return true;  // negative texts print only under the one-pen mode
    }
  }
  if (!w.text && !HelperDraws(abs_kind, element.view)) return false;
  if (kind < 0) {
    // A negative text printed under the one-pen mode is drawn as its
    // positive kind.
    w.copy.assign(node->data(), node->data() + node->length());
    const int16_t positive = int16_t(abs_kind);
    std::memcpy(w.copy.data(), &positive, 2);
    element.view.record = w.copy.data();
    element.view.kind = abs_kind;
    kind = abs_kind;
  }
  if (kind == 7 || kind == 8) {
    DraftRast_DrawText(w.text.get(), element.view, stroke_only);
    return true;
  }
  Render_Element(element.view, w.sink);
  // A face whose paint was refused put nothing on the page for images to
  // see through to.
  if (w.sink.TakeFacePainted()) job->paint_seen = 1;
  return true;
}

// Below this many elements a pass is walked by its own thread alone.
size_t g_helped_from = kVekDrvHelpedPassFrom;
// Elements a helper formats at a time, and how many such parts may wait
// ahead of the writing (a few hundred kilobytes of script each way).
constexpr size_t kPartElements = 4096;
constexpr size_t kPartsAhead = 8;

// The part of a pass one helper formatted: its bytes, and the elements it
// left to the pass's own thread with the byte offset each one belongs at.
struct PassPart {
  std::string bytes;
  std::vector<std::pair<size_t, const DlNode*>> left;
  bool ready = false;
};

// A vector or white-edge pass of a large drawing: helper threads format
// parts of the element list into memory while the pass's own thread writes
// the parts in list order, drawing in their places the elements the helpers
// left to it. The script is the same byte for byte as one thread makes it:
// every element's records depend on the element, the sheet and the pass
// alone, but for the texts, which the pass's own thread draws in order.
// False when no helper thread could be had (nothing was written then).
bool HelpedWalk(PassWalker& own, const DisplayList& list, const DraftRastSetup& setup, unsigned helpers) {
  VekDrvJob* job = own.job;
  std::vector<const DlNode*> nodes;
  nodes.reserve(list.Count());
  for (const DlNode* node = list.First(); node; node = list.Next(node)) nodes.push_back(node);
  const size_t part_count = (nodes.size() + kPartElements - 1) / kPartElements;
  std::vector<PassPart> parts(part_count);
  std::mutex mutex;
  std::condition_variable part_ready, room;
  size_t next = 0, written = 0;
  bool quit = false;

  auto help = [&] {
    PassWalker w(job, own.pass, own.plot_pass, setup, false);
    VekPmpScript* held = VekPmp_CreateHeld();
    w.emitter.setup.script = held;
    for (;;) {
      size_t k;
      {
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [&] { return quit || next >= part_count || next < written + kPartsAhead; });
        if (quit || next >= part_count) break;
        k = next++;
      }
      PassPart& part = parts[k];
      const uint64_t start = VekPmp_Bytes(held);
      const size_t end = std::min(nodes.size(), (k + 1) * kPartElements);
      for (size_t i = k * kPartElements; i < end; ++i)
        if (!WalkElement(w, nodes[i])) part.left.emplace_back(size_t(VekPmp_Bytes(held) - start), nodes[i]);
      VekPmp_TakeHeld(held, &part.bytes);
      {
        std::lock_guard<std::mutex> lock(mutex);
        part.ready = true;
      }
      part_ready.notify_all();
    }
    VekPmp_Close(held);
  };
  std::vector<std::thread> threads;
  try {
    for (unsigned i = 0; i < helpers; ++i) threads.emplace_back(help);
  } catch (const std::system_error&) {
    // Fewer helpers than asked for do as well; none leaves the pass to its
    // own thread.
  }
  if (threads.empty()) return false;

  VekPmpScript* script = job->script;
  for (size_t k = 0; k < part_count; ++k) {
    PassPart& part = parts[k];
    {
      std::unique_lock<std::mutex> lock(mutex);
      part_ready.wait(lock, [&] { return part.ready; });
    }
    const size_t end = std::min(nodes.size(), (k + 1) * kPartElements);
    bool stopped = false;
    for (size_t i = k * kPartElements; i < end && !stopped; ++i) {
      VekDrvJob_ProgressStep(job);
      stopped = VekDrvJob_StopPoll(job) != 0;
    }
    if (stopped) break;  // the script of a stopped job is deleted
    size_t at = 0;
    for (const auto& [offset, node] : part.left) {
      VekPmp_WriteBytes(script, part.bytes.data() + at, offset - at);
      at = offset;
      WalkElement(own, node);
    }
    VekPmp_WriteBytes(script, part.bytes.data() + at, part.bytes.size() - at);
    std::string().swap(part.bytes);
    {
      std::lock_guard<std::mutex> lock(mutex);
      written = k + 1;
    }
    room.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    quit = true;
  }
  room.notify_all();
  for (std::thread& t : threads) t.join();
  return true;
}

}  // namespace

void DraftRast_SetHelpedPassFrom(size_t elements) { g_helped_from = elements; }

void DraftRast_ElementPass(VekDrvJob* job, int pass) {
  static bool running = false;
  DisplayList* list = DraftRast_MemDBList();
  if (!DraftRast_MemDBLoaded() || !list || running || !job->script) return;
  running = true;
  const VekPrintCondition* sheet = &job->sheet;

  DraftRastSetup setup;
  setup.script = job->script;
  setup.sheet = sheet;
  setup.transform = job->transform;
  if (sheet->no_margin == 1) {
    setup.margin_x = job->margins[0];
    setup.margin_y = job->margins[1];
  }
  setup.mid = sheet->machine_id;
  setup.rip = VekDev_IsRipMachine(int(setup.mid));
  setup.rip_output = VekDrv_IsRipOutput(job);
  VekDev_OutputClass(int(setup.mid), &setup.output_class);
  setup.device_ppm = VekDrv_DeviceResolution(sheet);
  for (int i = 0; i < 15; ++i) {
    setup.pallet[i][0] = job->pallet[i].r;
    setup.pallet[i][1] = job->pallet[i].g;
    setup.pallet[i][2] = job->pallet[i].b;
  }
  const std::vector<uint8_t>& overrides = DraftRast_MemDBOverrides();
  setup.overrides = overrides.empty() ? nullptr : overrides.data();
  setup.override_count = overrides.size() / 8;

  const PlotPass plot_pass = pass == kVekDrvPassPaint       ? PlotPass::kPaint
                             : pass == kVekDrvPassWhiteEdge ? PlotPass::kWhiteEdge
                                                            : PlotPass::kVector;
  if (plot_pass == PlotPass::kPaint && !DraftRast_MemDBHasFills()) {
    // Nothing for the pass to write: its elements are counted for the
    // progress bar, with the stop looked for, without reading each one (on
    // a large drawing without fills that walk was a few per cent).
    for (size_t i = 0, n = list->Count(); i < n; ++i) {
      VekDrvJob_ProgressStep(job);
      if (VekDrvJob_StopPoll(job)) break;
    }
    running = false;
    return;
  }
  PassWalker own(job, pass, plot_pass, setup, true);
  // The paint pass marks the job (paint_seen) and the image pass writes
  // images: both stay on this thread.
  const unsigned cores = std::thread::hardware_concurrency();
  const unsigned helpers = cores > 2 ? 2 : cores > 1 ? 1 : 0;
  const bool helped = plot_pass != PlotPass::kPaint && pass != kVekDrvPassImage && helpers > 0 &&
                      list->Count() >= g_helped_from && HelpedWalk(own, *list, setup, helpers);
  if (!helped) {
    for (const DlNode* node = list->First(); node; node = list->Next(node)) {
      VekDrvJob_ProgressStep(job);
      if (VekDrvJob_StopPoll(job)) break;
      WalkElement(own, node);
    }
  }
  running = false;
}
