// EnumPrinters, OpenPrinter and friends over the layer's printers.
#include "platform/print/winspool.h"

#include <strings.h>
#include <sys/stat.h>
#include <time.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/paths.h"
#include "platform/print/cups_backend.h"
#include "platform/print/printer_changes.h"
#include "platform/print/printer_handles.h"
#include "platform/print/property_dialog.h"

namespace {

// The ini file whose KEEPPRINTEDJOBS section tells, per printer name, whether finished jobs stay
// listed; SetPrinterA writes it and KeepsPrintedJobs reads it.
constexpr const char* kPrintersIni = "C:\\print\\printers.ini";

// Lays out size-first answers: fixed records from the front, texts and
// DEVMODEs from the back, as the spooler does.
class Packer {
 public:
  // The first record * count bytes are reserved for the fixed records, so the measured need starts
  // there and each Measure adds to it.
  Packer(BYTE* buffer, DWORD size, size_t record, size_t count) : buf_(buffer), size_(size) {
    front_ = record * count;
    need_ = front_;
  }
  // First pass (measuring) when the buffer is short: nothing is written.
  bool Fits() const { return buf_ && need_ <= size_; }
  void Measure(size_t bytes) { need_ += bytes; }
  DWORD Needed() const { return static_cast<DWORD>(need_); }
  // Texts and DEVMODEs are carved downward from the buffer's end, so Begin must run after Fits has
  // said yes and before the first Text or DevMode.
  void Begin() { back_ = size_; }
  // Each text takes its length plus the terminating zero; "RAW" moves back_ down by 4 and returns
  // a pointer into the caller's buffer.
  char* Text(const std::string& text) {
    back_ -= text.size() + 1;
    char* p = reinterpret_cast<char*>(buf_ + back_);
    std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
  }
  DEVMODEA* DevMode(const DEVMODEA& dm) {
    back_ -= sizeof dm;
    // Rounds the start down to a DWORD boundary: a back_ of 103 after the subtraction becomes 100.
    back_ -= back_ % alignof(DWORD);
    auto* p = reinterpret_cast<DEVMODEA*>(buf_ + back_);
    std::memcpy(p, &dm, sizeof dm);
    return p;
  }
  // Records sit back to back from the buffer's start, index 0 first, in the space the constructor
  // reserved.
  template <class T>
  T* Record(size_t index) {
    return reinterpret_cast<T*>(buf_) + index;
  }

