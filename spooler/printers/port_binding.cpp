/*
 * Picks the printer queue for a machine id. MachinePort reads the machine's interface kind from
 * its device record and its port number from the network-id port table. The PRNDRV.INI lists (read
 * by DriverIni and resolved by ResolveList against the printer list and then the binding data)
 * take precedence. After them, FindByPort enumerates the local printers and matches their port
 * names against "LPT<n>:" or, by HoldsAddress, against the LAN port's IP address.
 * VekPort_FindPrinterForDevice runs these steps in order: substitute list, force list, port match,
 * and the first non-network printer as a last resort.
 */
#include "spooler/printers/port_binding.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/devdef/device_def.h"
#include "maker/devinfo/devinfo.h"
#include "maker/ports/sov_ports.h"
#include "maker/settings/settings.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/text.h"
#include "platform/print/devmode.h"
#include "platform/print/winspool.h"
#include "spooler/printers/printer_queues.h"
#include "spooler/printers/size_first.h"
#include "spooler/wndhelp/warning.h"
#include "spooler/vek_str.h"

namespace {

// DriverIni passes this text as the default of the profile read, so it comes back only when the
// key is absent; that case is turned into an empty result.
constexpr const char* kNoEntry = "ThereIsNoSubPrnDrv";

// A PRNDRV.INI value; empty when the folder, file, section or key is missing.
std::string DriverIni(const char* section, const char* key) {
  char folder[MAX_PATH];
  // The result is also empty when there is no key or the sheet folder cannot be found.
  if (!key || !VekIni_GetSheetDir(folder)) return {};
  const std::string ini = std::string(folder) + "\\PRNDRV.INI";
  char value[256] = {};
  // Values longer than 255 bytes are cut to fit the buffer.
  GetPrivateProfileString(section, key, kNoEntry, value, sizeof value, ini.c_str());
  if (std::strcmp(value, kNoEntry) == 0) return {};
  return value;
}

// Entry n (from 1) of a comma list, trimmed; false when there is none.
bool ListEntry(const std::string& list, int n, char out[256]) {
  // A nonzero result from VekStr_GetField ends the list; an empty list has no entries at all.
  if (list.empty() || VekStr_GetField(list.c_str(), n, out, ',', 256) != 0) return false;
  VekStr_Trim(out);
  return true;
}

// The first entry of the list that names a printer or a bound printer.
int ResolveList(const std::string& list, char* printer) {
  char entry[256];
  for (int n = 1; ListEntry(list, n, entry); ++n) {
    // Empty entries, as the middle one of "A,,B", are skipped rather than ending the search.
    if (!*entry) continue;
    // The printer list is tried before the binding data for each entry, so a list printer wins
    // over a bound printer for the same entry.
    if (VekSpool_FindPrinterByPart(entry, printer)) return 1;
    VekPrnBinding bound;
    if (VekPort_FindBoundPrinter(entry, &bound)) {
      Prn_CopyText(printer, kVekPrnNameSize, bound.printer);
      return 1;
    }
  }
  // When no entry resolves, the output is emptied. This matters to callers such as
  // VekPort_ConverterPrinter and VekPort_FindPrinterForDevice, which then try the next source.
  if (printer) printer[0] = '\0';
  return 0;
}

enum class Kind { Serial, Parallel, Lan, Other };

// Groups the device record's connection code into the kinds that the port search handles. Any code
// not listed here is Other, which ends the search with -7.
Kind KindOf(int connection) {
  switch (connection) {
    case 1: return Kind::Serial;
    case 2:
    case 15: return Kind::Parallel;
    case 10:
    case 11:
    case 14: return Kind::Lan;
    default: return Kind::Other;
  }
}

// What the port search needs of a machine: its interface kind and port
// number. 0, or -1, -2, -8 (the message for -2 and -8 when asked).
int MachinePort(int machine_id, bool messages, Kind* kind, int* port) {
  unsigned char common[kVekDevRecordSize];
  int status = -1;
  // status starts at -1, so only a read that sets it to 0 counts as success.
  device_common_read(machine_id, common, &status);
  if (status != 0) return -1;
  USHORT netid = 0;
  if (!VekIni_SovGetNetID(&netid)) {
    if (messages) VekMsg_Warning("ｽﾀﾝﾄﾞｱﾛﾝなのか、ﾈｯﾄﾜｰｸの一部なのかの登録がなされていません");
    return -8;
  }
  const int where = SovGetWhereVEKDevice(machine_id, netid);
  // A zero place means the machine has no port entry. The port number is the negated place, so -2
  // gives port 2.
  if (where == 0) {
    if (messages) VekMsg_Warning("このマシン番号はポート設定されていません");
    return -2;
  }
  *port = -where;
  *kind = KindOf(common[54]);
  return 0;
}

// The address of LAN port `port` from the port library; false when the
// port is no LAN port or has no address.
bool LanAddress(int port, unsigned char address[4]) {
  uint32_t value = 0;
  // The conversion gives 0 for a port that is not a LAN port and also fills the packed address
  // that is split below.
  const int32_t lan = SovPort_PortNo_LPT2LAN(port, &value);
  if (lan == 0 || SovPort_LanPorts_GetIPadrs(lan) == 0) return false;
  int a = 0, b = 0, c = 0, d = 0;
  if (SovPort_LanPorts_AnalyzeIPadrs(value, &a, &b, &c, &d) != 0) return false;
  address[0] = static_cast<unsigned char>(a);
  address[1] = static_cast<unsigned char>(b);
  address[2] = static_cast<unsigned char>(c);
  address[3] = static_cast<unsigned char>(d);
  return true;
}

// The first local printer whose port answers `match`: 0, -3, -4, -5.
template <typename Match>
int FindByPort(char* printer, Match match) {
  DWORD needed = 0, count = 0;
  // The first call passes no buffer and only learns the size needed; 0 means there are no local
  // printers at all (-3). VekPrn_SizeFirst then makes the filled call, and count comes from that
  // call.
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count);
  if (needed == 0) return -3;
  auto block = VekPrn_SizeFirst([&](BYTE* b, DWORD size, DWORD* n) {
    return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, b, size, n, &count);
  });
  if (!block) return -4;
  const auto* info = reinterpret_cast<const PRINTER_INFO_5A*>(block.get());
  for (DWORD i = 0; i < count; ++i) {
    // Printers without a port name are skipped. The first match in enumeration order wins.
    if (!info[i].pPortName || !match(info[i].pPortName)) continue;
    Prn_CopyText(printer, kVekPrnNameSize, info[i].pPrinterName ? info[i].pPrinterName : "");
    return 0;
  }
  return -5;
}

