// The spooler program: one process per machine. It restores the machine's
// reservation list, serves the job pipe, shows its main dialog (headless
// unless presented) and hands each head job to the program that prints it:
// the device main program, the plot driver or a print engine.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "base/devdef/device_def.h"
#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_job.h"

// Template of the main dialog and its controls.
constexpr int kSpoolDialog = 100;
enum SpoolControl : int {
  kSpoolList = 102,
  kSpoolModeList = 107,
  kSpoolStateText = 109,
  kSpoolSheetText = 110,
  kSpoolMove = 111,
  kSpoolDelete = 112,
  kSpoolToTop = 113,
  kSpoolPaperTool = 115,
  kSpoolStart = 116,
  kSpoolPenCheck = 117,
  kSpoolStop = 118,
  kSpoolEnd = 119,
  kSpoolHardware = 120,
  kSpoolPaper = 121,
  kSpoolPenGroup = 122,
  kSpoolSpecial = 123,
  kSpoolSheetTool = 124,
  kSpoolPrinter = 125,
  kSpoolSimple = 126,
  kSpoolSendStatus = 139,
};
constexpr int kSpoolF8Command = 10368;

// Messages the other threads post to the dialog.
constexpr UINT kSpoolMsgJob = WM_USER + 0;         // lParam: VekSheetJob*, ownership with it
constexpr UINT kSpoolMsgStatus = WM_USER + 3;      // lParam: byte 2 of a device status message
constexpr UINT kSpoolMsgToolEnd = WM_USER + 4;     // lParam: the tool's end code
constexpr UINT kSpoolMsgRequest = WM_USER + 9;     // wParam request id, lParam parameter
constexpr UINT kSpoolMsgSendStatusClosed = WM_USER + 0x16;  // wParam 0x19990129, lParam 16
constexpr UINT kSpoolMsgPrinters = WM_USER + 0x17;

// Sub-states of a sheet's end (detail word of state 3).
constexpr int kSpoolEndDone = 0;
constexpr int kSpoolEndFailed = 5;
// The program ended by a signal: a crash or a kill.
constexpr int kSpoolEndCrashed = 6;

// Process-wide state of the spooler, owned by the main thread (the dialog's).
struct VekSpoolContext {
  long mid = 0;
  VekDeviceDef def{};
  int net_id = 0;
  HWND dialog = 0;
  bool devmain_used = true;
  HANDLE devmain = 0;
  // Counters of a multi-sheet or multi-page dispatch.
  int page_counter = 0;
  int sheet_counter = 0;
  int copy_counter = 0;
  // The operator asked to stop (118) since the last dispatch: a failed end
  // then ends the sheet instead of keeping it.
  bool stop_asked = false;
  // The head was handed out and its end has not arrived.
  bool dispatched = false;
  // The plot driver reported that it saw the stop (exit code 100).
  std::atomic<bool> stop_seen{false};
  // The output process of the sheet going out: its record is removed once
  // its end is in the list.
  std::atomic<unsigned> output_pid{0};
  // While a settings tool holds the monitor lock the start rule and the
  // list requests wait; a start asked meanwhile runs at the tool's end.
  bool tool_running = false;
  bool start_pending = false;
  bool no_confirm_open = true;
  // The send-status window is not shown (button 139 shows its first picture).
  bool send_status_off = true;
  bool shutting_down = false;
};
VekSpoolContext& VekSpool_Ctx();

// --- Programs ------------------------------------------------------------

// The program the spooler starts for a suite name ("DRVVK.EXE"): the name
// itself unless a test put another in its place (empty restores).
std::string VekSpool_ProgramName(const char* exe_name);
void VekSpool_SetProgram(const char* exe_name, const char* replacement);
// Runs the program with its arguments (argv[0] added) and waits: its exit
// code, or -1 when it could not be started.
int VekSpool_RunAndWait(const char* exe_name, const std::vector<std::string>& args);
// The same for an output program (the plot driver, a print engine) that
// puts out the job named `job`: its record (output_record.h) is written in
// the run folder and kept after its end, until the dialog has taken that
// end into the list (VekSpool_ForgetOutput), so a spooler killed meanwhile
// learns at its next start whether the job went out. *pid: the process's
// id, 0 when it was not started.
int VekSpool_RunOutputAndWait(const char* exe_name, const std::vector<std::string>& args, const std::string& job,
                              unsigned* pid);