 private:
  BYTE* buf_;
  size_t size_;
  size_t front_ = 0, need_ = 0, back_ = 0;
};

size_t TextSize(const std::string& s) { return s.size() + 1; }
// One DEVMODE's room: its size plus the most that DevMode's alignment can skip.
constexpr size_t kDevModeRoom = sizeof(DEVMODEA) + alignof(DWORD);

// A missing key reads as 0, so a printer keeps printed jobs only when its name has a nonzero
// value.
bool KeepsPrintedJobs(const std::string& name) {
  return GetPrivateProfileInt("KEEPPRINTEDJOBS", name.c_str(), 0, kPrintersIni) != 0;
}

// Every printer is either NETWORK or LOCAL by its network flag, and DEFAULT is added when its name
// equals defaultName.
DWORD AttributesOf(const PrnPrinter& p, const std::string& defaultName) {
  DWORD a = p.network ? PRINTER_ATTRIBUTE_NETWORK : PRINTER_ATTRIBUTE_LOCAL;
  if (p.name == defaultName) a |= PRINTER_ATTRIBUTE_DEFAULT;
  if (KeepsPrintedJobs(p.name)) a |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  return a;
}

// A connection's server as "\\host", from its port (the queue's device
// URI, "ipp://host:631/printers/x"); empty for local printers or when the
// URI names no host.
std::string ServerOf(const PrnPrinter& p) {
  if (!p.network) return {};
  const size_t scheme = p.port.find("://");
  if (scheme == std::string::npos) return {};
  std::string host = p.port.substr(scheme + 3);
  // Drops the path, so "host:631/printers/x" becomes "host:631".
  host = host.substr(0, host.find('/'));
  if (!host.empty() && host[0] == '[') {
    host = host.substr(0, host.find(']') + 1);  // an IPv6 literal keeps its brackets
  } else {
    // Drops the port number, so "host:631" gives "host" and the result is "\\host".
    host = host.substr(0, host.find(':'));
  }
  return host.empty() ? std::string() : "\\\\" + host;
}

// PAUSED follows the paused flag; any reason containing "-error" adds ERROR.
DWORD StatusOf(const PrnPrinter& p) {
  DWORD s = p.paused ? DWORD{PRINTER_STATUS_PAUSED} : DWORD{0};
  if (p.reasons.find("-error") != std::string::npos) s |= PRINTER_STATUS_ERROR;
  return s;
}

// Reports the full size through needed and sets ERROR_INSUFFICIENT_BUFFER; it always returns
// false, so callers can return it directly.
bool Insufficient(DWORD* needed, DWORD need) {
  if (needed) *needed = need;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return false;
}

// Fills `count` records of a level for printers; false when short.
bool PackPrinters(const std::vector<PrnPrinter>& list, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
  // The default's name is read once for the whole list, not once per printer.
  std::string def = Prn_DefaultPrinterName().value_or("");
  // Any level other than 2 and 4 takes the level-5 size; both callers have already refused every
  // level but 2, 4 and 5.
  size_t record = level == 2 ? sizeof(PRINTER_INFO_2A) : level == 4 ? sizeof(PRINTER_INFO_4A) : sizeof(PRINTER_INFO_5A);
  Packer pk(buffer, size, record, list.size());
  for (const auto& p : list) {
    // Each printer's measure covers every text its level writes, plus some the level skips (level
    // 4 writes no port, level 5 no server). The need can therefore run above what is written.
    pk.Measure(TextSize(p.name) + TextSize(p.port) + TextSize(ServerOf(p)) + 8);
    if (level == 2)
      pk.Measure(TextSize(p.driver) + TextSize(p.comment) + TextSize(p.location) + TextSize("winprint") +
                 TextSize("RAW") + kDevModeRoom + 8);
  }
  // A null buffer never fits, so a call without one only learns the size.
  if (!pk.Fits()) return Insufficient(needed, pk.Needed());
  if (needed) *needed = pk.Needed();
  pk.Begin();
  for (size_t i = 0; i < list.size(); ++i) {
    const PrnPrinter& p = list[i];
    DWORD attributes = AttributesOf(p, def);
    // Level 4 leaves the server pointer null for a local printer instead of pointing at an empty
    // text.
    if (level == 4) {
      auto* r = pk.Record<PRINTER_INFO_4A>(i);
      const std::string server = ServerOf(p);
      *r = PRINTER_INFO_4A{pk.Text(p.name), server.empty() ? nullptr : pk.Text(server), attributes};
    } else if (level == 5) {
      auto* r = pk.Record<PRINTER_INFO_5A>(i);
      *r = PRINTER_INFO_5A{pk.Text(p.name), pk.Text(p.port), attributes, 15000, 45000};
    } else {
      auto* r = pk.Record<PRINTER_INFO_2A>(i);
      // Zeroing first leaves null or 0 in every field not filled below, such as pServerName for a
      // local printer.
      std::memset(r, 0, sizeof *r);
      DEVMODEA dm;
      // Each level-2 record carries the printer's default DEVMODE, copied into the buffer's back
      // by DevMode.
      Prn_DefaultDevMode(p, &dm);
      const std::string server = ServerOf(p);
      if (!server.empty()) r->pServerName = pk.Text(server);
      r->pPrinterName = pk.Text(p.name);
      r->pShareName = pk.Text("");
      r->pPortName = pk.Text(p.port);
      r->pDriverName = pk.Text(p.driver);
      r->pComment = pk.Text(p.comment);
      r->pLocation = pk.Text(p.location);
      r->pDevMode = pk.DevMode(dm);
      r->pPrintProcessor = pk.Text("winprint");
      r->pDatatype = pk.Text("RAW");
      r->Attributes = attributes;
      r->Priority = r->DefaultPriority = 1;
      r->Status = StatusOf(p);
      r->cJobs = static_cast<DWORD>(p.jobCount);
    }
  }
  return true;
}

// Finished states return at once, without printer reasons: completed as PRINTED|COMPLETE, canceled
// or aborted as DELETED. A processing job on a paused printer starts from 0, otherwise from
// PRINTING, with SPOOLING added while the job is still incoming.
DWORD JobStatus(const PrnJob& j, const PrnPrinter& p) {
  DWORD s = 0;
  if (j.state == "held") s = JOB_STATUS_PAUSED;
  else if (j.state == "processing") s = p.paused ? DWORD{0} : DWORD{JOB_STATUS_PRINTING} | (j.incoming ? DWORD{JOB_STATUS_SPOOLING} : DWORD{0});
  else if (j.state == "stopped") s = JOB_STATUS_PAUSED;
  else if (j.state == "completed") return JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE;
  else if (j.state == "canceled" || j.state == "aborted") return JOB_STATUS_DELETED;
  // Reason bits go to held, stopped and processing jobs, including a processing job on a paused
  // printer whose bits are still 0; pending and unknown states get none. For example, a held job
  // under the reason "media-empty-error" gets PAUSED|PAPEROUT|ERROR.
  if (s != 0 || j.state == "processing") {
    if (p.reasons.find("media-empty") != std::string::npos || p.reasons.find("media-needed") != std::string::npos)
      s |= JOB_STATUS_PAPEROUT;
    if (p.reasons.find("offline-report") != std::string::npos) s |= JOB_STATUS_OFFLINE;
    for (size_t at = p.reasons.find("-error"); at != std::string::npos; at = p.reasons.find("-error", at + 1))
      s |= JOB_STATUS_ERROR;
  }
  return s;
}

}  // namespace

