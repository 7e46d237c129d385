// The page a printer prints for a DEVMODE: one computation serves printer
// DCs, information DCs and PrnCaps_Query, so they agree.
#pragma once

#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/vector_dc.h"
#include "platform/print/devmode.h"
#include "platform/print/page_caps_record.h"
#include "platform/print/printers.h"

// The sheet (in the DEVMODE's orientation), margins and resolution; false
// when the DEVMODE's paper cannot be had.
bool Prn_PageTarget(const PrnPrinter& printer, const DEVMODEA& dm, gdi::VectorTarget* target);
// What GetDeviceCaps answers for that page.
gdi::DeviceInfo Prn_PageDeviceInfo(const gdi::VectorTarget& target);
PrnPageCaps Prn_PageCaps(const gdi::VectorTarget& target);
// The DEVMODE a DC is made with: the printer's default merged with the
// caller's (when it is a valid one).
DEVMODEA Prn_DevModeFor(const PrnPrinter& printer, const void* devmode);
