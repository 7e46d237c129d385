/*
 * Turns the print layer's size-first spooler calls into vectors of plain strings and numbers for
 * the window code. Fill drives each GetPrinterA or EnumPrintersA call through a byte buffer that
 * grows to the size the call asks for. The readers then cast that buffer to the structure of the
 * requested level and copy its strings out before the buffer goes. Jobs and ports come from
 * VekSpool calls that hand back a block, freed here with std::free after copying. A null string in
 * any structure becomes an empty string through Text.
 */
#include "spooler/splemu/splemu_queue.h"

#include <cstdlib>

#include "platform/kernel/errors.h"
#include "platform/print/winspool.h"
#include "spooler/printers/printer_queues.h"
#include "spooler/splemu/splemu_testing.h"

namespace {

std::string Text(const char* s) { return s ? s : ""; }

// Calls a size-first function until its buffer is large enough.
template <typename Call>
bool Fill(std::vector<BYTE>* buffer, Call call) {
  // The buffer starts at 256 bytes and grows, for example from 256 to the 1200 a call asks for.
  // After four tries the function gives up.
  DWORD needed = 0;
  buffer->assign(256, 0);
  for (int tries = 0; tries < 4; ++tries) {
    if (call(buffer->data(), static_cast<DWORD>(buffer->size()), &needed)) return true;
    // It stops on any other error, or when the call asks for no more than it already had, so a
    // call that keeps failing cannot loop on the same size.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer->size()) return false;
    buffer->assign(needed, 0);  // the queue may have grown in between: try again
  }
  return false;
}

// An open printer closed on every path.
class OpenedPrinter {
 public:
  // A null or empty name, or a failed open, leaves handle_ at 0. get() is therefore 0 exactly when
  // no printer is open.
  explicit OpenedPrinter(const char* name) {
    if (name && *name && !OpenPrinterA(const_cast<LPSTR>(name), &handle_, nullptr)) handle_ = 0;
  }
  ~OpenedPrinter() {
    if (handle_) ClosePrinter(handle_);
  }
  // Copies are deleted so that each handle is closed exactly once.
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = 0;
};

std::vector<std::string> PrinterNamesOf(DWORD flags, DWORD level) {
  std::vector<BYTE> buffer;
  DWORD count = 0;
  std::vector<std::string> names;
  // count is written by each call, so after success it belongs to the buffer that was filled.
  if (!Fill(&buffer, [&](BYTE* b, DWORD size, DWORD* needed) {
        return EnumPrintersA(flags, nullptr, level, b, size, needed, &count);
      }))
    return names;
  // Level 4 is read as PRINTER_INFO_4A; every other level is read as level 5.
  for (DWORD i = 0; i < count; ++i)
    names.push_back(level == 4 ? Text(reinterpret_cast<PRINTER_INFO_4A*>(buffer.data())[i].pPrinterName)
                               : Text(reinterpret_cast<PRINTER_INFO_5A*>(buffer.data())[i].pPrinterName));
  return names;
}

}  // namespace

bool SplEmu_ReadJobs(const char* printer_name, std::vector<SplEmuJob>* out) {
  out->clear();
  JOB_INFO_2A* jobs = nullptr;
  int count = 0;
  // A nonzero result means the jobs were not read. out has already been cleared, so a caller sees
  // no jobs.
  if (VekSpool_EnumJobs(printer_name, &jobs, &count, nullptr) != 0) return false;
  for (int i = 0; i < count; ++i) {
    SplEmuJob j;
    j.id = jobs[i].JobId;
    j.user = Text(jobs[i].pUserName);
    j.document = Text(jobs[i].pDocument);
    j.datatype = Text(jobs[i].pDatatype);
    j.status = jobs[i].Status;
    j.totalPages = jobs[i].TotalPages;
    j.pagesPrinted = jobs[i].PagesPrinted;
    j.size = jobs[i].Size;
    out->push_back(std::move(j));
  }
  std::free(jobs);
  return true;
}

bool SplEmu_ReadOwnName(HANDLE printer, std::string* out) {
  std::vector<BYTE> buffer;
  if (!Fill(&buffer, [&](BYTE* b, DWORD size, DWORD* needed) { return GetPrinterA(printer, 5, b, size, needed); }))
    return false;
  *out = Text(reinterpret_cast<PRINTER_INFO_5A*>(buffer.data())->pPrinterName);
  return true;
}

bool SplEmu_ReadPrinterState(HANDLE printer, SplEmuPrinterState* out) {
  std::vector<BYTE> buffer;
  if (!Fill(&buffer, [&](BYTE* b, DWORD size, DWORD* needed) { return GetPrinterA(printer, 2, b, size, needed); }))
    return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  out->name = Text(info->pPrinterName);
  out->port = Text(info->pPortName);
  out->status = info->Status;
  out->attributes = info->Attributes;
  return true;
}

void SplEmu_SetEnumPortsHook(SplEmuEnumPortsHook hook) { VekSpool_SetEnumPortsForTests(hook); }

std::vector<std::string> SplEmu_Ports(const char* server) {
  std::vector<std::string> ports;
  PORT_INFO_2A* block = nullptr;
  int count = 0;
  // Failure and an empty list both give an empty vector, which FillPortMenu handles alike.
  if (VekSpool_EnumPorts2(server, &block, &count, nullptr) != 0) return ports;
  for (int i = 0; i < count; ++i) ports.push_back(Text(block[i].pPortName));
  std::free(block);
  return ports;
}

std::vector<std::string> SplEmu_PrinterNames() {
  std::vector<std::string> names = PrinterNamesOf(PRINTER_ENUM_LOCAL, 5);
  // A printer listed both locally and as a connection appears twice.
  for (auto& n : PrinterNamesOf(PRINTER_ENUM_CONNECTIONS, 4)) names.push_back(std::move(n));
  return names;
}

// The temporary opens the printer and closes it at the end of the full expression.
bool SplEmu_PrinterOpens(const char* printer_name) { return OpenedPrinter(printer_name).get() != 0; }