// Lists printers at level 2, 4 or 5 through the size-first PackPrinters. returned is set only on
// success, and the name argument is not read.
BOOL EnumPrintersA(DWORD flags, LPSTR /*name*/, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
                   DWORD* returned) {
  if (returned) *returned = 0;
  if (level != 2 && level != 4 && level != 5) {
    SetLastError(ERROR_INVALID_LEVEL_PRN);
    return FALSE;
  }
  std::vector<PrnPrinter> list;
  // PRINTER_ENUM_DEFAULT yields at most the one default printer and ignores the other flags; no
  // default, or one that cannot be found, gives an empty list.
  if (flags & PRINTER_ENUM_DEFAULT) {
    if (auto def = Prn_DefaultPrinterName())
      if (auto p = Prn_FindPrinter(*def)) list.push_back(*p);
  } else {
    // A connection is a queue another server holds (CUPS lists it as
    // remote, we report it NETWORK); everything else is local. Asked by
    // name, this computer answers for a server name too, with the printers
    // it holds itself.
    const bool local = (flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME)) != 0;
    const bool connections = (flags & PRINTER_ENUM_CONNECTIONS) != 0;
    for (PrnPrinter& p : Prn_Printers())
      if (p.network ? connections : local) list.push_back(std::move(p));
  }
  if (!PackPrinters(list, level, buffer, size, needed)) return FALSE;
  if (returned) *returned = static_cast<DWORD>(list.size());
  return TRUE;
}

