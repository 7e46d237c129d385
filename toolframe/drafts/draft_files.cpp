// The draft files: copies of the frame drawing and of the sheet's drawing,
// mirrored, placed and completed by the manager.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "toolframe/dos_files.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/pdbdb.h"
#include "toolframe/temp_names.h"

namespace {

// The last draft of one kind; the next one of the kind, or its delete
// function, removes it.
struct LastDraft {
  std::string path;
  void Forget() {
    if (!path.empty()) VekDos_RemoveFile(path.c_str());
    path.clear();
  }
};
LastDraft g_frame, g_zumen, g_machine, g_limit, g_reverse;

// Takes the draft place for `drawing` and removes what the kind made last
// and what stands at the place: the draft is always a fresh copy.
bool NewDraft(LastDraft& last, const char* drawing, const char* ext, int machine_id, char* out_path) {
  last.Forget();
  if (!TmpFile_DraftPath(drawing, ext, machine_id, out_path)) return false;
  VekDos_RemoveFile(out_path);
  last.path = out_path;
  return true;
}

// The machine's frame drawing: the roll frame for roll feed, else the
// sheet frame. With `roll_or_sheet` a roll frame whose file is missing
// gives way to the sheet frame (the drawing on the machine); without it the
// roll frame's path stands, and its copy fails (the machine frame draft,
// whose caller then shows the valid area). False when the device names none.
bool FrameDrawingPath(const VekDeviceDef* device, const VekPrintCondition* sheet, bool roll_or_sheet, char* out) {
  char folder[MAX_PATH];
  if (!VekIni_GetSheetDir(folder)) return false;
  const char* cut = VekDevDef_CutFrameName(device);
  if (sheet && sheet->paper.feed_kind == 2) {
    const char* roll = VekDevDef_RollFrameName(device);
    if (roll && roll[0] && std::snprintf(out, MAX_PATH, "%s\\%s", folder, roll) < MAX_PATH &&
        (!roll_or_sheet || VekDos_FileExistQuiet(out))) {
      return true;
    }
    if (!roll_or_sheet) return false;
  }
  if (!cut || !cut[0]) return false;
  return std::snprintf(out, MAX_PATH, "%s\\%s", folder, cut) < MAX_PATH;
}

// One open drawing, closed when it goes out of scope.
class OpenDrawing {
 public:
  explicit OpenDrawing(const char* path) { open_ = DB_OPEN(&dbcb_, path) == 0; }
  ~OpenDrawing() {
    if (open_) DB_CLOSE(&dbcb_);
  }
  OpenDrawing(const OpenDrawing&) = delete;
  OpenDrawing& operator=(const OpenDrawing&) = delete;
  bool ok() const { return open_; }
  DBCB* operator->() { return &dbcb_; }
  DBCB* get() { return &dbcb_; }

 private:
  DBCB dbcb_{};
  bool open_ = false;
};

bool Mirror(DBCB* dbcb, double width, double height) {
  return DB_MIRROR(dbcb, width / 2, 0, width / 2, height) == 0;
}

// Mirrors a back-side sheet about the middle of its drawing extent, then
// places it by the matrix.
bool Place(DBCB* dbcb, const VekPrintCondition* sheet, const Mtx* matrix) {
  if (sheet->mirror == 2 && !Mirror(dbcb, sheet->extent_x, sheet->extent_y)) return false;
  return DB_TRANSFORM(dbcb, reinterpret_cast<const double*>(matrix)) == 0;
}

bool CopiesData(int16_t kind) {
  int k = kind < 0 ? -kind : kind;
  return k == 6 || k == 7 || k == 8 || k == 10 || k == 17;
}

// Appends every element of `from` to `to`, with the variable data of the
// kinds that have it. Both connections stay open meanwhile.
bool AppendElements(DBCB* to, DBCB* from) {
  if (DB_SESSION_BEGIN(to) || DB_SESSION_BEGIN(from)) return false;
  bool ok = DB_APPEND(to) == 0 && DB_REWIND(from) == 0;
  std::vector<uint8_t> data;
  while (ok) {
    int32_t element = 0;
    if (DB_EOF(from, &element)) break;
    uint8_t head[kDbHeadSize];
    int16_t extra = 0;
    if (DB_HEAD(from, head, &extra)) {
      ok = false;
      break;
    }
    int16_t kind;
    std::memcpy(&kind, head, 2);
    ok = DB_PUT_HEAD(to, head, extra) == 0;
    if (ok && CopiesData(kind)) {
      int length = DB_DATALEN(from);
      if (length > 0) {
        data.assign(length, 0);
        ok = DB_READ_DATA(from, data.data(), length) == 0 && DB_WRITE_DATA(to, data.data(), length) == 0;
      }
    }
    ok = ok && DB_NEXT(to) == 0 && DB_NEXT(from) == 0;
  }
  DB_SESSION_END(from);
  DB_SESSION_END(to);
  return ok;
}

void Fail(LastDraft& last, char* out_path) {
  last.Forget();
  if (out_path) out_path[0] = 0;
}

}  // namespace

