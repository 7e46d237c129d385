/*
 * Holds the process's single job from reading to writing. VekPen_ReadJob frees any earlier job,
 * then reads the frame file into one block and links it. For two or more records it copies the
 * first one as the combined record, renamed "シート全体反映". VekPen_FinishJob may copy the combined pen
 * groups into each record and write the block back, and it frees the job in every case. The start
 * checks read fixed byte positions of the first record, so they need a job that was read.
 */
#include "tools/pen/pen_job.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/text.h"
#include "toolframe/printsheet/sheet_links.h"
#include "tools/controls/dlg_helpers.h"
#include "tools/frame/frame_file.h"

const char kVekPenCombinedName[] = "シート全体反映";

namespace {

uint8_t* Bytes(VekSheetRecord* record) { return reinterpret_cast<uint8_t*>(record); }

// Standard output is the operator's terminal or a log: UTF-8.
void PrintUtf8Line(const std::string& cp932) {
  // When the CP932 text cannot be converted, its raw bytes are printed.
  const std::string text = Kernel_Cp932ToUtf8(cp932).value_or(cp932);
  std::fprintf(stdout, "%s\n", text.c_str());
  std::fflush(stdout);
}

}  // namespace

VekPenJob& VekPen_Job() {
  static VekPenJob job;
  return job;
}

int VekPen_ReadJob(const char* path, VekPenJob* job) {
  VekPen_FreeJob(job);
  VekSheetRecord* block = nullptr;
  int count = 0;
  // An unreadable file, zero records or a null block leave the job empty, and any block that was
  // read is freed.
  if (!path || !FrameExeFile_Read(path, &block, &count) || count < 1 || !block) {
    FrameExeFile_Free(block);
    return 0;
  }
  job->frame_path = path;
  job->records = block;
  job->count = count;
  VekSheet_LinkBlock(block, count);
  if (count >= 2) {
    job->combined = std::make_unique<VekSheetRecord>(block[0]);
    // The name field is cleared first, so none of the first sheet's name stays behind the shorter
    // combined name and its terminator.
    std::memset(job->combined->sheet_name, 0, sizeof job->combined->sheet_name);
    std::memcpy(job->combined->sheet_name, kVekPenCombinedName, sizeof kVekPenCombinedName);
  }
  return 1;
}

void VekPen_FreeJob(VekPenJob* job) {
  if (job->records) {
    VekSheet_UnlinkBlock(job->records);
    FrameExeFile_Free(job->records);
  }
  job->records = nullptr;
  job->count = 0;
  job->combined.reset();
  job->combined_chosen = false;
  job->frame_path.clear();
}

int VekPen_CheckClass(const VekPenJob& job) {
  // Class 1 gives 0 and any other class gives start code 2; records[0] is read without a check.
  return VekPrn_OutputClass(VekSheet_Kind(&job.records[0])) == 1 ? 0 : 2;
}

bool VekPen_ColoursFromDrawing(const VekPenJob& job) {
  return reinterpret_cast<const uint8_t*>(&job.records[0])[kVekPenFromDrawingAt] == 1;
}

VekSheetRecord* VekPen_StartRecord(VekPenJob& job) {
  return job.combined ? job.combined.get() : job.records;
}

bool VekPen_IsCombined(const VekPenJob& job, const VekSheetRecord* record) {
  return record && record == job.combined.get();
}

int VekPen_FinishJob(VekPenJob* job, int write) {
  int result = 0;
  if (write && job->records) {
    // Only the 301 pen-group bytes from offset 2486 are copied, so each sheet keeps its other
    // settings.
    if (job->combined && job->combined_chosen)
      for (int i = 0; i < job->count; ++i)
        std::memcpy(Bytes(&job->records[i]) + kVekPenGroupsAt, Bytes(job->combined.get()) + kVekPenGroupsAt,
                    kVekPenGroupsSize);
    if (!FrameExeFile_Write(job->frame_path.c_str(), job->records, job->count)) {
      const std::string box = std::string("シート情報を書き込めません。\n") + job->frame_path;
      Msg_PrintInfo(0, box.c_str());
      PrintUtf8Line("VEKｲﾝﾌｫﾒｰｼｮﾝ･ﾌｧｲﾙを開けません [" + job->frame_path + "]");
      result = 1;
    }
  }
  // The job is freed whether the write succeeded, failed or was not asked for.
  VekPen_FreeJob(job);
  return result;
}
