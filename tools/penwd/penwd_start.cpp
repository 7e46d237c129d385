/*
 * Decides whether vekpenwd may start. The shared job start and class checks run first; then the
 * sheet must take its colours from the drawing and must not have application pens. The first
 * failing check's code is returned.
 */
#include "tools/penwd/penwd_start.h"

#include "tools/machines/pen_tables.h"
#include "tools/pen/pen_job.h"
#include "tools/pen/pen_start.h"

namespace {

constexpr char kNotFromDrawing[] =
    "このデータは、「データ内の色・線幅を使用する」状態になっていない為\n変更することはできません。\n";

}  // namespace

int VekPenWd_Init(int argc, char** argv) {
  VekPenJob& job = VekPen_Job();
  if (int rc = VekPen_StartJob("vekpenwd", argc, argv, &job)) return rc;
  if (int rc = VekPen_CheckClass(job)) return rc;
  if (!VekPen_ColoursFromDrawing(job)) return kVekPenStartFromDrawing;
  if (VekSheet_HasAppPens(&job.records[0].print)) return kVekPenStartAppPens;
  return kVekPenStartOk;
}

// Hands the shared start message this tool's not-from-drawing text.
void VekPenWd_InitMessage(int code) { VekPen_StartMessage(code, kNotFromDrawing); }
