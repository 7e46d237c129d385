// devmain: stand-in for the device main program DEVMAIN of one machine.
// It serves "\PIPE\MD<mid>" one order at a time, plots print jobs into a
// log per job (<spool dir>\PLOT\<8 digits>.LOG) on a worker thread, and
// reports to the requester's status pipe as the device link expects.
#pragma once

#include <atomic>
#include <functional>
#include <set>
#include <string>

#include "tools/devlink/dev_records.h"

struct VekDeviceDef;

// Exit codes of the program.
constexpr int kDevMainExitDone = 0;
constexpr int kDevMainExitNoMachine = 1;
constexpr int kDevMainExitServed = 2;

// Whether an order may be acted on: its status pipe is
// "\PIPE\DMI<mid>-<digits>" (terminated inside its field) and each of the
// kind's paths ends inside its field.
bool DevMain_OrderAcceptable(const DevOrder& order, int mid);

// The text of a manual element order: from 1588 up to its first NUL at or
// before 1668 (an 80-byte text ends with its NUL there); a field without a
// NUL gives its 80 bytes.
std::string DevMain_ManualText(const DevOrderManual& order);

// A manual element order's element as the manual log shows it: kind, layer,
// coordinate-system word and attribute, then the coordinates ("%.3f") of
// its kind: 1 and 9 x y; 2 x1 y1 x2 y2; 4 x y r; 7 the baseline's ends, the
// angle and the text's length; other kinds the four doubles at 8.
std::string DevMain_ManualElementText(const DevOrderManual& order);

// The stockers listed as empty ("3,5") under [DEVMAIN] EmptyStockers of the
// machine's ini: a pen order for one of them is refused. Entries that are
// no number are skipped.
std::set<int> DevMain_ParseStockers(const char* list);
std::set<int> DevMain_EmptyStockers(int mid);

// Writes a status message into the pipe (opened within 10 s) and reads the
// echo; true when both went through.
bool DevMain_SendStatus(const char* pipe_name, const DevStatusMsg& message);

// One print job. report(state, sub_state) sends a status; stop ends the
// plot between elements ("ABORTED", nothing reported). The log is written
// line by line, CP932 with CR LF.
struct DevMainJob {
  int number = 0;       // PRINTJOB <n>, the log's name
  int machine_id = 0;
  DevOrderPrintJob order{};
};
enum class DevMainEnd { Done, Aborted, Failed };
DevMainEnd DevMain_PlotJob(const DevMainJob& job, const VekDeviceDef& device, int step_ms,
                           const std::atomic<bool>& stop,
                           const std::function<void(int16_t state, int16_t sub_state)>& report);

// The log folder (<spool dir>\PLOT) and the number the next job takes: one
// past the highest log there, so a restarted program keeps every log.
std::string DevMain_PlotFolder(int mid);
int DevMain_NextJobNumber(int mid);

// The raster step of a print job on an image-print machine: when the
// image-print list ("<mid>.PIM" in the common temporary folder) names a
// record file and a print sheet file, the raster job's passes run, one
// controller a processor, into the log folder as "<8 digits>-P<pass>.RTL".
// The log line "RASTER <RTL files> <the job's code>"; empty for any other
// machine or list. `controller` is the controller program (null: RASTCTL).
std::string DevMain_RasterStep(int job_number, int mid, const char* controller = nullptr);

// Serves the machine until the end order; the program's exit code.
int DevMain_Serve(int mid);