// Lets the output programs' starts end: one under way has its record
// written first, and none starts after (the process may end at once, and
// an output program without its record would be unknown to the next
// start). Called as the spooler ends.
void VekSpool_CloseOutputStarts();
// Opens them again for a spooler started anew in the same process (a
// dialog made again after an end, as the dialog's tests do).
void VekSpool_OpenOutputStarts();
// The end of a sheet an exit code of the plot driver or of a print engine
// (VekSpool_RunAndWait's: -1 not started, a signal as process.h gives it)
// means: done only for 0; a signal, or the driver's 12 (its output program
// ended by one), is a crash; anything else a failure.
int VekSpool_DriverEnd(int code);
int VekSpool_EngineEnd(int code);
// The plot driver's parameter file of the machine ("<tmp>\<mid>.PM"); a
// driver holds it while it runs. Empty when the name does not fit.
std::string VekSpool_DriverParamPath(long mid);
// Ends what an earlier spooler of the machine left running and finishes
// the head job when its output program put it out after that spooler's
// end. Called at the start, before anything is dispatched.
void VekSpool_EndLeftOutputs();

// --- Start-up and shut-down ------------------------------------------------

// The main dialog start-up opens: its template, its procedure and the
// first start asked of it. The program hands it in, since the dialog sits
// above start-up (it shuts the spooler down when it closes).
struct VekSpoolMainDialog {
  void (*register_template)() = nullptr;
  DLGPROC proc = nullptr;
  int (*start_next)(HWND dialog) = nullptr;
};
int VekSpool_Main(int argc, char** argv, const VekSpoolMainDialog& main_dialog);
int VekSpool_Startup();
int VekSpool_Shutdown();
// Section "SWP" key VekManHwnd of the MidIni: where a second start finds us.
void VekSpool_WriteWindowHandle(HWND window);
int VekMetra_Exec(const char* path);
// "vekspool MID FILE": the file sent through VEKMETRA, or why not, in words
// naming the file on standard error. The exit code: 0 sent, 1 not.
int VekSpool_SubmitFile(const char* path);
// The sheet kind of a submitted file and its parameter word; 0 for none.
int VekSpool_MetraKind(const char* path, const char** word);
int DevMain_Start(const VekDeviceDef* def, HANDLE* process);
int DevMain_Stop();
// Test seam: how long DevMain_Stop waits for the device main program before
// it ends it (30 s), and how long the start-up waits for an old one to go.
void DevMain_SetWaits(DWORD stop_ms, DWORD stale_ms);

// --- Main dialog -----------------------------------------------------------

void VekSpool_RegisterTemplate();
INT_PTR VekSpool_DialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
void VekSpool_ShowHead(HWND dialog, int state);
void VekSpool_Enable(HWND dialog);
void VekSpool_DisableAll(HWND dialog);
void VekSpool_FillList(HWND dialog);
// A job was queued at the end: its line only (or the head, when it is the
// only job), the list published.
void VekSpool_AppendJob(HWND dialog);
int VekSpool_StartNext(HWND dialog);
void VekSpool_FinishHead(HWND dialog);
// Every sheet of the head: ordinary pen selection, pen-use bits from its
// pen rows; the save file takes them with the job's next rewrite.
void VekSpool_SetOrdinaryPens();
int VekSpool_ContinueBySpoolMode(HWND dialog, int flag);
// The end of a sheet (WM_USER+3, state 3) with its detail word.
void VekSpool_SheetEnded(HWND dialog, int detail);

// --- Printer property files (".PPT") --------------------------------------

