// The spooler calls the suite makes, by their Windows names (ANSI forms,
// size first: a call with too small a buffer fails with
// ERROR_INSUFFICIENT_BUFFER and says the size it needs). Printers are the
// layer's (printers.h); texts are CP932.
#pragma once

#include "platform/kernel/win_types.h"
#include "platform/print/devmode.h"
#include "platform/print/printer_changes.h"
#include "platform/print/printer_handles.h"
#include "platform/print/printers.h"

struct PRINTER_DEFAULTSA {
  LPSTR pDatatype;
  DEVMODEA* pDevMode;
  DWORD DesiredAccess;
};

struct PRINTER_INFO_2A {
  LPSTR pServerName, pPrinterName, pShareName, pPortName, pDriverName, pComment, pLocation;
  DEVMODEA* pDevMode;
  LPSTR pSepFile, pPrintProcessor, pDatatype, pParameters;
  void* pSecurityDescriptor;
  DWORD Attributes, Priority, DefaultPriority, StartTime, UntilTime, Status, cJobs, AveragePPM;
};
struct PRINTER_INFO_4A {
  LPSTR pPrinterName, pServerName;
  DWORD Attributes;
};
struct PRINTER_INFO_5A {
  LPSTR pPrinterName, pPortName;
  DWORD Attributes, DeviceNotSelectedTimeout, TransmissionRetryTimeout;
};
struct PORT_INFO_2A {
  LPSTR pPortName, pMonitorName, pDescription;
  DWORD fPortType, Reserved;
};
struct JOB_INFO_2A {
  DWORD JobId;
  LPSTR pPrinterName, pMachineName, pUserName, pDocument, pNotifyName, pDatatype, pPrintProcessor,
      pParameters, pDriverName;
  DEVMODEA* pDevMode;
  LPSTR pStatus;
  void* pSecurityDescriptor;
  DWORD Status, Priority, Position, StartTime, UntilTime, TotalPages, Size;
  SYSTEMTIME Submitted;
  DWORD Time, PagesPrinted;
};

enum : DWORD {
  PRINTER_ENUM_DEFAULT = 0x1, PRINTER_ENUM_LOCAL = 0x2, PRINTER_ENUM_CONNECTIONS = 0x4,
  PRINTER_ENUM_NAME = 0x8,
  PRINTER_ATTRIBUTE_DEFAULT = 0x4, PRINTER_ATTRIBUTE_NETWORK = 0x10, PRINTER_ATTRIBUTE_LOCAL = 0x40,
  PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS = 0x100,
  PRINTER_STATUS_PAUSED = 0x1, PRINTER_STATUS_ERROR = 0x2,
  PRINTER_CONTROL_PAUSE = 1, PRINTER_CONTROL_RESUME = 2, PRINTER_CONTROL_PURGE = 3,
  JOB_CONTROL_PAUSE = 1, JOB_CONTROL_RESUME = 2, JOB_CONTROL_CANCEL = 3,
  JOB_STATUS_PAUSED = 0x1, JOB_STATUS_ERROR = 0x2, JOB_STATUS_SPOOLING = 0x8, JOB_STATUS_PRINTING = 0x10,
  JOB_STATUS_OFFLINE = 0x20, JOB_STATUS_PAPEROUT = 0x40, JOB_STATUS_PRINTED = 0x80,
  JOB_STATUS_DELETED = 0x100, JOB_STATUS_COMPLETE = 0x1000,
  DM_UPDATE = 1, DM_COPY = 2, DM_PROMPT = 4, DM_MODIFY = 8,
  DM_OUT_BUFFER = DM_COPY, DM_IN_PROMPT = DM_PROMPT, DM_IN_BUFFER = DM_MODIFY,
  DC_PAPERS = 2, DC_PAPERSIZE = 3, DC_PAPERNAMES = 16,
};

BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
                   DWORD* returned);
BOOL OpenPrinterA(LPSTR name, HANDLE* printer, PRINTER_DEFAULTSA* defaults);
BOOL ClosePrinter(HANDLE printer);
BOOL GetPrinterA(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed);
// Level 2 takes pPortName (a port EnumPorts reports) and the KEEPPRINTEDJOBS
// attribute; level 0 runs `command` (pause, resume, purge).
BOOL SetPrinterA(HANDLE printer, DWORD level, BYTE* info, DWORD command);
BOOL EnumPortsA(LPSTR server, DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned);
// mode 0: the DEVMODE size; DM_OUT_BUFFER writes the printer's default,
// merged with DM_IN_BUFFER's input (validated); DM_IN_PROMPT shows the
// property dialog (IDOK or IDCANCEL). Negative on failure.
LONG DocumentPropertiesA(HWND hwnd, HANDLE printer, LPSTR device_name, DEVMODEA* out, DEVMODEA* in, DWORD mode);
int DeviceCapabilitiesA(LPCSTR device, LPCSTR port, WORD capability, LPSTR output, const DEVMODEA* devmode);
BOOL GetDefaultPrinterA(LPSTR buffer, DWORD* size);
BOOL EnumJobsA(HANDLE printer, DWORD first, DWORD count, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
               DWORD* returned);
BOOL SetJobA(HANDLE printer, DWORD job_id, DWORD level, BYTE* info, DWORD command);

// The printer's default DEVMODE (lpoptions, its defaults, copies 1,
// portrait), or false for an unknown printer.
bool Prn_DefaultDevMode(const PrnPrinter& printer, DEVMODEA* out);
// Merges an input DEVMODE into `dm` (the printer's settings): fields named
// in dmFields and valid for the printer are taken, others keep `dm`'s. A
// paper the printer does not have leaves the printer's default paper.
void Prn_MergeDevMode(const PrnPrinter& printer, const DEVMODEA& in, DEVMODEA* dm);
