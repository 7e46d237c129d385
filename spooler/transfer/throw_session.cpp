// The sending side of the job pipe: open (with the local retries), header,
// files and reply, each failure reported through the pipe error box.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/pipe_error_box.h"
#include "maker/ports/sov_net.h"
#include "platform/kernel/files.h"
#include "spooler/transfer/throw_pipe_stream.h"
#include "spooler/transfer/throw_remote.h"
#include "spooler/transfer/throw_remote_internal.h"
#include "spooler/transfer/throw_send.h"
#include "spooler/machine/machine.h"

namespace {

// 30 tries two seconds apart: a started local spooler gets up to 60 s to open its pipe.
constexpr int kOpenTries = 30;
constexpr DWORD kOpenPauseMs = 2000;

// Process-wide replacements for the sleep, error box and starter, guarded by one mutex. Each user
// copies its function under the lock and calls it after releasing it, so a callback runs without
// the lock held.
struct Seams {
  std::mutex lock;
  std::function<void(DWORD)> sleep;
  std::function<void(HWND, const char*)> box;
  std::function<int(long)> start;
};

Seams& SessionSeams() {
  static Seams seams;
  return seams;
}

void ErrorBox(HWND owner, const char* text) {
  std::function<void(HWND, const char*)> box;
  {
    std::lock_guard<std::mutex> hold(SessionSeams().lock);
    box = SessionSeams().box;
  }
  // With no box set, the default pipe error box is shown.
  if (box) box(owner, text);
  else VekPipe_ErrorBox(owner, text);
}

}  // namespace