// The new handle is bound to the found printer's own name rather than the text passed in. The
// defaults argument is ignored, and *printer is cleared before the lookup, so a failed lookup
// leaves 0 there.
BOOL OpenPrinterA(LPSTR name, HANDLE* printer, PRINTER_DEFAULTSA*) {
  if (!printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = 0;
  auto p = name ? Prn_FindPrinter(name) : std::nullopt;
  if (!p) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  HANDLE h = Prn_PrinterHandleAdd(p->name);
  if (!h) return FALSE;
  *printer = h;
  return TRUE;
}

// Only handles this layer made pass the check. Prn_ChangesPrinterClosed is told about the handle
// while it is still valid, before Kernel_HandleRemove removes it.
BOOL ClosePrinter(HANDLE printer) {
  if (!Prn_IsPrinterHandle(printer)) return FALSE;
  Prn_ChangesPrinterClosed(printer);
  return Kernel_HandleRemove(printer);
}

// Packs one printer through the same path as EnumPrintersA; the handle is checked before the
// level, so a bad handle fails first.
BOOL GetPrinterA(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
  auto p = Prn_HandlePrinter(printer);
  if (!p) return FALSE;
  if (level != 2 && level != 4 && level != 5) {
    SetLastError(ERROR_INVALID_LEVEL_PRN);
    return FALSE;
  }
  return PackPrinters({*p}, level, buffer, size, needed) ? TRUE : FALSE;
}

// Level 0 runs a queue command; level 2 may change the port and the keep-printed-jobs setting.
// Every error is collected in error and becomes SetLastError with FALSE at the end.
BOOL SetPrinterA(HANDLE printer, DWORD level, BYTE* info, DWORD command) {
  auto p = Prn_HandlePrinter(printer);
  if (!p) return FALSE;
  DWORD error = 0;
  if (level == 0) {
    // File printers take no queue commands at all.
    if (p->kind == PrnKind::File) {
      error = ERROR_NOT_SUPPORTED;
    } else if (command == PRINTER_CONTROL_PAUSE || command == PRINTER_CONTROL_RESUME) {
      error = Prn_QueueBackend()->SetPaused(*p, command == PRINTER_CONTROL_PAUSE);
    } else if (command == PRINTER_CONTROL_PURGE) {
      error = Prn_QueueBackend()->Purge(*p);
    } else {
      error = ERROR_INVALID_PRINTER_COMMAND;
    }
  } else if (level == 2 && info) {
    auto* i2 = reinterpret_cast<PRINTER_INFO_2A*>(info);
    // The port is acted on only when the given text differs from the current one. A different text
    // without ':' is refused with ERROR_UNKNOWN_PORT; any other goes to the backend's SetPort.
    if (i2->pPortName && p->port != i2->pPortName) {
      // Only a port this layer reports can be taken back (a queue's own URI).
      if (p->kind == PrnKind::File || std::string(i2->pPortName).find(':') == std::string::npos)
        error = ERROR_UNKNOWN_PORT;
      else
        error = Prn_QueueBackend()->SetPort(*p, i2->pPortName);
    }
    // The attribute is written only when the port step set no error, so a failed port change also
    // leaves the keep setting as it was.
    if (!error) {
      // The ini file's folder may not exist yet in a fresh root.
      if (auto folder = Kernel_MapPath("C:\\print", PathMust::MayCreate)) ::mkdir(folder->c_str(), 0700);
      // A null value deletes the key, so clearing the attribute removes the printer's entry
      // instead of storing 0.
      WritePrivateProfileString("KEEPPRINTEDJOBS", p->name.c_str(),
                                (i2->Attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) ? "1" : nullptr,
                                kPrintersIni);
    }
  } else {
    error = ERROR_INVALID_LEVEL_PRN;
  }
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

// Level 2 only. FILE: comes first, then each distinct nonempty port in printer order, so two
// queues on the same URI add it once. Each record names "CUPS" as its monitor and repeats the port
// as its description.
BOOL EnumPortsA(LPSTR, DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned) {
  if (returned) *returned = 0;
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL_PRN);
    return FALSE;
  }
  std::vector<std::string> ports = {"FILE:"};
  for (const auto& p : Prn_Printers()) {
    bool dup = false;
    for (const auto& q : ports) dup = dup || q == p.port;
    if (!dup && !p.port.empty()) ports.push_back(p.port);
  }
  Packer pk(buffer, size, sizeof(PORT_INFO_2A), ports.size());
  for (const auto& port : ports) pk.Measure(TextSize(port) + TextSize("CUPS") + TextSize(port));
  if (!pk.Fits()) return Insufficient(needed, pk.Needed());
  if (needed) *needed = pk.Needed();
  pk.Begin();
  for (size_t i = 0; i < ports.size(); ++i)
    *pk.Record<PORT_INFO_2A>(i) = PORT_INFO_2A{pk.Text(ports[i]), pk.Text("CUPS"), pk.Text(ports[i]), 0x3, 0};
  if (returned) *returned = static_cast<DWORD>(ports.size());
  return TRUE;
}