bool AdjoinsAddress(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The address occurs in the port name as a whole: neither a digit nor a
// "." right before or after it (10.0.0.1 is no part of 10.0.0.12).
bool HoldsAddress(const char* port, const std::string& address) {
  const std::string text = port;
  for (size_t at = text.find(address); at != std::string::npos; at = text.find(address, at + 1)) {
    const bool before = at > 0 && AdjoinsAddress(text[at - 1]);
    const size_t end = at + address.size();
    const bool after = end < text.size() && AdjoinsAddress(text[end]);
    if (!before && !after) return true;
  }
  return false;
}

// The first printer of the printer list that is no network connection
// (its name holds no "\\").
bool FirstLocalPrinter(char* printer) {
  int total = 0;
  // Index 0 only reports the total, which covers local printers and connections.
  VekSpool_GetPrinterByIndex(0, nullptr, nullptr, nullptr, &total);
  for (int n = 1; n <= total; ++n) {
    char name[kVekPrnNameSize];
    // Connections are listed after the local printers, and their names contain "\\", so the first
    // name without it is a local printer.
    if (VekSpool_GetPrinterByIndex(n, name, nullptr, nullptr, nullptr) && !std::strstr(name, "\\\\")) {
      Prn_CopyText(printer, kVekPrnNameSize, name);
      return true;
    }
  }
  return false;
}

}  // namespace