int MachineFrameDraft_Make(const char* drawing_path, const VekDeviceDef* device,
                           const VekPrintCondition* sheet, char* out_path) {
  char frame[MAX_PATH] = "";
  char draft[MAX_PATH] = "";
  int machine = sheet ? sheet->machine_id : 0;
  bool ok = device && out_path && NewDraft(g_frame, drawing_path, ".M01", machine, draft) &&
            FrameDrawingPath(device, sheet, false, frame) && VekDos_CopyFile(frame, draft);
  if (!ok) {
    std::printf("MachineFrameDraft Error MonPath[%s] MachinePath[%s]\n", draft, frame);
    Fail(g_frame, out_path);
    return 0;
  }
  std::memcpy(out_path, draft, std::strlen(draft) + 1);
  return 1;
}

void MachineFrameDraft_Del(const char*) { g_frame.Forget(); }

int VekDb_ZumenDraft(const char* drawing_path, const VekPrintCondition* sheet, char* out_path) {
  char draft[MAX_PATH] = "";
  int machine = sheet ? sheet->machine_id : 0;
  bool ok = sheet && out_path && drawing_path && NewDraft(g_zumen, drawing_path, ".Z01", machine, draft);
  ok = ok && VekDos_CopyFile(drawing_path, draft) != 0;
  if (ok && sheet->mirror == 2) {
    // A back-side print shows the drawing as the paper will carry it.
    OpenDrawing copy(draft);
    ok = copy.ok() && Mirror(copy.get(), sheet->extent_x, sheet->extent_y);
  }
  if (!ok) {
    std::printf("VekDb_ZumenDraft Error SrcPath[%s] ZumenPath[%s]\n", drawing_path ? drawing_path : "",
                draft);
    Fail(g_zumen, out_path);
    return 0;
  }
  std::memcpy(out_path, draft, std::strlen(draft) + 1);
  return 1;
}

void VekDb_ZumenDraftDel() { g_zumen.Forget(); }

int VekDos_MakeReverseDraft(const char* drawing_path, double width, double height, char* out_path,
                            int machine_id) {
  char draft[MAX_PATH] = "";
  bool ok = drawing_path && out_path && NewDraft(g_reverse, drawing_path, ".U01", machine_id, draft) &&
            VekDos_CopyFile(drawing_path, draft);
  if (ok) {
    OpenDrawing copy(draft);
    ok = copy.ok() && Mirror(copy.get(), width, height);
  }
  if (!ok) {
    std::printf("VekDos_MakeReverseDraft Error [%s] [%s]\n", drawing_path ? drawing_path : "", draft);
    Fail(g_reverse, out_path);
    return 0;
  }
  std::memcpy(out_path, draft, std::strlen(draft) + 1);
  return 1;
}

void VekDos_MakeReverseDraftDel() { g_reverse.Forget(); }

void VekDos_MakeReverseDraftKeep() { g_reverse.path.clear(); }

int VekDb_Machine_and_Draft(const char* drawing_path, const VekDeviceDef* device,
                            const VekPrintCondition* sheet, const Mtx* matrix, char* out_path) {
  char frame[MAX_PATH] = "";
  char draft[MAX_PATH] = "";
  bool ok = device && sheet && matrix && out_path && drawing_path &&
            NewDraft(g_machine, drawing_path, ".D01", sheet->machine_id, draft) &&
            FrameDrawingPath(device, sheet, true, frame) && VekDos_CopyFile(drawing_path, draft);
  if (ok) {
    OpenDrawing copy(draft);
    OpenDrawing machine(frame);
    int head = -1;
    ok = copy.ok() && machine.ok() && Place(copy.get(), sheet, matrix);
    if (ok) VekDb_DBCBHead_Copy(copy.get(), machine.get(), &head);
    ok = ok && head == 0 && AppendElements(copy.get(), machine.get());
  }
  if (!ok) {
    std::printf("VekDb_Machine_and_Draft Error FacePath[%s] MachinePath[%s]\n", draft, frame);
    Fail(g_machine, out_path);
    return 0;
  }
  std::memcpy(out_path, draft, std::strlen(draft) + 1);
  return 1;
}

void VekDb_Machine_and_DraftDel(const char* drawing_path) {
  if (g_machine.path.empty()) {
    std::printf("VekDb_Machine_and_DraftDel FacePath[%s] pDeletFile[%s]\n", drawing_path ? drawing_path : "",
                "");
    return;
  }
  g_machine.Forget();
}

int VekDb_MachineLimit_and_Draft(const char* drawing_path, const VekDeviceDef* device,
                                 const VekPrintCondition* sheet, const Mtx* matrix, char* out_path) {
  char draft[MAX_PATH] = "";
  bool ok = device && sheet && matrix && out_path && drawing_path &&
            NewDraft(g_limit, drawing_path, ".L01", sheet->machine_id, draft) &&
            VekDos_CopyFile(drawing_path, draft);
  if (ok) {
    OpenDrawing copy(draft);
    double w = VekDevDef_PaperWidthMm(device), h = VekDevDef_PaperHeightMm(device);
    const double area[4] = {0, 0, w, h};
    ok = copy.ok() && Place(copy.get(), sheet, matrix) && VekDb_PutRectangle(copy.get(), 0, 0, w, h) == 0 &&
         DB_PUT_HEADRECT_A(copy.get(), area) == 0;
  }
  if (!ok) {
    std::printf("VekDb_MachineLimit_and_Draft Error FacePath[%s] MachinePath[%s]\n", draft,
                drawing_path ? drawing_path : "");
    Fail(g_limit, out_path);
    return 0;
  }
  std::memcpy(out_path, draft, std::strlen(draft) + 1);
  return 1;
}

void VekDb_MachineLimit_and_DraftDel() { g_limit.Forget(); }
