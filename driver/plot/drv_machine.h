// What the plot driver asks about the machine of a job: whether it is a RIP
// machine, its printable area, its device resolution and its output program.
#pragma once

#include <string>

#include "driver/plot/drv_variant.h"
#include "toolframe/printsheet/print_condition.h"

// 1 for the RIP machines 8651, 8653 and 8655..8667.
int VekDrv_IsRipMid(long mid);

// Margins (whole mm) of the machine for the orientation (1 portrait, 2
// landscape). All four start at 0. A machine with a device definition of its
// own takes the definition's; a printer-driver machine those of the printer
// its property file names (left, bottom, right, top). 1, or 0 with zero
// margins for a printer-driver machine without a readable property file or
// whose printer cannot be asked (traced).
int VekDrv_PrintableArea(const VekDrvVariant& variant, long mid, const char* ppt_path, int orientation,
                         double margins[4]);

// Device pixels per metre of the sheet's machine (both axes alike), cached
// for the last machine asked. A printer-driver machine's is its printer's
// (the job's property file names it; the PDF maker's machine asks the
// PostScript converter printer, else the display); any other machine's, and
// a printer-driver machine's whose printer cannot be asked, is the dot
// pitch of the device definition, divided by the sheet's resolution divisor
// when that is 1..10. A pitch within 0.00001 of 0 (or no definition) gives 0.
double VekDrv_DeviceResolution(const VekPrintCondition* sheet);
// Forgets the cached answer (a test changes the definitions under it).
void VekDrv_ForgetDeviceResolution();
// The job's printer property file, for the printer-driver machines'
// resolution (forgets the cached answer).
void VekDrv_UsePropertyFile(const char* ppt_path);

// The machine's output program ("DRVGPOUT.EXE" ...): 1 with the name, 0 when
// the machine has none.
int VekDrv_OutputProgram(const VekDrvVariant& variant, long mid, std::string* name);
