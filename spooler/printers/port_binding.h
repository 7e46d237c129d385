// Which printer queue a machine prints to: the operator's overrides in
// PRNDRV.INI (sheet folder), the machine's port (vek.conf [ports]), the
// printer binding data (PrnBind.BIN in cabinet folder 2), and the converter
// printers (EMF, Distiller) that document conversion prints through.
//
//   [FORCE_PRNDRV]       LPT<n> = entry, entry ...   before the queue on LPT<n>
//   [SUBSTITUTE_PRNDRV]  <mid> = entry, entry ...    before anything else
//   [CONVERTER_PRNDRV]   EMF | Distiller = printer
//
// An entry resolves to the first printer of the printer list whose name
// contains it (without case), else to a bound printer whose name contains
// it; the first entry that resolves wins. Printer names are CP932; outputs
// hold 256 bytes.
#pragma once

#include <cstdint>
#include <string>

// The machine's queue. flags bit 0: show the failure messages. 0 found;
// -1 device definition unreadable; -2 no port; -3 port number outside 1..9;
// -4 no queue on the LPT port; -5 no IP address for the LAN port; -6 no
// queue for the address; -7 interface kind without binding (no message);
// -8 no network id.
int VekPort_FindPrinterForDevice(int machine_id, char* printer, int flags);
// The machine's port as "COM<n>", "LPT<n>" or "a.b.c.d": 0, or -1, -2, -5,
// -7, -8 as above (no messages).
int VekPort_PortName(int machine_id, char* out);
// The first printer whose port is "LPT<n>:": 0; -1 n outside 1..9; -3 no
// printers; -4 enumeration failed; -5 none.
int VekPort_FindLptPrinter(int port, char* printer);
// The first printer whose port name holds the address with no digit or "."
// adjoining it (10.0.0.1 is not found in 10.0.0.12): 0; -3, -4, -5 as above.
int VekPort_FindIpPrinter(const unsigned char address[4], char* printer);

// 1 resolved, 0 none (printer emptied).
int VekPort_ForcePrinterLpt(int port, char* printer);
int VekPort_ForcePrinter(const char* key, char* printer);
int VekPort_SubstitutePrinter(int machine_id, char* printer);
// Entry n (from 1) of the machine's substitute list, trimmed, unresolved:
// 1, or 0 when the list has no such entry.
int VekPort_SubstituteEntry(int machine_id, int n, char* entry);
// The converter's printer; a value naming Distiller means the installed
// Distiller printer. 1 with the name, 0 none (printer emptied first).
int VekPort_ConverterPrinter(const char* converter, char* printer);

// The Distiller printer among the local printers (names without case): an
// "Adobe PDF" printer on a "*.PDF" port (not "FILE:"), else one on "FILE:";
// a printer named "Distiller"; an "Adobe PDF" printer on another port; then
// by driver name ("Adobe PDF", "Distiller"). 1 found, 0 none (printer
// emptied; left alone when the printers cannot be listed).
int VekPort_FindDistillerPrinter(char* printer);
// 0 with the Distiller printer's name set, -19092 none.
int VekPort_CheckDistillerPrinter(char* printer);

// A bound printer: the texts of a record of the binding data (PRINTER_INFO_2
// order) and its eight values.
struct VekPrnBinding {
  std::string server, printer, share, port, driver, comment, location;
  uint32_t attributes = 0, priority = 0, default_priority = 0, start_time = 0, until_time = 0, status = 0,
           jobs = 0, pages_per_minute = 0;
};
// The first bound printer whose name contains the entry (with case): 1, or 0.
int VekPort_FindBoundPrinter(const char* entry, VekPrnBinding* out);
// The binding data in a new block freed with std::free: 1, or 0 without any
// (data null, size 0). The first source that serves: PrnBind.BIN of cabinet
// folder 2; else the binding library Q0PRNST.DLL when it loads (what its
// RefPrnBindData gives, maybe nothing); else the resource library's stock
// data (Q2IRES.DLL, type 5000, 5001 on the NT family, 5002 otherwise).
int VekPort_LoadPrnBind(void** data, uint32_t* size);
