/*
 * Lists the printers and wraps spooler queue calls. LocalPrinters and Connections read the two
 * enumerations into name, place and attribute entries. VekSpool_GetPrinterByIndex joins them,
 * local printers first, and VekSpool_ListPrinterNames serializes both into one block that
 * VekSpool_FindPrinterByPart scans. The per-printer calls open the printer through Opened, which
 * closes it when the call ends. Enumeration blocks from VekPrn_SizeFirst pass to the caller
 * through HandOut, and a test hook can stand in for EnumPortsA.
 */
#include "spooler/printers/printer_queues.h"

#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawlib/printer_settings.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "spooler/printers/size_first.h"
#include "spooler/str_list.h"
#include "spooler/vek_str.h"
#include "tools/printerfiles/printer_query.h"

namespace {

// Null means VekSpool_EnumPorts2 uses EnumPortsA; VekSpool_SetEnumPortsForTests sets it, and the
// atomic type makes that setting safe to read from any thread.
std::atomic<VekSpoolEnumPorts> g_enum_ports{nullptr};

struct PrinterEntry {
  std::string name, place;  // place: port (local) or server (connection)
  // Only the low 16 bits of the spooler's attribute value are kept.
  uint16_t attributes = 0;
};

std::string Text(const char* s) { return s ? s : ""; }

std::vector<PrinterEntry> LocalPrinters() {
  std::vector<PrinterEntry> list;
  DWORD count = 0;
  auto block = VekPrn_SizeFirst([&](BYTE* b, DWORD size, DWORD* needed) {
    return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, b, size, needed, &count);
  });
  if (!block) return list;
  const auto* info = reinterpret_cast<const PRINTER_INFO_5A*>(block.get());
  for (DWORD i = 0; i < count; ++i)
    list.push_back({Text(info[i].pPrinterName), Text(info[i].pPortName), uint16_t(info[i].Attributes)});
  return list;
}

std::vector<PrinterEntry> Connections() {
  std::vector<PrinterEntry> list;
  DWORD count = 0;
  auto block = VekPrn_SizeFirst([&](BYTE* b, DWORD size, DWORD* needed) {
    return EnumPrintersA(PRINTER_ENUM_CONNECTIONS, nullptr, 4, b, size, needed, &count);
  });
  if (!block) return list;
  // The layer answers every enumeration with all its printers; a printer
  // already listed as local is no second entry.
  std::vector<PrinterEntry> local = LocalPrinters();
  const auto* info = reinterpret_cast<const PRINTER_INFO_4A*>(block.get());
  for (DWORD i = 0; i < count; ++i) {
    std::string name = Text(info[i].pPrinterName);
    bool also_local = false;
    // A name counts as local only when it matches exactly, case included.
    for (const auto& l : local) also_local = also_local || l.name == name;
    if (!also_local) list.push_back({name, Text(info[i].pServerName), uint16_t(info[i].Attributes)});
  }
  return list;
}

int GiveEntry(const std::vector<PrinterEntry>& list, int n, char* name, char* place, uint16_t* attributes,
              int* count) {
  // count is set even when n is out of range.
  if (count) *count = static_cast<int>(list.size());
  // n = 0 only asks whether the list has any entries.
  if (n == 0) return list.empty() ? 0 : 1;
  if (n < 0 || n > static_cast<int>(list.size())) return 0;
  const PrinterEntry& e = list[static_cast<size_t>(n) - 1];
  if (name) Prn_CopyText(name, kVekPrnNameSize, e.name);
  if (place) Prn_CopyText(place, kVekPrnNameSize, e.place);
  if (attributes) *attributes = e.attributes;
  return 1;
}

// An open printer, closed on every path.
class Opened {
 public:
  explicit Opened(const char* name) {
    // An empty or missing name leaves the handle 0, and every caller checks get() before use.
    if (name && *name) OpenPrinterA(const_cast<char*>(name), &handle_, nullptr);
  }
  ~Opened() {
    if (handle_) ClosePrinter(handle_);
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = 0;
};

template <typename T>
void HandOut(VekPrnBlock block, DWORD size, DWORD count, T** out, int* out_count, int* out_bytes) {
  *out = reinterpret_cast<T*>(block.release());
  if (out_count) *out_count = static_cast<int>(count);
  if (out_bytes) *out_bytes = static_cast<int>(size);
}

}  // namespace

int VekSpool_GetLocalPrinter(int n, char* name, char* port, uint16_t* attributes, int* count) {
  return GiveEntry(LocalPrinters(), n, name, port, attributes, count);
}

int VekSpool_GetConnectedPrinter(int n, char* name, char* server, uint16_t* attributes, int* count) {
  return GiveEntry(Connections(), n, name, server, attributes, count);
}

