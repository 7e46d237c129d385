// Page capabilities of a printer: what a driver reports for its default
// paper, in device pixels. The placement asks this layer for the margins a
// printer cannot print on; the CUPS-backed source is installed by the
// printing layer, tests install a fake of their own.
#pragma once

#include <memory>

#include "platform/print/page_caps_record.h"

// Codes of PrnCaps_Query besides 0.
inline constexpr int kPrnCapsUnknownPrinter = -1;  // no such printer, or no name
inline constexpr int kPrnCapsNoDefaultPaper = -2;  // printer known, paper not
inline constexpr int kPrnCapsBadArgument = -3;     // no place for the answer

// Caps of the default paper of the named printer (CP932 name). Orientation 1
// is portrait, 2 landscape, any other value the printer's own default.
// 0 with *caps filled, or one of the negative codes above (*caps unchanged).
int PrnCaps_Query(const char* printer_name, int orientation, PrnPageCaps* caps);

// Where the answers come from.
class PrnCapsSource {
 public:
  virtual ~PrnCapsSource() = default;
  // Same contract as PrnCaps_Query; printer_name is never null.
  virtual int Query(const char* printer_name, int orientation, PrnPageCaps* caps) = 0;
};

// Installs the process-wide source; nullptr restores the default source,
// the layer's printers (printers.h).
void PrnCaps_SetSource(std::shared_ptr<PrnCapsSource> source);

// For tests: answers come from `source` while the object lives, ahead of
// the process-wide source; the previous override comes back afterwards.
class PrnCapsScopedOverride {
 public:
  explicit PrnCapsScopedOverride(std::shared_ptr<PrnCapsSource> source);
  ~PrnCapsScopedOverride();
  PrnCapsScopedOverride(const PrnCapsScopedOverride&) = delete;
  PrnCapsScopedOverride& operator=(const PrnCapsScopedOverride&) = delete;

 private:
  std::shared_ptr<PrnCapsSource> previous_;
};
