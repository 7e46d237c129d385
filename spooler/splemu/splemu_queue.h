// What the send-status window asks of the print layer, over its spooler
// calls (size-first buffers kept in vectors here, so the window code reads
// plain values).
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/win_types.h"

struct SplEmuJob {
  DWORD id = 0;
  std::string user, document, datatype;  // CP932
  DWORD status = 0, totalPages = 0, pagesPrinted = 0, size = 0;
};

struct SplEmuPrinterState {
  std::string name, port;  // CP932
  DWORD status = 0, attributes = 0;
};

// All jobs of the named printer at level 2 (VekSpool_EnumJobs), in the
// queue's order; false when they cannot be read.
bool SplEmu_ReadJobs(const char* printer_name, std::vector<SplEmuJob>* out);
// The printer's own name (level 5); false when it cannot be read.
bool SplEmu_ReadOwnName(HANDLE printer, std::string* out);
// Name, port, status and attributes (level 2); false when unreadable.
bool SplEmu_ReadPrinterState(HANDLE printer, SplEmuPrinterState* out);
// Port names of the computer (server null) or of "\\server".
std::vector<std::string> SplEmu_Ports(const char* server);
// All printers: the local ones first, then the connections.
std::vector<std::string> SplEmu_PrinterNames();
// True when a printer of that name opens.
bool SplEmu_PrinterOpens(const char* printer_name);