int VekSpool_GetPrinterByIndex(int n, char* name, char* port_or_server, uint16_t* attributes, int* total) {
  std::vector<PrinterEntry> all = LocalPrinters();
  for (auto& c : Connections()) all.push_back(std::move(c));
  if (total) *total = static_cast<int>(all.size());
  // Unlike GiveEntry, n = 0 gives 1 even when there are no printers.
  if (n == 0) return 1;
  return GiveEntry(all, n, name, port_or_server, attributes, nullptr);
}

int VekSpool_ListPrinterNames(char** block, int* count) {
  if (block) *block = nullptr;
  if (count) *count = 0;
  std::vector<PrinterEntry> local = LocalPrinters(), connections = Connections();
  VekStrList* list = VekStrList_Create();
  if (!list) return 0;
  int added = 0;
  // The local printers come last to first, as the spooler always listed them.
  for (auto it = local.rbegin(); it != local.rend(); ++it)
    if (!it->name.empty() && VekStrList_Add(list, it->name.c_str())) ++added;
  for (const auto& c : connections)
    if (!c.name.empty() && VekStrList_Add(list, c.name.c_str())) ++added;
  // A null target only measures the size; the second Serialize call below fills the allocated
  // block.
  const int size = VekStrList_Serialize(list, nullptr);
  if (block) {
    *block = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!*block) {
      VekStrList_Free(list);
      return 0;
    }
    VekStrList_Serialize(list, *block);
  }
  VekStrList_Free(list);
  if (count) *count = added;
  // The block's size is returned, so 0 means failure; count is the number of names the list
  // accepted.
  return size;
}

int VekSpool_FindPrinterByPart(const char* part, char* name) {
  if (name) name[0] = '\0';
  if (!part || !*part) return 0;
  char* block = nullptr;
  // The block holds names end to end, each ending in a 0 byte, and an empty name closes it, as the
  // scans below expect.
  if (!VekSpool_ListPrinterNames(&block, nullptr) || !block) return 0;
  // A printer named exactly so comes first: "VEK PDF" must not give "VEK
  // PDF MAKER" because that one happens to come earlier in the list.
  const char* found = nullptr;
  for (const char* p = block; *p && !found; p += std::strlen(p) + 1)
    if (Kernel_EqualNoCase(p, part)) found = p;
  // The containment pass runs only when no name matched exactly, and ignores case.
  for (const char* p = block; *p && !found; p += std::strlen(p) + 1)
    if (VekStr_ContainsEx(p, part, 1)) found = p;
  if (found && name) Prn_CopyText(name, kVekPrnNameSize, found);
  std::free(block);
  return found ? 1 : 0;
}

int VekSpool_DefaultPrinter(char* name) {
  if (!name) return 0;
  name[0] = '\0';
  if (auto def = Prn_DefaultPrinterName()) Prn_CopyText(name, kVekPrnNameSize, *def);
  // The result is always 0; the name is left empty when there is no default printer.
  return 0;
}

int VekSpool_EnumPrinters2(const char* server, PRINTER_INFO_2A** block, int* count, int* bytes) {
  if (block) *block = nullptr;
  if (count) *count = 0;
  DWORD needed = 0, returned = 0;
  // A named server is enumerated by name; a missing or empty one means the local printers.
  const DWORD flags = server && *server ? PRINTER_ENUM_NAME : PRINTER_ENUM_LOCAL;
  EnumPrintersA(flags, const_cast<char*>(server), 2, nullptr, 0, &needed, &returned);
  if (needed == 0) return -9660;
  DWORD size = 0;
  auto filled = VekPrn_SizeFirst([&](BYTE* b, DWORD n, DWORD* need) {
    return EnumPrintersA(flags, const_cast<char*>(server), 2, b, n, need, &returned);
  }, &size);
  if (!filled) return -9615;
  // Without a block pointer the filled data is dropped and count stays 0, so the call only reports
  // whether printers exist.
  if (block) HandOut(std::move(filled), size, returned, block, count, bytes);
  return 0;
}

void VekSpool_SetEnumPortsForTests(VekSpoolEnumPorts enumerate) { g_enum_ports = enumerate; }

int VekSpool_EnumPorts2(const char* server, PORT_INFO_2A** block, int* count, int* bytes) {
  if (block) *block = nullptr;
  if (count) *count = 0;
  // The hook is read once, so both calls of one enumeration use the same function.
  VekSpoolEnumPorts enumerate = g_enum_ports;
  if (!enumerate) enumerate = EnumPortsA;
  DWORD needed = 0, returned = 0;
  enumerate(const_cast<char*>(server), 2, nullptr, 0, &needed, &returned);
  if (needed == 0) return -9642;
  DWORD size = 0;
  auto filled = VekPrn_SizeFirst([&](BYTE* b, DWORD n, DWORD* need) {
    return enumerate(const_cast<char*>(server), 2, b, n, need, &returned);
  }, &size);
  if (!filled) return -9643;
  if (block) HandOut(std::move(filled), size, returned, block, count, bytes);
  return 0;
}

