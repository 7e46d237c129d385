// The device link: orders to a machine's device main program and the watch
// of its status messages. One process holds one link at a time.
//
// Orders: "\PIPE\MD<mid>", one 2048-byte DevOrder written, the answer read
// back into it. Status: this process serves "\PIPE\DMI<mid>-<kind>" (kind 1
// the spooler, 31 the paper orientation tool, 32 the special printing tool)
// and holds the mutex "SEM32_VEK_DMI<mid>-<kind>" while its watch thread
// runs; the thread echoes each message and posts it as
// kDevStatusWindowMessage (status_ring.h) to the target window.
//
// Nothing here waits without limit: an order gives up after 30 s (opening
// and each transfer), the unlink after 2 s, and closing the pipe ends a
// watch that is stuck on a peer.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"
#include "tools/devlink/dev_records.h"
#include "tools/devlink/status_ring.h"

struct VekPrintCondition;
struct VekSheetRecord;

constexpr int kDevListenerSpooler = 1;
constexpr int kDevListenerPaperTool = 31;
constexpr int kDevListenerSpecialTool = 32;

// The answer of an order that did not go out or got no answer.
constexpr uint16_t kDevOrderFailed = 0xFFFF;
constexpr DWORD kDevOrderTimeoutMs = 30000;
constexpr DWORD kDevUnlinkTimeoutMs = 2000;

// Opens the link: the status pipe and its mutex (Dev_to_MainWatchInit),
// the device byte from the machine's device definition. Returns 1.
int Dev_to_MainLink(int machine_id, int kind);
// Forms the status pipe's name into out_name (kDevPipeNameSize bytes, may be
// null), creates its server end and the mutex, owned by the calling thread.
// Failures are traced; the link stays usable for orders. 1 when both exist.
int Dev_to_MainWatchInit(int machine_id, int kind, char* out_name);
// Starts the watch thread for the window and lets it take the mutex (the
// calling thread must be the one that made the link).
void Dev_to_MainWatchStart(HWND window);
// Starts the watch when it does not run, else makes the window the target.
void Dev_to_MainWatchAttach(HWND window);
void Dev_to_MainWatchRetarget(HWND window);
void Dev_to_MainWatchRelease();
// Posts the made-up end of a job that never reached the device: state 3,
// sub-state 5 (failed), so the window does not wait for an end that never
// comes.
void Dev_to_MainPostEnd(HWND window);
// Ends a running watch through its own pipe with a state-255 message; the
// watch echoes it and posts it to the target. Does nothing when no watch
// runs; gives up after 2 s.
void Dev_to_MainWatchUnLink(int machine_id, int kind);
// Closes the pipe and the mutex; a watch still blocked on the pipe ends and
// is joined.
void Dev_to_MainWatchClose();
// Unlink, close, forget the link. Returns 1.
int Dev_to_MainClose(int machine_id, int kind);

// The link's machine id (0 without a link) and the status pipe name every
// order carries ("" without a link).
int DevLink_MachineId();
const char* DevLink_StatusPipeName();
// Whether the watch thread is alive.
bool DevLink_WatchRunning();

// One order exchange with the device main program of the machine: 1 when
// the whole answer came back into the order, else 0 (reported: console line
// when no program serves the machine, error boxes owned by the window).
int Main2DevOrder(HWND window, int machine_id, DevOrder* order);

// Order builders. Each answers the device's reply word, or kDevOrderFailed
// when the order did not go out or its answer did not come back (no port,
// a path that does not fit its field, no or a hung device main program).
// Kind 1: when the answer is anything but 0 the made-up end (sub-state 5) is
// posted to the window, as no job runs whose end would come.
uint16_t DevOrder_PrintJob(HWND window, const char* sheet_path, const char* drawing_path, int unused,
                           int flag);
// Kind 2; mode: the sheet's pen setting of holder kind 13, else 1.
uint16_t DevOrder_CoordReadBegin(HWND window, const VekSheetRecord* record);
uint16_t DevOrder_CoordReadNext(HWND window);   // kind 11: 0 once sent
uint16_t DevOrder_CoordReadEnd(HWND window);    // kind 3: 0 once sent
// Writes the condition to "MANUAL.PS" in the machine's spool folder and
// sends kind 4 with that path; the file is removed again when this fails.
uint16_t DevOrder_ManualOpen(HWND window, const VekPrintCondition* condition);
uint16_t DevOrder_ManualMove(HWND window, double x, double y);
uint16_t DevOrder_ManualSwitch(HWND window, int flag);
// Kind 6, then the manual print condition file is removed and forgotten.
// 0 once sent.
uint16_t DevOrder_ManualClose(HWND window);

// Test seams. The port code of a machine (default: SovGetWhereVEKDevice with
// this computer's net id); null restores it. The time limit of orders.
void DevLink_SetPortAnswer(std::function<int(int machine_id, int netid)> answer);
void DevLink_SetOrderTimeout(DWORD ms);
