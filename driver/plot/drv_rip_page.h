// What the initialise section of a RIP machine's page job asks beyond the
// print sheet: the size of the RIP page, the port the engine sends to, and
// whether the machine takes the sheet's paper material.
#pragma once

#include <cstddef>

#include "driver/plot/drv_param.h"

// The RIP page (whole mm): the largest extent of the sheets' frames as
// placed on their papers, each axis rounded half away from zero plus 20.
// An extra length beyond 0.00001 adds itself and 1 mm to the x side
// (truncated). Sheets whose print sheet or frame cannot be read are passed
// over; 1 with the page, 0 (outputs untouched) when none could be read.
int VekDrv_RipPageSize(const VekDrvSheetEntry* entries, size_t count, double extra_length, long* paper_x,
                       long* paper_y);

// The engine's port: the machine's port name for 8651 and 8653 ("LPT<n>",
// "COM<n>" or an address), "PRINTER:<name>" with the machine's printer for
// 8655..8667, else empty (also when the machine has none: traced).
void VekDrv_RipPort(long mid, char* port, size_t size);

// The paper-material check of RIP machines that print images: when the
// machine's definition does not list the sheet's paper material (its paper
// code, the middle field of MATERIAL_CODE), an information box says so and
// the code becomes "<mid>-9-<number>" (coated paper). The code is taken as
// a number, not read back from the text, so a negative code is no
// material rather than its digits. 1 when the code was replaced, else 0.
int VekDrv_RipMaterialCheck(long mid, long paper_code, long number, char* material_code, size_t size);
