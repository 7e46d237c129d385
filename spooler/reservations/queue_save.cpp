// Shut-down: every job's save file current, every sheet's print sheet
// written, the list freed. The files stay: they are the list.
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "spooler/reservations/queue_internal.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/print_sheet_file.h"

int VekSpool_QueueSave() {
  int result = 1;
  for (auto& job : Queue_Jobs()) {
    if (job->nodes.front().state != job->written_state || job->records_changed) {
      bool open_failed = false;
      if (!QueueJob_Write(*job, &open_failed)) {
        char path[300];
        VekQueue_SaveFilePath(job->sheets->number, path, sizeof path);
        Msg_PrintError(0, open_failed ? ("ｽﾌﾟｰﾙﾊﾞｯﾌｧ保存ﾌｧｲﾙを開けません [" + std::string(path) + "]").c_str()
                                      : "ｽﾌﾟｰﾙﾊﾞｯﾌｧ保存ﾌｧｲﾙに書き込めません");
        result = 0;  // the older save file still holds the job
      }
    }
    for (size_t i = 0; i < job->nodes.size(); ++i) {
      char ps[sizeof job->nodes[i].ps_path + 1];
      VekQueueNode_PsPath(&job->nodes[i], ps, sizeof ps);
      if (!VekPrn_MakePrintSheet(ps, &job->sheets->Sheet(i)->print)) {
        DbgPrt_Printf("VekSpool_QueueSave !MakePrintSheet[%s]\n", ps);
        result = 0;
      }
    }
  }
  VekQueue_Free();
  return result;
}
