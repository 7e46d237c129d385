// The receiving side of the job pipe, as an engine over a block stream: the
// pipe thread (throw_control.h) feeds it a client's connection, tests and
// fuzzing feed it memory.
//
// A job is acknowledged (its last 4-byte reply) only when it is whole and
// durable: every file stored and flushed, the ".PS" files written and the
// job's save file written under its temporary name and made the job's right
// before the reply (its folder synced after it). Anything short of that drops the job with every
// file it stored, and the sender, without its last reply, keeps it.
// Wire input is bounded before it is used: tags and controls in every
// header, file sizes, ids, image and companion counts, record texts and the
// sender's path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/devdef/device_def.h"
#include "toolframe/printsheet/sheet_job.h"

// A connection's bytes. Read gives exactly count bytes or fewer when the
// stream ended or failed (or ran out of time); Write all or false.
class VekThrowStream {
 public:
  virtual ~VekThrowStream() = default;
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual bool Write(const void* buffer, size_t count) = 0;
};

struct VekThrowReception {
  int machine_id = 0;
  // The receiving machine's device record, copied into every sheet record.
  VekDeviceDef own_device{};
  // Flush stored files before the acknowledgement (off: benchmark seam).
  bool flush = true;
  // The operator's error boxes ("VEK PipeError"); they must not block.
  std::function<void(const std::string& text)> report;
  // The operator's message program, for a refused job (full list).
  std::function<void(const std::string& text)> message;
  // Writes the job's save file whole before the last reply: 1 written.
  std::function<int(VekSheetJob* job)> write_job_file;
  // Makes that file the job's right before the reply (none: write_job_file
  // made it so already); a file written and never made the job's counts for
  // nothing at the next start. 1 done.
  std::function<int(const VekSheetJob* job)> commit_job_file;
  // After the reply: the job's file made durable on the disk (none: it is).
  std::function<void(const VekSheetJob* job)> settle_job_file;
};

enum class VekThrowResult {
  kJob,        // a whole job, acknowledged; the caller hands it over
  kDropped,    // refused or broken; nothing of it is left
  kStop,       // a stop block from this process
  kClosed,     // the connection ended before a job began
};

// Receives one job from the stream. in_process: the connection comes from
// this process (only then is a stop block honoured). On kJob, *job holds it
// and its place in the list's count is reserved (job->counted).
VekThrowResult VekThrow_ReceiveJob(VekThrowStream& stream, const VekThrowReception& reception, bool in_process,
                                   std::unique_ptr<VekSheetJob>* job);
