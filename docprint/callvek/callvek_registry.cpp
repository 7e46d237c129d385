/*
 * Reads, writes and deletes the remembered print choice under the CALLVEK key of
 * HKEY_CURRENT_USER: the printer's name, its DEVMODE bytes and a position id. Reading never fails
 * as a whole. A value that is missing or unreadable leaves its field at the CallVekRemembered
 * default, and a DevMode value shorter than its own size fields claim is dropped. Writing creates
 * SOFTWARE, QUZ and CALLVEK one level at a time, then closes each key it opened, innermost first.
 */
#include "docprint/callvek/callvek_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "docprint/callvek/callvek.h"
#include "platform/kernel/registry.h"
#include "spooler/printers/printer_queues.h"

namespace {

// The read leaves the last of these bytes zero, so at most 255 bytes of name are kept.
constexpr DWORD kNameBytes = 256;  // the print layer's longest printer name

// First asks for the value's size, then reads it into a buffer of that size; either call failing
// returns false.
bool queryBytes(HKEY key, const char* name, std::vector<unsigned char>* out) {
  DWORD size = 0, type = 0;
  if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  out->resize(size);
  return RegQueryValueEx(key, name, nullptr, &type, out->data(), &size) == ERROR_SUCCESS;
}

// HKEY_CURRENT_USER is the user's to write: a value that is no whole
// DEVMODE counts as no remembered choice.
bool wholeDevMode(const std::vector<unsigned char>& bytes) {
  // For example, a 100-byte value is refused here. A value of kDevModePublicSize + 10 bytes passes
  // this check, but is still refused below when its dmSize plus dmDriverExtra asks for more.
  if (bytes.size() < kDevModePublicSize) return false;
  WORD size = 0, extra = 0;
  // memcpy reads the two WORD fields from bytes that need not be aligned for them.
  std::memcpy(&size, bytes.data() + offsetof(DEVMODEA, dmSize), 2);
  std::memcpy(&extra, bytes.data() + offsetof(DEVMODEA, dmDriverExtra), 2);
  // The sum is taken in size_t, so two large WORDs, up to 65535 each, cannot wrap.
  return bytes.size() >= static_cast<size_t>(size) + extra;
}

}  // namespace

CallVekRemembered CallVek_ReadRemembered() {
  CallVekRemembered r;
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kCallVekKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return r;
  char name[kNameBytes] = {};
  // One byte short of the buffer, so a value stored without its NUL still ends in the zero the
  // array was filled with.
  DWORD size = sizeof name - 1;
  if (RegQueryValueEx(key, "PrinterName", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size) == ERROR_SUCCESS)
    r.printer = name;
  // A read that fails or is cut short may leave bytes behind; clearing them keeps the rule that an
  // empty vector means no DEVMODE.
  if (!queryBytes(key, "DevMode", &r.devmode) || !wholeDevMode(r.devmode)) r.devmode.clear();
  char pos[32] = {};
  size = sizeof pos - 1;
  if (RegQueryValueEx(key, "PosID", nullptr, nullptr, reinterpret_cast<BYTE*>(pos), &size) == ERROR_SUCCESS)
    r.pos_id = std::atol(pos);
  RegCloseKey(key);
  return r;
}

// printer is passed to strlen, so it must not be null.
void CallVek_WriteRemembered(const char* printer, const DEVMODEA* devmode, long pos_id) {
  HKEY software = 0, quz = 0, key = 0;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &software, nullptr) !=
      ERROR_SUCCESS)
    return;
  // Each key is created only inside its parent once that parent opened, so a failure at any level
  // writes no values at all.
  if (RegCreateKeyEx(software, "QUZ", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &quz, nullptr) == ERROR_SUCCESS) {
    if (RegCreateKeyEx(quz, "CALLVEK", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
      RegSetValueEx(key, "PrinterName", 0, REG_SZ, reinterpret_cast<const BYTE*>(printer),
                    static_cast<DWORD>(std::strlen(printer) + 1));
      // The stored length comes from VekSpool_DevModeSize; wholeDevMode later checks the read
      // bytes against dmSize plus dmDriverExtra.
      RegSetValueEx(key, "DevMode", 0, REG_BINARY, reinterpret_cast<const BYTE*>(devmode),
                    static_cast<DWORD>(VekSpool_DevModeSize(devmode)));
      char pos[32];
      std::snprintf(pos, sizeof pos, "%ld", pos_id);
      RegSetValueEx(key, "PosID", 0, REG_SZ, reinterpret_cast<const BYTE*>(pos), static_cast<DWORD>(std::strlen(pos) + 1));
      RegCloseKey(key);
    }
    RegCloseKey(quz);
  }
  RegCloseKey(software);
}

// Deletes only the CALLVEK key itself; SOFTWARE and QUZ stay.
void CallVek_ForgetRemembered() { RegDeleteKey(HKEY_CURRENT_USER, kCallVekKey); }