// An open handle wins: device_name is looked up only when no handle is given, so an invalid handle
// fails even with a good name.
LONG DocumentPropertiesA(HWND hwnd, HANDLE printer, LPSTR device_name, DEVMODEA* out, DEVMODEA* in, DWORD mode) {
  std::optional<PrnPrinter> p = printer ? Prn_HandlePrinter(printer) : std::nullopt;
  if (!printer && device_name) p = Prn_FindPrinter(device_name);
  if (!p) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return -1;
  }
  // Mode 0 asks only for the DEVMODE size and touches neither buffer.
  if (mode == 0) return static_cast<LONG>(sizeof(DEVMODEA));
  DEVMODEA dm;
  Prn_DefaultDevMode(*p, &dm);
  if ((mode & DM_IN_BUFFER) && in) {
    DEVMODEA given;
    // The caller's buffer is one of our DEVMODEs as far as it says; a
    // foreign or damaged one leaves the defaults.
    size_t room = in->dmSize == kDevModePublicSize ? kDevModePublicSize + in->dmDriverExtra : 0;
    if (room && Prn_DevModeImport(in, room, &given)) Prn_MergeDevMode(*p, given, &dm);
  }
  LONG result = 1;  // IDOK
  // The dialog starts from the merged values. If it returns IDCANCEL or -1, out is left untouched.
  if (mode & DM_IN_PROMPT) result = Prn_PropertyDialog(hwnd, *p, &dm);
  if ((mode & DM_OUT_BUFFER) && out && result == 1) std::memcpy(out, &dm, sizeof dm);
  return result;
}

// Answers DC_PAPERS, DC_PAPERSIZE and DC_PAPERNAMES from the printer's paper list; the port and
// DEVMODE are not read. With no output buffer it returns the paper count for those three and -1
// for any other capability.
int DeviceCapabilitiesA(LPCSTR device, LPCSTR, WORD capability, LPSTR output, const DEVMODEA*) {
  auto p = device ? Prn_FindPrinter(device) : std::nullopt;
  if (!p) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return -1;
  }
  int n = static_cast<int>(p->papers.size());
  if (!output) return capability == DC_PAPERS || capability == DC_PAPERSIZE || capability == DC_PAPERNAMES ? n : -1;
  for (int i = 0; i < n; ++i) {
    const PrnPaper& paper = p->papers[i];
    switch (capability) {
      case DC_PAPERS: {
        // Two bytes per paper: its code as a WORD.
        WORD code = static_cast<WORD>(paper.code);
        std::memcpy(output + i * 2, &code, 2);
        break;
      }
      case DC_PAPERSIZE: {
        // Each size is divided by 10, rounding half up, into two int32 taking 8 bytes per paper; a
        // width of 21005 gives (21005 + 5) / 10 = 2101.
        int32_t size[2] = {(paper.width + 5) / 10, (paper.length + 5) / 10};
        std::memcpy(output + i * 8, size, 8);
        break;
      }
      case DC_PAPERNAMES:
        // Each name gets a 64-byte slot, and 64 is the limit passed to Prn_CopyText.
        Prn_CopyText(output + i * 64, 64, paper.displayName);
        break;
      // An unknown capability with a buffer returns -1 only when the printer has papers; with
      // none, the loop is skipped and 0 is returned.
      default:
        return -1;
    }
  }
  return n;
}

// Size-first: the needed length counts the terminating zero, so a default named "PDF" needs 4. A
// null buffer or a smaller *size gets that length and fails with ERROR_INSUFFICIENT_BUFFER.
BOOL GetDefaultPrinterA(LPSTR buffer, DWORD* size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto def = Prn_DefaultPrinterName();
  if (!def) return FALSE;  // none (ERROR_FILE_NOT_FOUND), or one that cannot be reached
  DWORD need = static_cast<DWORD>(def->size() + 1);
  if (!buffer || *size < need) {
    *size = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, def->c_str(), need);
  *size = need;
  return TRUE;
}

