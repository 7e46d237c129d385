// The spooler's calls on the print layer's queues: the printer list (local
// printers, then connections), lookup by a part of a name, the default
// printer, PRINTER_INFO_2 and ports, pausing, purging, jobs and the
// printer's property dialog. Every call opens the printer itself and closes
// it before it returns; failures come back as codes. Names are CP932; name
// and port outputs hold 256 bytes. Blocks handed out are freed with
// std::free.
#pragma once

#include <cstdint>

#include "platform/print/winspool.h"
#include "platform/user/user_types.h"

constexpr int kVekPrnNameSize = 256;

// The n-th local printer (from 1; 0 only counts): 1 found or counted, 0
// otherwise (also without printers). Outputs may be null.
int VekSpool_GetLocalPrinter(int n, char* name, char* port, uint16_t* attributes, int* count);
// The same over the printer connections (server instead of port). The
// print layer lists every printer as its own; a connection it also lists
// as local is not listed twice.
int VekSpool_GetConnectedPrinter(int n, char* name, char* server, uint16_t* attributes, int* count);
// Numbering over the local printers first, then the connections. n = 0
// gives 1 and only the total; n below 0 or above the total gives 0.
int VekSpool_GetPrinterByIndex(int n, char* name, char* port_or_server, uint16_t* attributes, int* total);

// Every printer name as a double-zero-terminated block (the local printers
// from the last to the first, then the connections in order) in a new block
// the caller frees; returns the block's size (at least 2), 0 when memory
// runs out. block and count may be null.
int VekSpool_ListPrinterNames(char** block, int* count);
// 1 with the printer whose name is `part`, else the first printer of that
// list whose name contains it (both without case); 0 none (name emptied).
int VekSpool_FindPrinterByPart(const char* part, char* name);
// The layer's default printer; always 0, empty when there is none.
int VekSpool_DefaultPrinter(char* name);

// PRINTER_INFO_2 of every printer: 0; -9660 nothing to enumerate; -9615
// the enumeration failed. server may be null.
int VekSpool_EnumPrinters2(const char* server, PRINTER_INFO_2A** block, int* count, int* bytes);
// PORT_INFO_2 of every port of the computer, or of `server` (null: this
// one), in a block the caller frees: 0; -9642 nothing; -9643 failed.
int VekSpool_EnumPorts2(const char* server, PORT_INFO_2A** block, int* count, int* bytes);
// Test seam: the port enumeration used in place of EnumPortsA (null: the
// real one), so a test can have a printer system that reports no ports.
using VekSpoolEnumPorts = BOOL (*)(LPSTR server, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
                                   DWORD* returned);
void VekSpool_SetEnumPortsForTests(VekSpoolEnumPorts enumerate);
// Stores a PRINTER_INFO_2: 0; -9492 no name; -9493 not opened; -9494 not stored.
int VekSpool_SetPrinterInfo2(const char* printer, PRINTER_INFO_2A* info);
// Moves the printer to another port (unchanged when it is there already,
// without case): 0; -9641 no port; else the read's or the store's code.
int VekSpool_SetPrinterPort(const char* printer, const char* port);
// The status word (0x1 paused), 0 when it cannot be read.
uint32_t VekSpool_PrinterStatus(const char* printer);
// Command 1 pause, 2 resume, 3 purge: 0; -9485 no name; -9486 not opened;
// -9487 refused.
int VekSpool_PrinterControl(const char* printer, int command);
// Every job at level 2 (a null block when there are none): 0; -9480 no
// name; -9481 not opened.
int VekSpool_EnumJobs(const char* printer, JOB_INFO_2A** block, int* count, int* bytes);
// Command 1 pause, 2 resume, 3 cancel: 0; -9482 no name; -9483 not opened;
// -9484 refused.
int VekSpool_JobControl(const char* printer, uint32_t job_id, int command);

// dmSize + dmDriverExtra; 0 for none.
int VekSpool_DevModeSize(const DEVMODEA* devmode);
// The printer's property dialog over the DEVMODE, the choices kept in it
// (Cancel changes nothing and gives 0 too): 0; -9427 no name or DEVMODE;
// -9428 not opened; -9429 the dialog failed.
int VekSpool_DocumentProperties(HWND owner, const char* printer, DEVMODEA* devmode);
// -1 without DEVMODE; else VekSpool_DocumentProperties, and the printer's
// whole name kept in the DEVMODE (a name of 32 bytes or more as text in
// the driver area, never an atom).
int VekPrn_EditDevMode(HWND owner, const char* printer, DEVMODEA* devmode);
