// Device information: what a machine can do beyond its device definition
// (print driver, pen or raster, colour, user-interface choices...).
//
// Every answer comes from the capability table DEVINFO.INI in the product
// folder (VekIni_GetVekDir, beside VEKMACHI.*): a CP932 ini with one section
// per machine id ("[8651]"). The file is read again whenever it changes on
// disk. A missing file, row or key answers 0 (an empty name). The keys are
// documented in maker/devinfo/README.md.
#pragma once

// Nonzero: the machine prints through a printer of the print layer
// (DRVVKPRN / DRVVKPRT). Key PRINTDRIVER.
int DevInf_VekMachine_IdCheck_PrintDriverUse(int mid);

// The machine's series (equal within a series). A machine without a row
// that is itself one of the model codes answers itself; else 0. Key SERIES.
int DevInf_GetSeleaseMID(int mid);

// 1 pen (vector) device, 2 raster device, 0 other. Key PENRAST.
int DevInf_VekMachine_IdCheckPenRast(int mid);

// Nonzero: prints in colour. Key COLOR.
int DevInf_QueryDeviceUseColor(int mid);

// Nonzero: the simple print settings apply. Key COLORMODE.
int DevInf_UseIF_QueryColorModeUse(int mid);

// Nonzero when choice n is offered (2 RIP colour processing, 3 dither,
// 4 sharpness). Key UI, a comma-separated list of choices.
int DevInf_UseIF_QueryBeUserInterface(int mid, int n);

// Nonzero: flat-bed device. Key FLATBED.
int DevInf_QueryDeviceForm_FlatBet(int mid);

// Number of resolutions offered. Key RESCOUNT.
int DevInf_UseIF_QuerySelectResCount(int mid);

// The print-layer printer of a printer-driver machine, cut to size - 1
// bytes (CP932); returns its length, 0 with an empty text when there is
// none. Key PRINTER.
int DevInf_GetPrintDriverName(int mid, char* out, int size);

// The model codes of the suite's device families, kept once here.
extern const int kDevInf_ModelCodes[22];
// Nonzero when code is one of kDevInf_ModelCodes.
int DevInf_IsModelCode(int code);

// The machine ids that have a row in the table, in file order, at most max
// of them; returns how many (0 without a table). Sections that are no
// number are skipped.
int DevInf_TableMachines(int* mids, int max);