// Returns the jobs from index first, at most count of them, as level-2 records; file printers
// report none. Finished jobs are included only when the printer keeps printed jobs. With first 1
// and count 2 over five jobs, jobs 1 and 2 are returned at positions 2 and 3.
BOOL EnumJobsA(HANDLE printer, DWORD first, DWORD count, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
               DWORD* returned) {
  if (returned) *returned = 0;
  auto p = Prn_HandlePrinter(printer);
  if (!p) return FALSE;
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL_PRN);
    return FALSE;
  }
  std::vector<PrnJob> jobs;
  if (p->kind == PrnKind::Queue) jobs = Prn_QueueBackend()->Jobs(*p, KeepsPrintedJobs(p->name));
  std::vector<PrnJob> chosen;
  for (size_t i = first; i < jobs.size() && chosen.size() < count; ++i) chosen.push_back(jobs[i]);
  Packer pk(buffer, size, sizeof(JOB_INFO_2A), chosen.size());
  for (const auto& j : chosen)
    pk.Measure(TextSize(p->name) + TextSize(j.user) + TextSize(j.document) + TextSize(j.datatype) +
               TextSize(p->driver) + kDevModeRoom + 16);
  // An empty selection succeeds even with a null or short buffer, reporting needed 0 and returned
  // 0.
  if (!pk.Fits() && !chosen.empty()) return Insufficient(needed, pk.Needed());
  if (needed) *needed = pk.Needed();
  if (chosen.empty()) return TRUE;
  pk.Begin();
  for (size_t i = 0; i < chosen.size(); ++i) {
    const PrnJob& j = chosen[i];
    auto* r = pk.Record<JOB_INFO_2A>(i);
    std::memset(r, 0, sizeof *r);
    DEVMODEA dm;
    // Each job's DEVMODE starts from the printer's defaults and takes only the options it
    // recognises; a media the printer lacks keeps the default paper.
    Prn_DefaultDevMode(*p, &dm);
    for (const auto& [k, v] : j.options) {
      if (k == "media")
        if (auto paper = Prn_PrinterPaperByMedia(*p, v)) {
          dm.dmPaperSize = static_cast<short>(paper->code);
          Prn_CopyText(dm.vkMedia, sizeof dm.vkMedia, paper->media);
        }
      // The value "4" gives landscape; any other value, such as "3", gives portrait.
      if (k == "orientation-requested") dm.dmOrientation = v == "4" ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      // A copies value that is not a number turns into 0 through atoi.
      if (k == "copies") dm.dmCopies = static_cast<short>(std::atoi(v.c_str()));
      if (k == "print-color-mode") dm.dmColor = v == "monochrome" ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    }
    r->JobId = static_cast<DWORD>(j.id);
    r->pPrinterName = pk.Text(p->name);
    r->pUserName = pk.Text(j.user);
    r->pDocument = pk.Text(j.document);
    r->pDatatype = pk.Text(j.datatype);
    r->pDriverName = pk.Text(p->driver);
    r->pDevMode = pk.DevMode(dm);
    r->Status = JobStatus(j, *p);
    // Position counts from 1 across the whole queue, not within this slice of results.
    r->Position = static_cast<DWORD>(first + i + 1);
    r->TotalPages = static_cast<DWORD>(j.pages);
    r->PagesPrinted = static_cast<DWORD>(j.pagesPrinted);
    r->Size = static_cast<DWORD>(j.size);
    time_t t = static_cast<time_t>(j.submitted);
    struct tm tm {};
    // Submitted is UTC from gmtime_r. SYSTEMTIME's order is year, month, weekday, day, hour,
    // minute, second and milliseconds, so tm_wday fills the third slot, and months shift by 1
    // because tm counts them from 0.
    gmtime_r(&t, &tm);
    r->Submitted = SYSTEMTIME{static_cast<WORD>(tm.tm_year + 1900), static_cast<WORD>(tm.tm_mon + 1),
                              static_cast<WORD>(tm.tm_wday), static_cast<WORD>(tm.tm_mday),
                              static_cast<WORD>(tm.tm_hour), static_cast<WORD>(tm.tm_min),
                              static_cast<WORD>(tm.tm_sec), 0};
  }
  if (returned) *returned = static_cast<DWORD>(chosen.size());
  return TRUE;
}

// Level and info are ignored. Only JOB_CONTROL_PAUSE through JOB_CONTROL_CANCEL pass, and the
// number goes to ControlJob unchanged, where 1 is hold, 2 release and 3 cancel.
BOOL SetJobA(HANDLE printer, DWORD job_id, DWORD, BYTE*, DWORD command) {
  auto p = Prn_HandlePrinter(printer);
  if (!p) return FALSE;
  DWORD error = 0;
  if (p->kind == PrnKind::File)
    error = ERROR_INVALID_PARAMETER;  // file printers keep no jobs
  else if (command < JOB_CONTROL_PAUSE || command > JOB_CONTROL_CANCEL)
    error = ERROR_INVALID_PARAMETER;
  else
    error = Prn_QueueBackend()->ControlJob(*p, static_cast<int>(job_id), static_cast<int>(command));
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}
