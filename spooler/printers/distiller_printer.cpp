// The Distiller printer: the PostScript printer whose output Distiller
// turns into PDF, found by name, port and driver.
#include <string>

#include "platform/print/devmode.h"
#include "platform/print/winspool.h"
#include "spooler/printers/port_binding.h"
#include "spooler/printers/size_first.h"
#include "spooler/vek_str.h"

namespace {

// False for a null text, so null printer, port or driver names never match.
bool Has(const char* text, const char* part) { return text && VekStr_ContainsEx(text, part, 1); }

}  // namespace

// Picks a local printer in this order: an "Adobe PDF"-named printer on a *.PDF or FILE: port, then
// one named "Distiller", then another "Adobe PDF"-named one. Driver names are checked only when no
// "Adobe PDF"-named printer was found. Returns 1 when a printer is chosen.
int VekPort_FindDistillerPrinter(char* printer) {
  if (!printer) return 0;
  DWORD count = 0;
  auto block = VekPrn_SizeFirst([&](BYTE* b, DWORD size, DWORD* needed) {
    // count is written by EnumPrintersA and bounds both loops over the level-2 entries.
    return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, b, size, needed, &count);
  });
  if (!block) return 0;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(block.get());
  std::string first, second, third;
  for (DWORD i = 0; i < count; ++i) {
    const char* name = info[i].pPrinterName;
    const char* port = info[i].pPortName;
    if (Has(name, "Adobe PDF")) {
      // A *.PDF port overrides even an earlier FILE: choice, while FILE: only fills an empty slot.
      if (Has(port, "*.PDF") && !Has(port, "FILE:")) first = name;  // a later one wins
      else if (Has(port, "FILE:")) {
        if (first.empty()) first = name;
      } else if (third.empty()) {
        third = name;
      }
    }
    if (second.empty() && Has(name, "Distiller")) second = name;
  }
  if (first.empty() && third.empty()) {
    for (DWORD i = 0; i < count; ++i) {
      // A matching "Adobe PDF" driver ends the loop, so later "Distiller" drivers are not checked.
      if (Has(info[i].pDriverName, "Adobe PDF")) {
        first = info[i].pPrinterName;
        break;
      }
      if (second.empty() && Has(info[i].pDriverName, "Distiller")) second = info[i].pPrinterName;
    }
  }
  const std::string& chosen = !first.empty() ? first : !second.empty() ? second : third;
  // Emptied first so that the buffer holds an empty name when nothing is chosen.
  printer[0] = '\0';
  Prn_CopyText(printer, 256, chosen);
  return chosen.empty() ? 0 : 1;
}

int VekPort_CheckDistillerPrinter(char* printer) {
  // Turns the 1/0 of the search into 0 or the error code -19092.
  return VekPort_FindDistillerPrinter(printer) ? 0 : -19092;
}
