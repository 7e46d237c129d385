// The list in memory and the operations that change it; each change is on
// the disk before it returns.
#include <cstring>
#include <memory>

#include "platform/kernel/files.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/reservations/queue_internal.h"
#include "spooler/machine/machine.h"
#include "toolframe/printsheet/fixed_text.h"

namespace {

std::vector<std::unique_ptr<QueueJob>> g_jobs;

QueueJob* jobAt(int position) {
  if (position < 1 || position > static_cast<int>(g_jobs.size())) return nullptr;
  return g_jobs[position - 1].get();
}

long lastNumber() { return g_jobs.empty() ? 0 : g_jobs.back()->sheets->number; }

}  // namespace

std::vector<std::unique_ptr<QueueJob>>& Queue_Jobs() { return g_jobs; }

void VekQueue_MakeNodes(const VekSheetJob& job, std::vector<VekQueueNode>& nodes) {
  nodes.assign(job.Count(), VekQueueNode{});
  for (size_t i = 0; i < job.Count(); ++i) {
    VekQueueNode& node = nodes[i];
    std::memset(&node, 0, sizeof node);
    const VekSheetRecord* record = job.Sheet(i);
    char path[sizeof record->drawing_path + 4];
    VekSheet_DrawingPath(record, path, sizeof path);
    // The drawing path with ".PS" in place of its extension.
    const std::string ps = Queue_BaseOf(path) + ".PS";
    FixedText_Put(node.ps_path, sizeof node.ps_path, ps.c_str());
    node.state = kVekJobInstruction;
    node.job_size = VekSheet_ReceivedBytes(job.First());
    if (i == 0) VekQueue_DisplayText(record, node.display);
  }
}

int VekQueue_WriteJobFile(VekSheetJob* job) {
  if (!VekQueue_WritePendingJobFile(job)) return 0;
  const int done = VekQueue_CommitJobFile(job);
  VekQueue_SyncFolder();
  return done;
}

int VekQueue_WritePendingJobFile(VekSheetJob* job) {
  if (!job || job->Count() == 0) return 0;
  if (job->number <= 0) job->number = VekQueue_TakeNumber();
  std::vector<VekQueueNode> nodes;
  VekQueue_MakeNodes(*job, nodes);
  return QueueFile_WritePending(job->number, nodes, *job);
}

int VekQueue_CommitJobFile(const VekSheetJob* job) {
  return job && job->number > 0 && QueueFile_CommitPending(job->number);
}

void VekQueue_SyncFolder() {
  if (Queue_Flushes()) Kernel_SyncFolder(VekQueue_SpoolDir());
}

void Queue_TellOperator(const char* text) { VekTool_RunMsg(0, text); }

int VekQueue_Add(HWND /*dialog*/, VekSheetJob* job) {
  if (!job || job->Count() == 0) return 0;
  if (!job->counted) {
    if (!VekQueue_ReserveJob()) {
      char text[256];
      VekQueue_FullMessage(job->First(), text, sizeof text);
      Queue_TellOperator(text);
      return 0;
    }
    job->counted = true;
  }
  auto entry = std::make_unique<QueueJob>();
  VekQueue_MakeNodes(*job, entry->nodes);
  entry->sheets.reset(job);
  int ok = 1;
  // The reception's file, when it wrote one: read once, which tells whether
  // it is still there and whether it holds the job as listed.
  const QueueFileMatch held =
      job->number > 0 ? QueueFile_Compare(job->number, QueueFile_Bytes(entry->nodes, *job)) : QueueFileMatch::kMissing;
  if (held != QueueFileMatch::kMissing) {
    // The reception's file: kept, and moved behind the last job's number when
    // a renumbering overtook it. Should that rename fail the job still has
    // its file; only its place after a restart may differ.
    if (job->number <= lastNumber()) Queue_Renumber(*entry);
    // The dialog may have changed the records since the reception wrote
    // them (a printer-driver machine's default printer and paper): a file
    // that no longer holds the job as listed is rewritten, else a kill would
    // bring the job back without those changes. Should that write fail the
    // older file still holds the job: it stays listed, and the changes go
    // with its next rewrite.
    if (held == QueueFileMatch::kDiffers && !QueueJob_Write(*entry)) entry->records_changed = true;
  } else {
    job->number = VekQueue_TakeNumber();
    ok = QueueJob_Write(*entry);
  }
  if (!ok) {
    entry->sheets.release();  // the caller keeps the job
    return 0;
  }
  Queue_NumberAbove(job->number);
  g_jobs.push_back(std::move(entry));
  return 1;
}

