// The layer's printers: file printers of vek.conf, then the queues of the
// queue backend (CUPS, or a fake installed by tests), listed by CP932 name.
//
//   [printer VEK PDF]
//   type = pdf                  pdf or ps
//   folder = C:\print\pdf       where documents are written (a Windows text)
//   media = iso_a4_210x297mm iso_a3_297x420mm    PWG names (or A4, B4 JIS...)
//   default-media = iso_a4_210x297mm
//   margins = 5                 mm: one value, or left top right bottom
//   resolution = 600
//   color = yes
//   driver = VEK PDF
//   port = FILE:
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/queue_backend.h"
#include "platform/print/queue_cache.h"

// Installs the queue backend (null: CUPS again). Tests install the fake.
void Prn_SetQueueBackend(std::shared_ptr<PrnQueueBackend> backend);
std::shared_ptr<PrnQueueBackend> Prn_QueueBackend();

// From now on the calling thread never waits on the print system: a
// dialog's thread, which must answer its messages. Its printer lists hold
// the queues as last listed, refreshed in the background (queue_cache.h).
// Other threads list the queues at each call, within the print system's
// deadline.
void Prn_NeverWaitOnThisThread();
// Whether the print system answered its last listing (kNotAsked before the
// first has ended); never waits, and starts a listing when the last is old.
PrnAnswerState Prn_PrintSystemState();

// File printers of vek.conf, in file order.
std::vector<PrnPrinter> Prn_FilePrinters();
// Every printer: file printers, then the queues (a queue whose name a file
// printer has, or without a CP932 name, is not listed).
std::vector<PrnPrinter> Prn_Printers();
// A printer by name (exact bytes, then without case).
std::optional<PrnPrinter> Prn_FindPrinter(const std::string& name);
// The default printer: win.ini [windows] device when it names a printer,
// else the queue backend's default, else (the print system answered and
// has no default) the first file printer. A named default that is not
// listed, or a default queue that is not, is no default
// (ERROR_INVALID_PRINTER_NAME): no other printer silently takes its place.
std::optional<std::string> Prn_DefaultPrinterName();

// A printer's paper by code, or its default paper for code 0.
std::optional<PrnPaper> Prn_PrinterPaper(const PrnPrinter& p, int code);
std::optional<PrnPaper> Prn_PrinterPaperByMedia(const PrnPrinter& p, const std::string& media);
