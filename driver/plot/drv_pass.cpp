// The load is the memory drawing database's (driver/common); the pass
// filters by layer, pen order and pen-print mode and draws through the
// driver's sink and text writer.
#include "driver/plot/drv_pass.h"

#include <cmath>
#include <cstring>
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

// The order index of an element by the print sheet's pen terms, -1 when it
// is not printed.
int Rank(const VekPrintCondition* sheet, int kind, int layer, int pen) {
  const void* terms = &sheet->block;
  int rank;
  if (kind == 16) {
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
    const bool is_face = kind == 16;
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
  DraftRast emitter;
  DraftRast_Init(&emitter, setup);

  const PlotPass plot_pass = pass == kVekDrvPassPaint       ? PlotPass::kPaint
                             : pass == kVekDrvPassWhiteEdge ? PlotPass::kWhiteEdge
                                                            : PlotPass::kVector;
  PlotSink sink(&emitter, plot_pass, DetailOf(job));
  DraftText text(&emitter, job, &sink);
  sink.SetGlyphFallback([&text](const TrueTypeRun& run) { DraftRast_GlyphFallback(&text, run); });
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
  std::vector<uint8_t> copy;
  RankMemo ranks;
  // One view for the whole pass: each element's view is made afresh in it,
  // and clearing its two attributes per element cost more than drawing a
  // line.
  MemDbElement element;

  for (const DlNode* node = list->First(); node; node = list->Next(node)) {
    VekDrvJob_ProgressStep(job);
    if (VekDrvJob_StopPoll(job)) break;
    int kind = node->kind();
    const int layer = node->layer();
    const int abs_kind = AbsKind(kind);
    if (pass == kVekDrvPassImage) {
      // The image pass writes pasted images only.
      if (kind == 20) DraftRast_PastedImage(job, node->data(), node->length());
      continue;
    }
    const bool candidate = ((kind >= 1 && kind <= 12) || (kind >= 16 && kind <= 19) || kind == -7 || kind == -8) &&
                           layer >= 1 && layer <= 999;
    if (!candidate) continue;
    // The paint pass writes the fills alone and the other passes everything
    // else: an element of the other kind is passed over before its view and
    // pen rank are made (a drawing without fills went through the whole
    // list for nothing).
    if ((plot_pass == PlotPass::kPaint) != (kind == 16)) continue;
    DraftRast_MemDBView(*node, &element);
    const int pen = element.view.attr ? element.view.attr->pen : 0;
    if (ranks.Get(sheet, abs_kind, layer, pen) == -1) continue;
    int stroke_only = 0;
    if (abs_kind == 7 || abs_kind == 8) {
      if (sheet->pen_select_mode == 2) {
        const int mode = kind > 0 ? sheet->pen_select_values[1] : sheet->pen_select_values[2];
        if (mode != 1 && mode != 3) continue;
        stroke_only = mode == 3;
      } else if (kind < 0) {
        continue;  // negative texts print only under the one-pen mode
      }
    }
    if (kind < 0) {
      // A negative text printed under the one-pen mode is drawn as its
      // positive kind.
      copy.assign(node->data(), node->data() + node->length());
      const int16_t positive = int16_t(abs_kind);
      std::memcpy(copy.data(), &positive, 2);
      element.view.record = copy.data();
      element.view.kind = abs_kind;
      kind = abs_kind;
    }
    if (kind == 16) job->paint_seen = 1;
    if (kind == 7 || kind == 8) {
      DraftRast_DrawText(&text, element.view, stroke_only);
      continue;
    }
    Render_Element(element.view, sink);
  }
  running = false;
}