// A machine that prints through a printer driver and is not the PDF maker:
// its jobs print only with a ".PPT" beside the first drawing.
bool VekSpool_AsksPrinterDriver();
// A received job of a printer-driver machine (not 12003) without a ".PPT"
// gets the machine's default file; every sheet takes its printer's paper.
void VekSpool_DefaultPrinterProps(VekSheetJob* job);
// The start rule's question while the head has no ".PPT": 1 the file is
// there (the head's printer-property bit set); 0 not started (the printer
// selection could not be shown); -1 the operator dropped the job, which was
// finished.
int VekSpool_PrinterDriverReady(HWND dialog);
// The manual start's check over the dialog copy of the head's first
// record: 1 go on (bits set in head and copy); 0 stop here, the selection
// (when chosen) ran and the start is posted again.
int VekSpool_ManualPrinterCheck(HWND dialog, VekSheetRecord* copy);
// 125: the printer selection over the head's first record and its ".PPT".
void VekSpool_SelectHeadPrinter(HWND dialog);

// --- Dispatch --------------------------------------------------------------

int VekSpool_Dispatch(HWND dialog);
// Benchmarks put a stand-in in place of every program the dispatch starts:
// it gets the dialog once the head is checked and answers as the dispatch
// would (1 started: it posts the sheet's end itself). Null restores.
using VekSpoolDispatchStub = int (*)(HWND dialog);
void VekSpool_SetDispatchStub(VekSpoolDispatchStub stub);
int VekSpool_ContinueJob(HWND dialog);
// 1 when the head job has nothing left to put out once its present output
// ended done (no next sheet, copy or page).
int VekSpool_JobWhole();
int VekDrv_PM_Print(HWND dialog);
// The head job to the plot driver; a paged document sends its next page.
int VekDriverPMPrintStart(HWND dialog);
int VekDriverPrintStart(HWND dialog, int sheet_index, int start_flag, int end_flag);
int VekDrv_K3S_Print(HWND dialog, int print_flag, int sheet_index);

// --- Settings tools ----------------------------------------------------------

// Writes the head job's records (an empty list: one blank record with this
// machine's device definition) into the frame file. With a list path, also
// the print-condition list the pen tool for such sheets reads: section
// "CALL", "PSH_<i>" = sheet i's drawing path with ".PSH" (i from 1).
void FrameExe_Init(const char* frame_path, const char* list_path = nullptr);
// Reads the records back over the head job's, keeping their links; a short
// file replaces the records it holds. The job's save file is rewritten.
void FrameExe_Finish(const char* frame_path);

// 1 when the pen tool should get a print-condition list: the machine is no
// pen plotter (device class 1) and every sheet of the head job has its own
// print conditions (multi-sheet kind 2 or 3) in an existing ".PSH" file.
int VekSpool_ListPshReady();

// The tools the dialog starts, with their end codes.
enum SpoolTool : int {
  kToolPaperOrientation = 31,  // VEKPSET
  kToolSpecialPrint = 32,      // VEKEXPRN
  kToolPaperSettings = 33,     // VEKYOSHI
  kToolPenGroup = 34,          // VEKPEN, VEKPENWD or VEKPENAU
  kToolHardware = 35,          // VEKHARD
  kToolPenOffset = 44,         // VEKPENOF
  kToolDefaults = 7,           // VEKDEF
};
// Takes the monitor lock, disables the controls, writes the frame file and
// starts the tool: VEKPSET, VEKEXPRN and VEKPENOF on the dialog's own
// threads below, the others through their launchers (tool_launch.h). The
// tool's thread posts WM_USER+4 with the tool's code; while a tool runs a
// second one ends at once. 0 when the lock was refused (nothing started).
int VekSpool_LaunchTool(HWND dialog, int tool);
// The threads of the dialog's own tools (the argument is not used): each
// runs its program on the running tool's frame file, deletes the frame
// when the program changed nothing (0) or did not start (-1), and posts its
// code to the dialog that started it.
void VekSpool_PsetThread(void*);
void VekSpool_ExPrnThread(void*);
void VekSpool_PenOfThread(void*);
// WM_USER+4: the tool's end on the dialog's thread (reads a frame file that
// still exists back over the head job, releases the lock). The defaults
// program's end (7) gives the controls back unless a tool still runs.
void VekSpool_ToolEnded(HWND dialog, int code);
