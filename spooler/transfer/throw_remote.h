// Job transfer: a chain of sheet records with all their files thrown to
// another spooler's job pipe ("[\\NAME]\PIPE\VEK\APM<mid>"), or copied into
// the YQ system's job folder.
//
// Everything a transfer needs lives in its call (the session owns the pipe
// handle), so a spooler may run one off its dialog's thread. The sources of
// a job are deleted only after its final reply (the FTF file last): a job
// the receiver did not acknowledge stays whole with its sender.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"
#include "spooler/transfer/throw_block.h"
#include "spooler/transfer/throw_cabinet.h"
#include "toolframe/printsheet/sheet_record.h"

// One transfer: its pipe and its owner window. The cabinet folders are asked
// for at its first file and serve the whole job, as the receiver asks for
// them once a job: both ends decide every file of it against the same
// folders.
struct VekThrowSession {
  HWND owner = 0;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  bool cabinets_known = false;
  VekThrowCabinets cabinets;
};

// Sends every sheet of the chain from `first` (VekSheet_Next) with its
// files; *prefix receives the network prefix ("" or "\\NAME"), psh_path the
// print-sheet pen file or null. 1 when every sheet was acknowledged.
int ThrowRemote(HWND owner, char* prefix, VekSheetRecord* first, const char* psh_path);
// Copies the job into the YQ job folder; the control file is renamed into
// place last. 1 written, 0 failed (a failed copy included).
int ThrowPrintData2YQ(HWND ignored, VekSheetRecord* first);

// --- The pipe side --------------------------------------------------------

// Opens "<prefix>\PIPE\VEK\APM<mid>". On this computer a missing spooler is
// started (KZMMAIN) and the open tried every 2 s, at most 30 times.
int VekThrow_Open(VekThrowSession* session, const char* prefix, long machine_id);
int VekThrow_SendHeader(VekThrowSession* session, const VekThrowHeader* header);
// Measures the file named by the header's path, sends the header and its
// data; files on the cabinet drives go without data (the receiver copies
// them from the shared folder).
int VekThrow_SendFile(VekThrowSession* session, VekThrowFileHeader* header);
int VekThrow_ReadReply(VekThrowSession* session);
void VekThrow_Close(VekThrowSession* session);

// --- Questions ------------------------------------------------------------

// Free megabytes of the target's spool drive (Q2SAPCAL).
long VekThrow_DriveFree(int network_index);
// Bytes of every file the chain would send; 0 when a drawing's pasted
// images cannot be read.
int64_t VekThrow_JobSize(HWND ignored, VekSheetRecord* first);
int VekThrow_IsV2Target(int network_index);
int VekThrow_ImageOk(int network_index, const char* image_path);
// 1 when the machine is 12003 and the .PPT names an existing job options
// file at 260 (its name into out, MAX_PATH bytes).
int VekThrow_JobOptionsOf(long machine_id, const char* ppt_path, char* out);
int VekThrow_Has64MB(VekSheetRecord* first);

// --- Test seams ---------------------------------------------------------

// The pauses of the open retries and of the YQ number waits (default: sleep).
void VekThrow_SetSleep(std::function<void(DWORD ms)> sleep);
// The start of a local target's spooler (default VekTool_StartKzmMain).
void VekThrow_SetStarter(std::function<int(long machine_id)> start);
// The pipe error box (default VekPipe_ErrorBox).
void VekThrow_SetErrorBox(std::function<void(HWND owner, const char* text)> box);
// The local time stamp of the YQ numbers (default the clock).
void VekThrow_SetYqClock(std::function<long()> clock);
