// The load rides on the library's renderer: its loader fills the display
// list with every drawable element on the shown layers and their
// attributes, and its element view hands each node to the drawers as the
// monitor does. The driver only filters, orders nothing and draws through
// its own sink.
#include "driver/plot/drv_pass.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "drawlib/paint.h"
#include "drawlib/render/drawers.h"
#include "drawlib/render/renderer.h"
#include "drawlib/render/renderer_state.h"
#include "driver/common/drv_pens.h"
#include "driver/plot/drv_images.h"
#include "driver/plot/drv_machine.h"
#include "driver/plot/drv_text.h"
#include "driver/plot/drv_trace.h"
#include "driver/plot/plot_sink.h"
#include "maker/idlist/idl_terms.h"
#include "platform/kernel/crt.h"
#include "toolframe/displaylist/mdb.h"
#include "toolframe/dos_files.h"
#include "tools/common/machine_ids.h"

namespace {

struct LoadedDrawing {
  bool renderer = false;  // MonDraw_Init taken
  MonDrawHandle handle = nullptr;
  bool loaded = false;
  std::vector<uint8_t> overrides;  // the .PPP entries
};
LoadedDrawing& Loaded() {
  static LoadedDrawing loaded;
  return loaded;
}

int AbsKind(int kind) { return kind < 0 ? -kind : kind; }

void ReadOverrides(const VekDrvJob* job, const char* drawing, std::vector<uint8_t>* out) {
  out->clear();
  char ppp[kVekDrvPathSize] = {};
  if (VekDos_ChangeExt(drawing, "PPP", ppp, sizeof ppp) != 0 || !VekDos_FileExistQuiet(ppp)) return;
  if (!(job->sheet.file_flags & 0x01)) {
    VekDrv_Trace("DraftRast_MemDBInit  拡張VEKﾍﾟﾝﾌｧｲﾙ指定 != PSH NON [%s]\n", ppp);
    return;
  }
  FILE* file = crt_fopen(ppp, "rb");
  if (!file) {
    VekDrv_Trace("DraftRast_MemDBInit  fopen [%s]\n", ppp);
    return;
  }
  uint8_t block[8192];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) out->insert(out->end(), block, block + got);
  std::fclose(file);
  out->resize(out->size() / 8 * 8);
}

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

SinkDetail DetailOf(const VekDrvJob* job) {
  SinkDetail detail;
  // Pixel thresholds of the drawers are measured at the device's
  // resolution on the paper, brought back into drawing units.
  const double ppm = VekDrv_DeviceResolution(&job->sheet);
  double scale = std::fabs(job->sheet.x_scale);
  if (scale < 1e-9) scale = 1;
  detail.pixel = ppm > 0 ? 1000.0 / ppm / scale : 0.1 / scale;
  detail.mirror = 0;
  detail.show_text = 1;
  detail.truetype = 1;
  detail.text_mode = MonState().text_mode;
  detail.step = MonState().step;
  return detail;
}

}  // namespace

int DraftRast_MemDBInit(VekDrvJob* job, const char* drawing) {
  LoadedDrawing& d = Loaded();
  DraftRast_MemDBClose(job);
  if (!d.renderer) {
    if (!MonDraw_Init()) {
      VekDrv_Trace("DraftRast_MemDBInit  stroke fonts or PPATTERN.FIL missing (%d)\n", MonDraw_InitFailure());
      return 1;
    }
    d.renderer = true;
  }
  d.handle = MonDraw_Open(drawing, 0, 0, 1);
  if (!d.handle || MonDraw_LoadResult() != 0) {
    VekDrv_Trace("DraftRast_MemDBInit  VekMonOpen [%s]\n", drawing);
    if (d.handle) MonDraw_Close(d.handle);
    d.handle = nullptr;
    return 1;
  }
  d.loaded = true;
  ReadOverrides(job, drawing, &d.overrides);
  return 0;
}

void DraftRast_MemDBClose(VekDrvJob*) {
  LoadedDrawing& d = Loaded();
  if (d.handle) MonDraw_Close(d.handle);
  d.handle = nullptr;
  d.loaded = false;
  d.overrides.clear();
}

int DraftRast_PasteCount() { return Loaded().loaded ? MonState().paste_count : 0; }

void DraftRast_ElementPass(VekDrvJob* job, int pass) {
  LoadedDrawing& d = Loaded();
  static bool running = false;
  if (!d.loaded || running || !job->script) return;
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
  setup.overrides = d.overrides.empty() ? nullptr : d.overrides.data();
  setup.override_count = d.overrides.size() / 8;
  DraftRast emitter;
  DraftRast_Init(&emitter, setup);

  const PlotPass plot_pass = pass == kVekDrvPassPaint       ? PlotPass::kPaint
                             : pass == kVekDrvPassWhiteEdge ? PlotPass::kWhiteEdge
                                                            : PlotPass::kVector;
  PlotSink sink(&emitter, plot_pass, DetailOf(job));
  DraftText text(&emitter, job, &sink);
  std::vector<uint8_t> copy;

  for (const DlNode* node = MDB_GetPrmHead(); node; node = MDB_GetPrmNext(node)) {
    VekDrv_ProgressStep(job);
    if (VekDrv_IsStopped(job)) break;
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
    MonElement element;
    MonDraw_ElementView(*node, &element);
    const int pen = element.view.attr ? element.view.attr->pen : 0;
    if (Rank(sheet, abs_kind, layer, pen) == -1) continue;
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
    const bool vector_kind = (kind >= 1 && kind <= 12) || (kind >= 17 && kind <= 19);
    if (vector_kind && plot_pass == PlotPass::kPaint) continue;
    if (kind == 16) {
      if (plot_pass != PlotPass::kPaint) continue;
      job->paint_seen = 1;
    }
    if (kind == 7 || kind == 8) {
      text.Draw(element.view, stroke_only);
      continue;
    }
    Render_Element(element.view, sink);
  }
  running = false;
}
