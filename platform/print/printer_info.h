// Printer information contexts without printer DCs: CreateIC("WINSPOOL",
// printer, ...) answers GetDeviceCaps for the printer's page, as it does
// with Prn_Register, but nothing can be drawn for a printer. A program that
// only asks printers (their resolution, their page) installs this, and links
// neither the vector DCs nor the document code that printing takes.
#pragma once

#include "platform/gdi/vector_dc.h"
#include "platform/print/devmode.h"
#include "platform/print/printers.h"

// Installs the information-only hook unless a hook is installed already
// (Prn_Register's answers information contexts too, and replaces this one).
// CreateDC of a printer then fails with ERROR_NOT_SUPPORTED. Idempotent.
void Prn_RegisterInfo();

// The printer a DC is asked for (by `device`, else by the DEVMODE's name),
// the DEVMODE it is made with, and its page; false with the last error set
// (no such printer, a paper it cannot have).
bool Prn_DcPrinter(LPCSTR device, const void* devmode, PrnPrinter* printer, DEVMODEA* dm, gdi::VectorTarget* target);
