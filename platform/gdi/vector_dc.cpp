// Vector (printer) DCs and their documents: StartDoc opens the output,
// each StartPage/EndPage pair is one page, EndDoc finishes the file.
#include "platform/gdi/vector_dc.h"

#include <atomic>

#include "platform/gdi/dc.h"
#include "platform/gdi/vector_backend.h"
#include "platform/kernel/errors.h"

namespace gdi {

namespace {

// The DC and its backend when hdc is a vector DC.
VectorBackend* VectorOf(HDC hdc, std::shared_ptr<DcObject>* dcOut = nullptr) {
  auto dc = FindDc(hdc);
  if (!dc || dc->kind != DcKind::Vector || !dc->backend) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (dcOut) *dcOut = dc;
  return static_cast<VectorBackend*>(dc->backend.get());
}

std::atomic<int> g_jobs{0};

}  // namespace

HDC CreateVectorDC(const VectorTarget& target) {
  VectorGeometry g;
  if (!ComputeVectorGeometry(target, g) || (target.path.empty() && !target.stream && !target.start)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CreateBackendDC(DcKind::Vector, std::make_unique<VectorBackend>(target, g), VectorDeviceInfo(target));
}

bool ResetVectorDC(HDC hdc, const VectorTarget& target) {
  std::shared_ptr<DcObject> dc;
  VectorBackend* vb = VectorOf(hdc, &dc);
  VectorGeometry g;
  if (!vb || vb->InPage() || !ComputeVectorGeometry(target, g)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  vb->SetGeometry(g);
  dc->info = VectorDeviceInfo(target);
  ApplyMapModeExtents(*dc);  // metric modes follow the new resolution
  return true;
}

bool GetVectorDcReport(HDC hdc, VectorDcReport* out) {
  VectorBackend* vb = VectorOf(hdc);
  if (!vb || !out) return false;
  *out = vb->Report();
  return true;
}

}  // namespace gdi

using namespace gdi;

int StartDocA(HDC hdc, const DOCINFOA* info) {
  VectorBackend* vb = VectorOf(hdc);
  if (!vb || (info && info->cbSize < static_cast<int>(sizeof(int)))) return SP_ERROR;
  if (!vb->StartDoc(info)) return SP_ERROR;
  return ++g_jobs;
}

namespace {

// The application's abort procedure, asked at each page boundary: 0 from
// it abandons the document.
bool AbortAsked(HDC hdc, VectorBackend* vb) {
  ABORTPROC proc = vb->GetAbortProc();
  if (!proc || !vb->InDoc() || proc(hdc, 0)) return false;
  vb->AbortDoc();
  return true;
}

}  // namespace

int StartPage(HDC hdc) {
  VectorBackend* vb = VectorOf(hdc);
  if (!vb) return SP_ERROR;
  if (AbortAsked(hdc, vb)) return SP_APPABORT;
  return vb->StartPage() ? 1 : SP_ERROR;
}

int EndPage(HDC hdc) {
  VectorBackend* vb = VectorOf(hdc);
  if (!vb) return SP_ERROR;
  bool ok = vb->EndPage();
  if (AbortAsked(hdc, vb)) return SP_APPABORT;
  return ok ? 1 : SP_ERROR;
}

int EndDoc(HDC hdc) {
  VectorBackend* vb = VectorOf(hdc);
  if (!vb) return SP_ERROR;
  if (AbortAsked(hdc, vb)) return SP_APPABORT;
  return vb->EndDoc() ? 1 : SP_ERROR;
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
  VectorBackend* vb = VectorOf(hdc);
  if (!vb) return SP_ERROR;
  vb->SetAbortProc(proc);
  return 1;
}

int AbortDoc(HDC hdc) {
  VectorBackend* vb = VectorOf(hdc);
  if (!vb || !vb->InDoc()) return SP_ERROR;
  vb->AbortDoc();
  return 1;
}
