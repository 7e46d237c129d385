// The printer binding data: a record-list image whose items are record-list
// images of 21 items each, a bound printer's PRINTER_INFO_2 (13 parts, the
// texts with their zero, then eight 4-byte values).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "drawlib/reclist.h"
#include "maker/prnbind/q0prnst.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/system.h"
#include "platform/user/resources.h"
#include "spooler/printers/port_binding.h"
#include "spooler/reclist_image.h"

namespace {

// Binding data beyond this is no binding data.
constexpr long kBindLimit = 16 * 1024 * 1024;
constexpr int kBindItems = 21;
constexpr int kBindTexts = 13;

// The items of a record-list image, each copied; false when the image is
// malformed.
bool ImageItems(const void* image, size_t length, std::vector<std::string>* items) {
  RecList* list = RecList_Create();
  if (!list) return false;
  bool ok = RecList_AppendImage(list, image, length) == 0;
  for (int32_t n = 1; ok && n <= RecList_Count(list); ++n) {
    uint32_t size = 0;
    RecList_Get(list, n, nullptr, &size);
    std::string item(size, '\0');
    ok = RecList_Get(list, n, item.data(), &size) == 0;
    items->push_back(std::move(item));
  }
  RecList_Destroy(list);
  return ok;
}

// A text part: up to its zero, never past the item.
std::string TextPart(const std::string& item) { return std::string(item.c_str(), strnlen(item.data(), item.size())); }

uint32_t ValuePart(const std::string& item) {
  uint32_t v = 0;
  if (item.size() >= 4) std::memcpy(&v, item.data(), 4);
  return v;
}

bool ParseBinding(const std::string& record, VekPrnBinding* out) {
  std::vector<std::string> parts;
  if (!ImageItems(record.data(), record.size(), &parts) || parts.size() != kBindItems) return false;
  std::string* texts[] = {&out->server, &out->printer, &out->share, &out->port, &out->driver, &out->comment,
                          &out->location};
  for (size_t i = 0; i < std::size(texts); ++i) *texts[i] = TextPart(parts[i]);
  uint32_t* values[] = {&out->attributes, &out->priority, &out->default_priority, &out->start_time,
                        &out->until_time, &out->status, &out->jobs, &out->pages_per_minute};
  for (size_t i = 0; i < std::size(values); ++i) *values[i] = ValuePart(parts[kBindTexts + i]);
  return true;
}

enum class BindSource { kAbsent, kRead };

// PrnBind.BIN read whole. kAbsent when it cannot be opened: the next source
// is asked. A file that opens is the source, whatever it holds.
BindSource ReadBindFile(const std::string& path, std::vector<char>* bytes) {
  FILE* file = crt_fopen(path.c_str(), "rb");
  if (!file) return BindSource::kAbsent;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes->size() <= size_t(kBindLimit))
    bytes->insert(bytes->end(), chunk, chunk + got);
  if (std::ferror(file) != 0) bytes->clear();
  std::fclose(file);
  return BindSource::kRead;
}

// Q0PRNST's "RefPrnBindData", copied and the library freed at once. False
// when the library cannot be loaded; true (with maybe no bytes) when it can:
// a missing entry, a null block or size 0 is no binding data.
bool ReadBindLibrary(std::vector<char>* bytes) {
  // The library comes with the suite: every program that binds printers has
  // it in its module table from its first look on (a test may take it out).
  static std::once_flag installed;
  std::call_once(installed, [] { VekPrnSt_Register(); });
  HMODULE library = LoadLibraryA(kPrnStModuleName);
  if (!library) return false;
  using RefPrnBindData = const void* (*)(uint32_t*);
  auto ref = reinterpret_cast<RefPrnBindData>(GetProcAddress(library, "RefPrnBindData"));
  uint32_t size = 0;
  const void* block = ref ? ref(&size) : nullptr;
  if (block && size > 0 && size <= uint32_t(kBindLimit)) {
    const char* at = static_cast<const char*>(block);
    bytes->assign(at, at + size);
  }
  FreeLibrary(library);
  return true;
}

// Q2IRES's stock binding data: resource 5001 on the NT family, 5002 on the
// others, of type 5000, copied whole.
void ReadBindResource(std::vector<char>* bytes) {
  HMODULE library = LoadLibraryA("Q2IRES.DLL");
  if (!library) return;
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  const bool nt = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
  HRSRC found = FindResourceA(library, MAKEINTRESOURCE(nt ? 5001 : 5002), MAKEINTRESOURCE(5000));
  HGLOBAL loaded = found ? LoadResource(library, found) : 0;
  const void* block = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = found ? SizeofResource(library, found) : 0;
  if (block && size > 0 && size <= DWORD(kBindLimit)) {
    const char* at = static_cast<const char*>(block);
    bytes->assign(at, at + size);
  }
  FreeLibrary(library);
}

}  // namespace

int VekPort_LoadPrnBind(void** data, uint32_t* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  char cabinet[MAX_PATH];
  if (!data || !size || !VekIni_GetTolvanCabinetDir(2, cabinet)) return 0;
  std::vector<char> bytes;
  const BindSource source = ReadBindFile(std::string(cabinet) + "\\PrnBind.BIN", &bytes);
  // The binding library answers for the site when it is installed, even
  // with nothing; the resource library's stock data only stands in for a
  // library that is not there.
  if (source == BindSource::kAbsent && !ReadBindLibrary(&bytes)) ReadBindResource(&bytes);
  if (bytes.empty() || bytes.size() > size_t(kBindLimit)) return 0;
  void* copy = std::malloc(bytes.size());
  if (!copy) return 0;
  std::memcpy(copy, bytes.data(), bytes.size());
  *data = copy;
  *size = static_cast<uint32_t>(bytes.size());
  return 1;
}

int VekPort_FindBoundPrinter(const char* entry, VekPrnBinding* out) {
  if (!entry || !*entry) return 0;
  void* data = nullptr;
  uint32_t size = 0;
  if (!VekPort_LoadPrnBind(&data, &size)) return 0;
  std::vector<std::string> records;
  ImageItems(data, size, &records);
  std::free(data);
  for (const std::string& record : records) {
    VekPrnBinding binding;
    if (!ParseBinding(record, &binding)) continue;  // a damaged record is passed over
    if (binding.printer.find(entry) == std::string::npos) continue;
    if (out) *out = binding;
    return 1;
  }
  return 0;
}