int VekPort_PortName(int machine_id, char* out) {
  // The output is emptied first, so it stays empty on every failure.
  if (out) out[0] = '\0';
  Kind kind = Kind::Other;
  int port = 0;
  const int rc = MachinePort(machine_id, false, &kind, &port);
  if (rc != 0) return rc;
  char text[32];
  switch (kind) {
    case Kind::Serial: std::snprintf(text, sizeof text, "COM%d", port); break;
    case Kind::Parallel: std::snprintf(text, sizeof text, "LPT%d", port); break;
    case Kind::Lan: {
      unsigned char a[4];
      if (!LanAddress(port, a)) return -5;
      std::snprintf(text, sizeof text, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
      break;
    }
    // Interface kinds outside serial, parallel and LAN have no port name.
    case Kind::Other: return -7;
  }
  // The output needs room for up to 15 characters plus the terminator.
  if (out) std::strcpy(out, text);
  return 0;
}

int VekPort_FindPrinterForDevice(int machine_id, char* printer, int flags) {
  if (!printer) return -1;
  char port_name[32];
  // The port name only gates the substitute list: a machine whose port cannot be named (for
  // example a LAN port without an address) skips straight to the port search.
  if (VekPort_PortName(machine_id, port_name) == 0 && VekPort_SubstitutePrinter(machine_id, printer)) return 0;
  const bool messages = (flags & 1) != 0;
  Kind kind = Kind::Other;
  int port = 0;
  // The device record is read again, this time with messages when flag bit 0 asks for them.
  const int rc = MachinePort(machine_id, messages, &kind, &port);
  if (rc != 0) return rc;
  // This range check applies to every kind, including serial ports, before the kind is looked at.
  if (port < 1 || port > 9) return -3;
  printer[0] = '\0';
  // Serial machines fall through to the default case and give -7, like Other.
  switch (kind) {
    case Kind::Parallel:
      // Order for LPT machines: the force list for LPT<n>, then the queue on "LPT<n>:", then (only
      // when DevInf_VekMachine_IdCheck_PrintDriverUse allows it for the machine) the first local
      // printer.
      if (VekPort_ForcePrinterLpt(port, printer)) return 0;
      if (VekPort_FindLptPrinter(port, printer) == 0) return 0;
      if (DevInf_VekMachine_IdCheck_PrintDriverUse(machine_id) && FirstLocalPrinter(printer)) return 0;
      if (messages)
        VekMsg_Warning(
            "LPT%ld:ﾎﾟｰﾄに接続されているキューがありません。\n[ﾏｲｺﾝﾋﾟｭｰﾀ]の中の[ﾌﾟﾘﾝﾀ]の中にあるﾌﾟﾘﾝﾀｰﾄﾞﾗｲﾊﾞｰのいずれかを、\nLPT%ld:に接続して下さい",
            long(port), long(port));
      return -4;
    case Kind::Lan: {
      unsigned char a[4];
      if (!LanAddress(port, a)) {
        if (messages) VekMsg_Warning("IPｱﾄﾞﾚｽが取得できません Port%ld LAN%ld", long(port), 0L);
        return -5;
      }
      // The address is matched as a whole within each printer's port name; see HoldsAddress.
      if (VekPort_FindIpPrinter(a, printer) == 0) return 0;
      if (messages)
        VekMsg_Warning(
            "IPｱﾄﾞﾚｽ[%d.%d.%d.%d]に接続されているキューがありません。\n[ﾏｲｺﾝﾋﾟｭｰﾀ]の中の[ﾌﾟﾘﾝﾀ]の中にあるﾌﾟﾘﾝﾀｰﾄﾞﾗｲﾊﾞｰのいずれかを、\nIPｱﾄﾞﾚｽ[%d.%d.%d.%d]に接続して下さい",
            a[0], a[1], a[2], a[3], a[0], a[1], a[2], a[3]);
      return -6;
    }
    default:
      return -7;
  }
}

int VekPort_FindLptPrinter(int port, char* printer) {
  if (port < 1 || port > 9) return -1;
  char name[16];
  std::snprintf(name, sizeof name, "LPT%d:", port);
  // The match is exact apart from case, so "LPT1:" never matches a port named "LPT10:" or
  // "LPT1:x".
  return FindByPort(printer, [&](const char* p) { return Kernel_EqualNoCase(p, name); });
}

int VekPort_FindIpPrinter(const unsigned char address[4], char* printer) {
  if (!address) return -5;
  char text[20];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", address[0], address[1], address[2], address[3]);
  return FindByPort(printer, [&](const char* p) { return HoldsAddress(p, text); });
}

int VekPort_ForcePrinterLpt(int port, char* printer) {
  char key[16];
  // The key has no colon: FORCE_PRNDRV entries are "LPT1", not "LPT1:".
  std::snprintf(key, sizeof key, "LPT%d", port);
  return VekPort_ForcePrinter(key, printer);
}

int VekPort_ForcePrinter(const char* key, char* printer) {
  return ResolveList(DriverIni("FORCE_PRNDRV", key), printer);
}

int VekPort_SubstitutePrinter(int machine_id, char* printer) {
  char key[16];
  // The key is the machine id in decimal, as in [SUBSTITUTE_PRNDRV] 12 = entry, entry.
  std::snprintf(key, sizeof key, "%d", machine_id);
  return ResolveList(DriverIni("SUBSTITUTE_PRNDRV", key), printer);
}

int VekPort_SubstituteEntry(int machine_id, int n, char* entry) {
  char key[16];
  std::snprintf(key, sizeof key, "%d", machine_id);
  char field[256];
  // The entry is handed back as written in the list, without being checked against any printer.
  if (!ListEntry(DriverIni("SUBSTITUTE_PRNDRV", key), n, field)) return 0;
  if (entry) std::strcpy(entry, field);
  return 1;
}

int VekPort_ConverterPrinter(const char* converter, char* printer) {
  if (!printer) return 0;
  printer[0] = '\0';
  std::string value = DriverIni("CONVERTER_PRNDRV", converter);
  if (value.empty()) return 0;
  // A value containing "Distiller" is not used as a name; the installed Distiller printer is
  // looked up instead. Any other value is copied as the printer name without checking that such a
  // printer exists.
  if (VekStr_ContainsEx(value.c_str(), "Distiller", 1)) return VekPort_CheckDistillerPrinter(printer) == 0 ? 1 : 0;
  Prn_CopyText(printer, kVekPrnNameSize, value);
  return 1;
}