int VekQueue_Delete(int position) {
  QueueJob* job = jobAt(position);
  if (!job) return 0;
  std::unique_ptr<QueueJob> leaving = std::move(g_jobs[position - 1]);
  g_jobs.erase(g_jobs.begin() + (position - 1));
  // The save file goes first: a kill from here on never brings back a job
  // whose files are half deleted.
  QueueFile_Remove(leaving->sheets->number);
  Queue_DeleteSheetFiles(leaving->nodes);
  if (leaving->sheets->counted) VekQueue_ReleaseJob();
  return 1;
}

void VekQueue_Discard(VekSheetJob* job) {
  if (!job) return;
  std::unique_ptr<VekSheetJob> owned(job);
  QueueFile_Remove(job->number);
  // So is a save file the reception wrote and never made the job's.
  if (job->number > 0) {
    QueueFile_DropPending(job->number);
    char temp[300];
    VekQueue_TempFilePath(job->number, temp, sizeof temp);
    DeleteFile(temp);
  }
  std::vector<VekQueueNode> nodes;
  VekQueue_MakeNodes(*job, nodes);
  Queue_DeleteSheetFiles(nodes);
  if (job->counted) VekQueue_ReleaseJob();
}

int VekQueue_Count() { return static_cast<int>(g_jobs.size()); }

int VekQueue_Sync(int position) {
  QueueJob* job = jobAt(position);
  if (!job) return 0;
  // The nodes follow the records' paths; states, flags and texts stay.
  std::vector<VekQueueNode> fresh;
  VekQueue_MakeNodes(*job->sheets, fresh);
  if (fresh.size() != job->nodes.size()) {
    fresh.front().state = job->nodes.front().state;
    job->nodes = fresh;
  }
  for (size_t i = 0; i < fresh.size(); ++i)
    std::memcpy(job->nodes[i].ps_path, fresh[i].ps_path, sizeof fresh[i].ps_path);
  return QueueJob_Write(*job);
}

void VekQueue_MarkChanged(int position) {
  if (QueueJob* job = jobAt(position)) job->records_changed = true;
}

void VekQueue_Free() {
  for (auto& job : g_jobs)
    if (job->sheets->counted) VekQueue_ReleaseJob();
  g_jobs.clear();
}

VekQueueNode* VekQueue_JobNode(int position) {
  QueueJob* job = jobAt(position);
  return job ? &job->nodes.front() : nullptr;
}

VekSheetJob* VekQueue_JobSheets(int position) {
  QueueJob* job = jobAt(position);
  return job ? job->sheets.get() : nullptr;
}

VekQueueNode* VekQueue_SheetNode(int position, int sheet) {
  QueueJob* job = jobAt(position);
  if (!job || sheet < 0 || sheet >= static_cast<int>(job->nodes.size())) return nullptr;
  return &job->nodes[sheet];
}

VekSheetRecord* VekQueue_SheetRecord(int position, int sheet) {
  QueueJob* job = jobAt(position);
  return job && sheet >= 0 ? job->sheets->Sheet(static_cast<size_t>(sheet)) : nullptr;
}

int VekQueue_HeadState() { return g_jobs.empty() ? 0 : g_jobs.front()->nodes.front().state; }

bool VekQueue_HeadAwaitsOperator() {
  const int state = VekQueue_HeadState();
  return !g_jobs.empty() && (state == kVekJobInstruction || state == kVekJobError);
}

void VekQueue_SetState(int position, int state) {
  if (QueueJob* job = jobAt(position)) job->nodes.front().state = state;
}

int VekQueue_MarkSelection(HWND dialog) {
  if (g_jobs.size() < 2) return 0;
  QueueJob& head = *g_jobs.front();
  head.nodes.front().selected = head.nodes.front().state == kVekJobInstruction ? 1 : 0;
  HWND list = GetDlgItem(dialog, kVekQueueListBox);
  for (size_t i = 1; i < g_jobs.size(); ++i) {
    const LRESULT sel = list ? SendMessageA(list, LB_GETSEL, i - 1, 0) : 0;
    g_jobs[i]->nodes.front().selected = sel > 0 ? 1 : 0;
  }
  return 1;
}

void VekQueue_ClearSelection() {
  for (size_t i = 1; i < g_jobs.size(); ++i) g_jobs[i]->nodes.front().selected = 0;
}

void VekQueue_CopyHeadRecord(VekSheetRecord* out) {
  if (g_jobs.empty() || !out) return;
  std::memcpy(out, g_jobs.front()->sheets->First(), sizeof *out);
  VekSheet_ClearLink(out);
}

void VekQueue_SetHeadSheet(const VekSheetRecord* record) {
  if (g_jobs.empty() || !record) return;
  std::memcpy(&g_jobs.front()->sheets->First()->print, &record->print, sizeof record->print);
  VekQueue_Sync(1);
}