void ThrowRemote_Sleep(DWORD ms) {
  std::function<void(DWORD)> sleep;
  {
    std::lock_guard<std::mutex> hold(SessionSeams().lock);
    sleep = SessionSeams().sleep;
  }
  // With no sleep set, the thread itself sleeps.
  if (sleep) sleep(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Hands the text to the operator's message program with 0 as its first argument.
void ThrowRemote_Message(const char* text) { VekTool_RunMsg(0, text); }

void VekThrow_SetSleep(std::function<void(DWORD)> sleep) {
  std::lock_guard<std::mutex> hold(SessionSeams().lock);
  SessionSeams().sleep = std::move(sleep);
}

void VekThrow_SetStarter(std::function<int(long)> start) {
  std::lock_guard<std::mutex> hold(SessionSeams().lock);
  SessionSeams().start = std::move(start);
}

void VekThrow_SetErrorBox(std::function<void(HWND, const char*)> box) {
  std::lock_guard<std::mutex> hold(SessionSeams().lock);
  SessionSeams().box = std::move(box);
}

int VekThrow_Open(VekThrowSession* session, const char* prefix, long machine_id) {
  char name[MAX_PATH];
  // The pipe name is prefix, pipe prefix and machine id, e.g. "" with machine 5 gives the local
  // pipe ending in 5.
  std::snprintf(name, sizeof name, "%s%s%ld", prefix ? prefix : "", kVekThrowPipePrefix, machine_id);
  // The cabinet folders are asked for again at the first file of each opened session.
  session->cabinets_known = false;  // a reopened session sends another job
  session->pipe = Nmp_Open(name);
  if (session->pipe != INVALID_HANDLE_VALUE) return 1;
  char text[512];
  // A remote target's spooler is never started: a message is shown and 0 returned.
  if (prefix && prefix[0]) {
    std::snprintf(text, sizeof text, "%sのVEKｽﾌﾟｰﾗが起動されていません [%s]", prefix, name);
    ThrowRemote_Message(text);
    return 0;
  }
  std::function<int(long)> start;
  {
    std::lock_guard<std::mutex> hold(SessionSeams().lock);
    start = SessionSeams().start;
  }
  // The starter seam replaces VekTool_StartKzmMain when set.
  if (!(start ? start(machine_id) : VekTool_StartKzmMain(machine_id))) {
    ThrowRemote_Message("投入先のVEKを起動できません｡VEKを起動しておいてから再実行して下さい｡ ");
    return 0;
  }
  // Every retry waits first; after 30 failures 0 comes back without a message.
  for (int i = 0; i < kOpenTries; ++i) {
    ThrowRemote_Sleep(kOpenPauseMs);
    session->pipe = Nmp_Open(name);
    if (session->pipe != INVALID_HANDLE_VALUE) return 1;
  }
  return 0;
}

int VekThrow_SendHeader(VekThrowSession* session, const VekThrowHeader* header) {
  // The tag is checked before anything is written.
  if (std::strncmp(header->tag, "HEADINF", 8) != 0) {
    ErrorBox(session->owner, "投入ﾍｯﾀﾞｰ情報ﾌｫｰﾏｯﾄﾐｽ");
    return 0;
  }
  DWORD written = 0;
  // A short write counts as a failure as much as a failed one.
  if (!Nmp_Write(session->pipe, header, sizeof *header, &written) || written != sizeof *header) {
    char text[160];
    std::snprintf(text, sizeof text, "投入先VEKｽﾌﾟｰﾗとの通信(ﾍｯﾀﾞｰ)が中断されました w=%ld", static_cast<long>(written));
    ErrorBox(session->owner, text);
    return 0;
  }
  return 1;
}

int VekThrow_SendFile(VekThrowSession* session, VekThrowFileHeader* header) {
  // FILEOUT blocks, which end the job at the receiver, pass through here as well.
  if (std::strncmp(header->tag, "FILEINF", 8) != 0 && std::strncmp(header->tag, "FILEOUT", 8) != 0) {
    ErrorBox(session->owner, "ﾍｯﾀﾞｰﾌｫｰﾏｯﾄﾐｽ");
    return 0;
  }
  // The path is copied with one spare zero byte.
  char path[sizeof header->path + 1] = {};
  std::memcpy(path, header->path, sizeof header->path);
  char text[640];
  if (!session->cabinets_known) {
    VekThrow_CabinetFolders(&session->cabinets);
    session->cabinets_known = true;
  }
  int cabinet = VekThrow_CabinetKindIn(session->cabinets, path);
  // A cabinet file sends only its header: a missing file goes as size 0, and a larger one is
  // clamped to 0x7FFFFFFF.
  if (cabinet) {
    // The receiver copies it from the shared cabinet folder: only the
    // header, with the true size, goes.
    int64_t size = ThrowRemote_FileSize(path);
    header->size = size < 0 ? 0 : static_cast<int32_t>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
    DWORD written = 0;
    if (!Nmp_Write(session->pipe, header, sizeof *header, &written) || written != sizeof *header) {
      std::snprintf(text, sizeof text, "投入先VEKｽﾌﾟｰﾗとの通信(初期情報)が中断されました w=%ld", static_cast<long>(written));
      ErrorBox(session->owner, text);
      return 0;
    }
    // Kind 6 needs no further check; any other kind needs the handshake query to give 0.
    return cabinet == 6 || SovNet_NetWark_QueryHandShake(1) == 0 ? 1 : 0;
  }
  VekThrowPipeStream stream(session->pipe);
  switch (VekThrow_SendFileBlocks(stream, header, path)) {
    case VekThrowSendResult::kSent:
      return 1;
    case VekThrowSendResult::kMissing:
      std::snprintf(text, sizeof text, "投入ﾌｧｲﾙを開けません  ThrowPrintFile[%s] 投入種別[%d]", path, header->file_id);
      break;
    case VekThrowSendResult::kTooLarge:
      std::snprintf(text, sizeof text, "投入ﾌｧｲﾙが大きすぎます(2GByte以上) [%s]", path);
      break;
    case VekThrowSendResult::kChanged:
      std::snprintf(text, sizeof text, "投入ﾌｧｲﾙが送信中に変更されました [%s]", path);
      break;
    case VekThrowSendResult::kBroken:
      // The write count in this message is always 0.
      std::snprintf(text, sizeof text, "投入先VEKとの通信(ﾌｧｲﾙ転送)が中断されました R=%ld w=%ld [%s]",
                    static_cast<long>(header->size), 0L, path);
      break;
  }
  ErrorBox(session->owner, text);
  return 0;
}

int VekThrow_ReadReply(VekThrowSession* session) {
  int32_t reply = -1;
  DWORD got = 0;
  // Only the length of the reply is checked, never its value.
  if (!Nmp_Read(session->pipe, &reply, sizeof reply, &got) || got != sizeof reply) {
    char text[160];
    std::snprintf(text, sizeof text, "投入先VEKﾒｲﾝｳｨﾝﾄﾞから完了通知が戻りません  R=%ld", static_cast<long>(got));
    ErrorBox(session->owner, text);
    return 0;
  }
  return 1;
}

void VekThrow_Close(VekThrowSession* session) {
  // Closing twice is harmless: the handle is reset to invalid.
  if (session->pipe != INVALID_HANDLE_VALUE) Nmp_Close(session->pipe);
  session->pipe = INVALID_HANDLE_VALUE;
}
