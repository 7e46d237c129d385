#include "tools/ldiv/divide_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/programs.h"
#include "maker/drawdb/reader.h"
#include "maker/settings/settings.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/user/message.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/path_base_name.h"
#include "toolframe/pdbdb.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/temp_names.h"
#include "tools/division/div_files.h"
#include "tools/division/transformed_copy.h"
#include "tools/frame/frame_messages.h"
#include "tools/frame/tool_helpers.h"

namespace {

bool Fits(const std::string& path, size_t field) { return path.size() + 1 <= field; }

void SetPath(char* field, size_t size, const std::string& path) {
  std::memset(field, 0, size);
  std::memcpy(field, path.data(), std::min(path.size(), size - 1));
}

// Copies the drawing at `from` into a new drawing at `to` (deleted first)
// through the matrix, with header rectangles A and B the source's A with
// its second corner swapped (x1, y1, y2, x2). The source's rectangle A
// comes back in rect. True when the copy is whole.
bool CopyTurned(const std::string& from, const std::string& to, const Mtx* matrix, double rect[4]) {
  // Opening a missing drawing would make an empty one: a part that is not
  // there is not there.
  if (GetFileAttributes(from.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  DeleteFile(to.c_str());
  DBCB source{}, target{};
  if (DB_OPEN(&source, from.c_str()) != 0) return false;
  if (DB_OPEN(&target, to.c_str()) != 0) {
    DB_CLOSE(&source);
    return false;
  }
  int head = 0;
  VekDb_DBCBHead_Copy(&target, &source, &head);
  bool ok = head == 0 && VekDb_CopyTransformed(&source, &target, matrix) == 0 &&
            DB_GET_HEADRECT_A(&source, rect) == 0;
  if (ok) {
    const double turned[4] = {rect[0], rect[1], rect[3], rect[2]};
    ok = DB_PUT_HEADRECT_A(&target, turned) == 0 && DB_PUT_HEADRECT_B(&target, turned) == 0;
  }
  ok = DB_CLOSE(&target) == 0 && ok;
  DB_CLOSE(&source);
  if (!ok) DeleteFile(to.c_str());
  return ok;
}

struct Fail {
  std::string* problem;
  int operator()(const std::string& why) const {
    DbgPrt_Printf("DivideSheet_Cut %s\n", why.c_str());
    if (problem) *problem = why;
    return 0;
  }
};

// The name a finished division's part list has in the work folder while its
// parts move out: "<base>.END" and this. Its presence is the commit: from
// then on the new set, not the earlier one, is the division's result.
constexpr char kCommittedListSuffix[] = ".done";

// Moves the parts of a committed list still in the work folder to the
// places the list names, then the list to its own place. Every step can be
// taken again: what has moved is not in the work folder any more.
std::string FinishCommitted(const std::string& work, const std::string& folder, const std::string& list_name) {
  const std::string committed = work + "\\" + list_name;
  std::vector<DivEndRecord> parts;
  if (std::string why = DivEnd_Read(committed, &parts); !why.empty()) return why;
  for (const DivEndRecord& part : parts) {
    for (const char* to : {part.drawing, part.print_sheet}) {
      const std::string name = Path_FileName(to);
      if (name.empty()) continue;
      const std::string from = work + "\\" + name;
      if (GetFileAttributes(from.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      if (!MoveFileEx(from.c_str(), to, MOVEFILE_REPLACE_EXISTING))
        return "cannot put the part " + from + " in place as " + to;
    }
  }
  const std::string end = folder + list_name.substr(0, list_name.size() - (sizeof kCommittedListSuffix - 1));
  if (!MoveFileEx(committed.c_str(), end.c_str(), MOVEFILE_REPLACE_EXISTING))
    return "cannot put the part list " + committed + " in place as " + end;
  return {};
}

// The folder a division writes into: the cutting program's list and parts
// and what the post-processing makes of them. Only a division that
// succeeded whole puts its parts beside the earlier ones; a failed one
// leaves the earlier run's parts and list as they were. Whatever is left in
// the folder goes with it, except a committed list and the parts it still
// holds: a division ended or failed while its parts moved out is finished
// from its list before anything else, so that its list never names parts of
// two runs. While that cannot be finished no new division starts.
class WorkFolder {
 public:
  WorkFolder(std::string path, const std::string& folder) : path_(std::move(path)) {
    problem_ = FinishInterrupted(folder);
    if (!problem_.empty()) return;
    Clear();
    made_ = CreateDirectory(path_.c_str(), nullptr) != FALSE;
    if (!made_) problem_ = "cannot make the work folder " + path_ + ": " + Kernel_ErrorText(GetLastError());
  }
  ~WorkFolder() {
    if (CommittedList().empty()) Clear();
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  bool made() const { return made_; }
  // Why the folder was not made: empty when it was.
  const std::string& problem() const { return problem_; }
  const std::string& path() const { return path_; }
  // Whether a path names a file of this folder (the job makes no folders
  // in it); its name then in *name.
  bool Holds(const char* file, std::string* name) const {
    const size_t n = path_.size();
    if (std::strncmp(file, path_.c_str(), n) != 0 || file[n] != '\\' || !file[n + 1]) return false;
    *name = file + n + 1;
    return true;
  }

 private:
  // The name of a committed list in the folder, or empty.
  std::string CommittedList() const {
    WIN32_FIND_DATA found{};
    HANDLE search = FindFirstFile((path_ + "\\*.END" + kCommittedListSuffix).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    const std::string name = found.cFileName;
    FindClose(search);
    return name;
  }
  // Empty when nothing was left to finish or it is finished now.
  std::string FinishInterrupted(const std::string& folder) {
    const std::string name = CommittedList();
    if (name.empty()) return {};
    const std::string why = FinishCommitted(path_, folder, name);
    DbgPrt_Printf("DivideSheet_Cut an interrupted division's parts put in place from %s\\%s: %s\n", path_.c_str(),
                  name.c_str(), why.empty() ? "done" : why.c_str());
    return why.empty() ? why : "an earlier division cannot be finished: " + why;
  }
  // Plain files only: the job makes no folders in it.
  void Clear() {
    WIN32_FIND_DATA found{};
    HANDLE search = FindFirstFile((path_ + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFile((path_ + "\\" + found.cFileName).c_str());
      } while (FindNextFile(search, &found));
      FindClose(search);
    }
    RemoveDirectory(path_.c_str());
  }
  std::string path_;
  std::string problem_;
  bool made_ = false;
};

// The parts of the work folder moved beside the earlier ones under their own
// names (a part of the same name replaced), the list last. The list with the
// parts' new paths is written into the work folder first: once it is there
// the new set is the result, and the earlier list goes before the first part
// moves, so no list ever names parts of two runs. A division ended in the
// middle, or whose part could not be moved, is finished from its list by
// the next one (WorkFolder keeps the list and the parts not moved). Every
// new path is checked to fit its field before anything is written.
std::string PutInPlace(std::vector<DivEndRecord>* parts, const WorkFolder& work, const std::string& folder,
                       const std::string& end) {
  for (DivEndRecord& part : *parts) {
    for (auto [field, size] : {std::pair<char*, size_t>{part.drawing, sizeof part.drawing},
                               std::pair<char*, size_t>{part.print_sheet, sizeof part.print_sheet}}) {
      std::string name;
      if (!work.Holds(field, &name)) continue;
      const std::string to = folder + name;
      if (to.size() + 1 > size) return "the part's path does not fit the part list: " + to;
      DivFile_PutPath(field, size, to);
    }
  }
  const std::string committed_name = Path_FileName(end) + kCommittedListSuffix;
  if (std::string why = DivEnd_Write(work.path() + "\\" + committed_name, *parts); !why.empty()) return why;
  if (!DeleteFile(end.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND)
    return "cannot take the earlier part list " + end + " away";
  return FinishCommitted(work.path(), folder, committed_name);
}

// Back side: each part's drawing renamed to URA%05d.001 beside it, mirrored
// by its frame's width and height into the part's drawing path's place.
std::string BackParts(std::vector<DivEndRecord>* parts, int machine_id) {
  for (size_t i = 0; i < parts->size(); ++i) {
    DivEndRecord& part = (*parts)[i];
    char name[16], ura[MAX_PATH];
    std::snprintf(name, sizeof name, "URA%05d.001", static_cast<int>(i + 1));
    if (!Path_ReplaceName(part.drawing, name, ura, sizeof ura)) return std::string("no room for ") + name;
    DeleteFile(ura);
    if (!MoveFileEx(part.drawing, ura, MOVEFILE_REPLACE_EXISTING))
      return std::string("cannot rename the part ") + part.drawing;
    DBCB reader{};
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (ODB_OPEN_LONG(&reader, ura) != 0) return std::string("cannot open the part ") + ura;
    OGET_PFRAME(&reader, &x1, &y1, &x2, &y2);
    ODB_CLOSE(&reader);
    char mirrored[MAX_PATH] = "";
    // About half the frame's width: the mirror takes the frame's size.
    if (!VekDos_MakeReverseDraft(ura, x2 - x1, y2 - y1, mirrored, machine_id))
      return std::string("cannot mirror the part ") + ura;
    // The copy is the part's drawing: the next part's copy must not take
    // the place of this one.
    VekDos_MakeReverseDraftKeep();
    DeleteFile(ura);
    if (!DivFile_PutPath(part.drawing, sizeof part.drawing, mirrored))
      return std::string("the mirrored part's path does not fit: ") + mirrored;
  }
  return {};
}

// A turned sheet: each part turned back by pi/2 into TYC%05d.001 beside it,
// its print sheet's extents and its size swapped back.
std::string TurnPartsBack(std::vector<DivEndRecord>* parts, double frame_height) {
  Mtx back{};
  Mtx_Compose(&back, frame_height, 0, M_PI / 2, 1, 1);
  for (size_t i = 0; i < parts->size(); ++i) {
    DivEndRecord& part = (*parts)[i];
    char name[16], tyc[MAX_PATH];
    std::snprintf(name, sizeof name, "TYC%05d.001", static_cast<int>(i + 1));
    if (!Path_ReplaceName(part.drawing, name, tyc, sizeof tyc)) return std::string("no room for ") + name;
    if (std::strlen(tyc) + 1 > sizeof part.drawing) return std::string("the part's path does not fit: ") + tyc;
    double rect[4] = {};
    if (!CopyTurned(part.drawing, tyc, &back, rect)) return std::string("cannot turn the part ") + part.drawing;
    VekPrintCondition sheet{};
    if (!VekPrn_QueryPrintingSheet(part.print_sheet, &sheet))
      return std::string("cannot read the part's print sheet ") + part.print_sheet;
    sheet.extent_y = rect[2];
    sheet.extent_x = rect[3];
    if (!VekPrn_MakePrintSheet(part.print_sheet, &sheet))
      return std::string("cannot write the part's print sheet ") + part.print_sheet;
    DeleteFile(part.drawing);
    DivFile_PutPath(part.drawing, sizeof part.drawing, tyc);
    part.width = rect[3];
    part.height = rect[2];
  }
  return {};
}

}  // namespace

int DivideSheet_TurnSheet(VekSheetRecord* record, DivTurn* turn) {
  *turn = DivTurn{};
  if (!(record->drawing_width < record->drawing_height)) return 0;
  const int machine = VekSheet_MachineId(record);
  char fresh[MAX_PATH] = "", path[MAX_PATH] = "";
  if (!TmpFile_UniqueName(machine, fresh) || !Path_ReplaceName(fresh, kTurnedDrawingName, path, sizeof path) ||
      !Fits(path, sizeof record->drawing_path)) {
    DbgPrt_Printf("DivideSheet_TurnSheet no room for %s: the sheet stays as it is\n", kTurnedDrawingName);
    return 0;
  }
  Mtx matrix{};
  Mtx_Compose(&matrix, 0, record->drawing_width, 3 * M_PI / 2, 1, 1);
  double rect[4] = {};
  if (!CopyTurned(record->drawing_path, path, &matrix, rect)) {
    DbgPrt_Printf("DivideSheet_TurnSheet cannot turn %s: the sheet stays as it is\n", record->drawing_path);
    return 0;
  }
  turn->turned = true;
  std::memcpy(turn->drawing_path, record->drawing_path, sizeof turn->drawing_path);
  turn->width = record->drawing_width;
  turn->height = record->drawing_height;
  turn->extent_x = record->print.extent_x;
  turn->extent_y = record->print.extent_y;
  turn->turned_path = path;
  record->drawing_width = record->print.extent_x = rect[3];
  record->drawing_height = record->print.extent_y = rect[2];
  SetPath(record->drawing_path, sizeof record->drawing_path, path);
  return 1;
}

void DivideSheet_UndoTurn(VekSheetRecord* record, DivTurn* turn) {
  if (!turn->turned) return;
  std::memcpy(record->drawing_path, turn->drawing_path, sizeof record->drawing_path);
  record->drawing_width = turn->width;
  record->drawing_height = turn->height;
  record->print.extent_x = turn->extent_x;
  record->print.extent_y = turn->extent_y;
  if (!turn->turned_path.empty()) DeleteFile(turn->turned_path.c_str());
  turn->turned = false;
}

int DivideSheet_Cut(const DivJobOptions& options, int descending, VekSheetRecord* record, const DivTable* table,
                    const DivTurn* turn, std::string* problem) {
  const Fail fail{problem};
  const int machine = VekSheet_MachineId(record);
  char dir[MAX_PATH] = "";
  if (!VekIni_GetTmp100Dir(machine, dir)) return fail("no temporary folder for machine " + std::to_string(machine));

  // Face 1 cuts the sheet's drawing; a back side cuts its mirrored copy.
  const bool back = record->print.mirror != 1;
  std::string drawing = record->drawing_path;
  if (back) {
    char mirrored[MAX_PATH] = "";
    if (!VekDos_MakeReverseDraft(record->drawing_path, record->drawing_width, record->drawing_height, mirrored,
                                 machine))
      return fail(std::string("cannot mirror ") + record->drawing_path);
    drawing = mirrored;
  }
  auto drop_mirror = [&] {
    if (back) DeleteFile(drawing.c_str());
  };
  char base[MAX_PATH] = "";
  Path_BaseName(drawing.c_str(), base, sizeof base);
  const std::string folder = std::string(dir) + "\\";
  const std::string ps = folder + base + ".PS", end = folder + base + ".END", inf_path = folder + kLSeatInfName;
  const WorkFolder work(folder + kLDivWorkFolderName, folder);
  const std::string work_end = work.path() + "\\" + base + ".END";
  if (!work.made()) {
    drop_mirror();
    return fail(work.problem());
  }

  // Every path must fit its field whole: a cut path would name another
  // file, so the job stops before anything is written.
  VekLSeatInf inf;
  if (!VekLSeatInf_Make(&inf, drawing, ps, *table, work_end)) {
    drop_mirror();
    return fail("a path does not fit the parameter file: " + drawing + ", " + ps + ", " + work_end);
  }
  if (!VekPrn_MakePrintSheet(ps.c_str(), &record->print)) {
    drop_mirror();
    return fail("cannot write the print sheet " + ps);
  }
  // The cutting program must not start from a missing or partial file.
  if (VekLSeatInf_Write(inf_path, inf) != 0) {
    DeleteFile(ps.c_str());
    drop_mirror();
    return fail("cannot write the parameter file " + inf_path);
  }

  const intptr_t status = Exe_Spawn(0, options.cutter, options.cutter, inf_path.c_str(), nullptr);
  if (status == -1) {
    DbgPrt_Printf("DivideSheet_Cut DosExecPgm InfFile[%s] status=%d\n", inf_path.c_str(), static_cast<int>(status));
    drop_mirror();
    if (problem) *problem = std::string("cannot start ") + options.cutter;
    return 0;
  }
  DeleteFile(ps.c_str());
  DeleteFile(inf_path.c_str());
  if (status != 0) {
    drop_mirror();
    return fail(std::string(options.cutter) + " ended with " + std::to_string(static_cast<int>(status)));
  }

  if (options.dialog) PostMessageA(options.dialog, WM_USER_WORKEND, 1, 0);
  drop_mirror();

  // The list comes from another program: it is read whole and checked, and
  // worked on in memory; the file changes once, at the end.
  std::vector<DivEndRecord> parts;
  if (std::string why = DivEnd_Read(work_end, &parts); !why.empty()) return fail(why);
  if (back) {
    if (std::string why = BackParts(&parts, machine); !why.empty()) return fail(why);
  }
  if (turn && turn->turned) {
    if (std::string why = TurnPartsBack(&parts, record->drawing_height); !why.empty()) return fail(why);
  }
  // 降順: the last part the cutter wrote comes first, reversed here with the
  // rest of the list's changes so the file is written once.
  if (descending) std::reverse(parts.begin(), parts.end());
  if (std::string why = PutInPlace(&parts, work, folder, end); !why.empty()) return fail(why);
  record->print.sheet_sub_kind = kLongSheetKind;
  return 1;
}