int VekSpool_SetPrinterInfo2(const char* printer, PRINTER_INFO_2A* info) {
  if (!printer || !*printer) return -9492;
  Opened p(printer);
  if (!p.get()) return -9493;
  // Level 2 with command 0 writes the whole info block back.
  return SetPrinterA(p.get(), 2, reinterpret_cast<BYTE*>(info), 0) ? 0 : -9494;
}

int VekSpool_SetPrinterPort(const char* printer, const char* port) {
  if (!port || !*port) return -9641;
  PRINTER_INFO_2A* info = nullptr;
  int rc = VekPrn_GetPrinterInfo2(printer, &info);
  if (rc != 0) return rc;
  // When the printer is already on that port (compared without case), nothing is written and rc
  // stays 0.
  if (!info->pPortName || strcasecmp(info->pPortName, port) != 0) {
    // The caller's port text is only borrowed for the SetPrinter call; info is freed right after.
    info->pPortName = const_cast<char*>(port);
    rc = VekSpool_SetPrinterInfo2(printer, info);
  }
  std::free(info);
  return rc;
}

uint32_t VekSpool_PrinterStatus(const char* printer) {
  PRINTER_INFO_2A* info = nullptr;
  // Failure gives 0, which looks the same as a printer with no status bits set.
  if (VekPrn_GetPrinterInfo2(printer, &info) != 0) return 0;
  const uint32_t status = info->Status;
  std::free(info);
  return status;
}

int VekSpool_PrinterControl(const char* printer, int command) {
  if (!printer || !*printer) return -9485;
  Opened p(printer);
  if (!p.get()) return -9486;
  // Level 0 with no info block sends only the command.
  return SetPrinterA(p.get(), 0, nullptr, static_cast<DWORD>(command)) ? 0 : -9487;
}

int VekSpool_EnumJobs(const char* printer, JOB_INFO_2A** block, int* count, int* bytes) {
  if (block) *block = nullptr;
  if (count) *count = 0;
  if (bytes) *bytes = 0;
  if (!printer || !*printer) return -9480;
  Opened p(printer);
  if (!p.get()) return -9481;
  DWORD returned = 0, size = 0;
  auto filled = VekPrn_SizeFirst([&](BYTE* b, DWORD n, DWORD* need) {
    // First job 0 and a count of 0xFFFFFFFF ask for every job in the queue.
    return EnumJobsA(p.get(), 0, 0xFFFFFFFFu, 2, b, n, need, &returned);
  }, &size);
  // An empty queue is not an error: it gives 0 with count 0.
  if (!filled || returned == 0) return 0;
  if (block) HandOut(std::move(filled), size, returned, block, count, bytes);
  else if (count) *count = static_cast<int>(returned);
  return 0;
}

int VekSpool_JobControl(const char* printer, uint32_t job_id, int command) {
  if (!printer || !*printer) return -9482;
  Opened p(printer);
  if (!p.get()) return -9483;
  return SetJobA(p.get(), job_id, 0, nullptr, static_cast<DWORD>(command)) ? 0 : -9484;
}

int VekSpool_DevModeSize(const DEVMODEA* devmode) {
  // The full DEVMODE size is the public part plus the driver's private bytes.
  return devmode ? devmode->dmSize + devmode->dmDriverExtra : 0;
}

int VekSpool_DocumentProperties(HWND owner, const char* printer, DEVMODEA* devmode) {
  if (!printer || !*printer || !devmode) return -9427;
  Opened p(printer);
  if (!p.get()) return -9428;
  DEVMODEA edited = *devmode;
  // The dialog starts from the caller's DEVMODE and writes its result into the copy.
  const LONG rc = DocumentPropertiesA(owner, p.get(), const_cast<char*>(printer), &edited, devmode,
                                      DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT);
  if (rc < 0) return -9429;
  // Only OK copies the result back; a cancelled dialog leaves the caller's DEVMODE as it was.
  if (rc == IDOK) *devmode = edited;
  return 0;
}

int VekPrn_EditDevMode(HWND owner, const char* printer, DEVMODEA* devmode) {
  if (!devmode) return -1;
  const int rc = VekSpool_DocumentProperties(owner, printer, devmode);
  // The long-name atom is set only after a successful edit.
  if (rc == 0) Prn_SetLongNameAtom(printer, devmode);
  return rc;
}
