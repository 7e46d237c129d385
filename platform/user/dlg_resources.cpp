// The per-module resource registry and FindResource/LoadResource.
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/user/box_internal.h"
#include "platform/user/dialog_template.h"
#include "platform/user/dlg_resources_internal.h"
#include "platform/user/resources.h"

namespace {

// One registered resource. Painted icons, cursors and bitmaps keep a painter and make their bytes
// lazily. Menus keep a copy of the table whose text pointers point into menuTexts.
struct Resource {
  std::string type;
  std::string name;
  std::vector<BYTE> bytes;
  bool ready = false;  // bytes made (painted resources are made on first load)
  UiIconPainter icon;
  POINT hot{0, 0};
  UiBitmapPainter bitmap;
  std::vector<user::MenuTableItem> menu;
  // A deque keeps element addresses stable as texts are appended, so the c_str pointers stored in
  // menu stay valid.
  std::deque<std::string> menuTexts;
};

using Key = std::tuple<HMODULE, std::string, std::string>;

struct Registry {
  std::mutex lock;
  std::vector<std::unique_ptr<Resource>> all;  // HRSRC = index + 1; never shrinks
  // Maps (module, type key, name key) to an index in all. Registering again overwrites the mapping
  // while the old entry stays in all, so handles given out earlier keep working.
  std::map<Key, size_t> current;
};

Registry& Reg() {
  static Registry* r = new Registry();  // blocks handed out live through exit
  return *r;
}

// "#<n>" for ids (and for "#n" texts), the upper-cased text otherwise.
std::string NameKey(LPCSTR name) {
  // Example: MAKEINTRESOURCE(5), "#5" and "#05" all become "#5". "#x" and "#70000" fall through to
  // upper-casing, so "about" becomes "ABOUT".
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  if (name[0] == '#') {
    char* end = nullptr;
    unsigned long v = std::strtoul(name + 1, &end, 10);
    if (end && *end == 0 && end != name + 1 && v < 0x10000) return "#" + std::to_string(v);
  }
  return Kernel_ToUpper(name);
}

// Integer types use the same "#<n>" form that NameKey gives an integer name, so registered and
// looked-up types meet on one key.
std::string TypeKey(uintptr_t type) { return "#" + std::to_string(type); }

// Module 0 stands for the program's module.
HMODULE Effective(HMODULE module) { return module ? module : kKernelProgramModule; }

bool Put(HMODULE module, const std::string& type, LPCSTR name, std::unique_ptr<Resource> res) {
  // A null name and an empty text name are both refused.
  if (!name || (!IS_INTRESOURCE(name) && !*name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  module = Effective(module);
  res->type = type;
  res->name = NameKey(name);
  auto& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  r.all.push_back(std::move(res));
  const Resource& added = *r.all.back();
  // The latest registration under a key wins.
  r.current[Key(module, added.type, added.name)] = r.all.size() - 1;
  return true;
}

// Builds a packed DIB: a BITMAPINFOHEADER followed directly by 32-bit pixels, with no colour
// table.
std::vector<BYTE> PackedDib(const UiPixelImage& image) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = image.width;
  h.biHeight = image.height;
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = BI_RGB;
  size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  std::vector<BYTE> out(sizeof h + count * 4);
  std::memcpy(out.data(), &h, sizeof h);
  // When the image holds fewer pixels than width*height, the pixel area is left zero-filled.
  if (image.pixels.size() < count) return out;
  BYTE* p = out.data() + sizeof h;
  // Source rows are copied last to first, which gives the bottom-up layout that a positive
  // biHeight means.
  for (int y = image.height - 1; y >= 0; --y) {
    std::memcpy(p, image.pixels.data() + static_cast<size_t>(y) * image.width, static_cast<size_t>(image.width) * 4);
    p += static_cast<size_t>(image.width) * 4;
  }
  return out;
}

// Called with the lock held.
void Materialize(Resource& res) {
  if (res.ready) return;
  // Icons and cursors are rendered at 32 pixels for their bytes. FindPaintedResource still hands
  // out the painter itself.
  if (res.icon) res.bytes = PackedDib(res.icon(32));
  else if (res.bitmap) res.bytes = PackedDib(res.bitmap());
  res.ready = true;
}

// Aliases: an icon answers for RT_ICON and RT_GROUP_ICON, a cursor for
// RT_CURSOR and RT_GROUP_CURSOR.
std::string CanonicalType(const std::string& type) {
  // A lookup for RT_ICON or RT_CURSOR finds what was registered under the matching group type.
  if (type == TypeKey(RT_ICON)) return TypeKey(RT_GROUP_ICON);
  if (type == TypeKey(RT_CURSOR)) return TypeKey(RT_GROUP_CURSOR);
  return type;
}

// Depth starts at 1 for the top level, each MF_POPUP opens a level and each MF_END closes one.
// Example: [popup, item, item|end, item|end] gives depths 2, 2, 1, 0 and a length of 4. An
// unterminated table gives 0 after 65536 items.
size_t MenuTableLength(const user::MenuTableItem* table) {
  constexpr size_t kLimit = 65536;
  int depth = 1;
  for (size_t i = 0; i < kLimit; ++i) {
    if (table[i].flags & MF_POPUP) ++depth;
    if (table[i].flags & MF_END) --depth;
    if (depth == 0) return i + 1;
  }
  return 0;
}

}  // namespace

bool Ui_RegisterDialogTemplate(HMODULE module, LPCSTR name, std::vector<BYTE> block) {
  if (!user::ParseDialogTemplate(block.data(), block.size())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The copy remembers which resource it came from (the dialog hook tells
  // tests which dialog is up, also for copies run indirectly).
  if (name && IS_INTRESOURCE(name)) {
    DWORD id = static_cast<DWORD>(reinterpret_cast<uintptr_t>(name));
    // Writes the integer id into the resourceId field of this copy only.
    std::memcpy(block.data() + offsetof(user::DialogTemplateHeader, resourceId), &id, sizeof id);
  }
  // Trims the block to its declared totalSize so trailing bytes are not stored.
  block.resize(user::DialogTemplateSize(block.data()));
  auto res = std::make_unique<Resource>();
  res->bytes = std::move(block);
  res->ready = true;
  return Put(module, TypeKey(RT_DIALOG), name, std::move(res));
}

bool Ui_RegisterMenuTemplate(HMODULE module, LPCSTR name, const user::MenuTableItem* table) {
  size_t n = table ? MenuTableLength(table) : 0;
  if (n == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  auto res = std::make_unique<Resource>();
  res->menu.assign(table, table + n);
  // Texts are copied, so the registry does not depend on the caller's strings staying alive.
  for (auto& item : res->menu) {
    if (item.text) {
      res->menuTexts.emplace_back(item.text);
      item.text = res->menuTexts.back().c_str();
    }
  }
  // bytes is only zero-filled to the table's size so that SizeofResource reports it. LoadResource
  // returns menu.data() instead.
  res->bytes.resize(n * sizeof(user::MenuTableItem));
  res->ready = true;
  return Put(module, TypeKey(RT_MENU), name, std::move(res));
}

bool Ui_RegisterAccelerators(HMODULE module, LPCSTR name, const ACCEL* entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::vector<ACCEL> copy(entries, entries + count);
  // Bit 0x80 marks the last accelerator entry, so it is cleared on all entries and set only on the
  // final one.
  for (auto& a : copy) a.fVirt &= 0x7F;
  copy.back().fVirt |= 0x80;
  auto res = std::make_unique<Resource>();
  res->bytes.resize(copy.size() * sizeof(ACCEL));
  std::memcpy(res->bytes.data(), copy.data(), res->bytes.size());
  res->ready = true;
  return Put(module, TypeKey(RT_ACCELERATOR), name, std::move(res));
}

bool Ui_RegisterIcon(HMODULE module, LPCSTR name, UiIconPainter painter) {
  // Painted resources stay not ready, and their bytes are made on the first LoadResource or
  // SizeofResource.
  if (!painter) return false;
  auto res = std::make_unique<Resource>();
  res->icon = std::move(painter);
  return Put(module, TypeKey(RT_GROUP_ICON), name, std::move(res));
}

bool Ui_RegisterCursor(HMODULE module, LPCSTR name, UiIconPainter painter, int hotX, int hotY) {
  if (!painter) return false;
  auto res = std::make_unique<Resource>();
  res->icon = std::move(painter);
  res->hot = POINT{hotX, hotY};
  return Put(module, TypeKey(RT_GROUP_CURSOR), name, std::move(res));
}

bool Ui_RegisterBitmap(HMODULE module, LPCSTR name, UiBitmapPainter painter) {
  if (!painter) return false;
  auto res = std::make_unique<Resource>();
  res->bitmap = std::move(painter);
  return Put(module, TypeKey(RT_BITMAP), name, std::move(res));
}

bool Ui_RegisterString(HMODULE module, UINT id, LPCSTR text) {
  if (!text) return false;
  auto res = std::make_unique<Resource>();
  res->bytes.assign(text, text + std::strlen(text) + 1);
  res->ready = true;
  // Each string is its own resource keyed by its id, and its terminating zero is stored with it.
  return Put(module, TypeKey(RT_STRING), MAKEINTRESOURCEA(id), std::move(res));
}

bool Ui_RegisterResource(HMODULE module, LPCSTR type, LPCSTR name, std::vector<BYTE> bytes) {
  if (!type) return false;
  auto res = std::make_unique<Resource>();
  res->bytes = std::move(bytes);
  res->ready = true;
  // The type goes through NameKey, so "#n" texts and integer types share one key.
  return Put(module, NameKey(type), name, std::move(res));
}

// Removes only the lookup entries. Resource blocks stay in all, so handles and pointers already
// handed out remain valid.
void Ui_ClearResources(HMODULE module) {
  module = Effective(module);
  auto& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  for (auto it = r.current.begin(); it != r.current.end();) {
    if (std::get<0>(it->first) == module) it = r.current.erase(it);
    else ++it;
  }
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  module = Effective(module);
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!Kernel_IsKnownModule(module)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  std::string typeKey = CanonicalType(NameKey(type));
  auto& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.current.find(Key(module, typeKey, NameKey(name)));
  if (it == r.current.end()) {
    // On a miss, the error separates a module that has the type but not the name from a module
    // lacking the type.
    bool anyOfType = false;
    for (auto& [key, index] : r.current)
      if (std::get<0>(key) == module && std::get<1>(key) == typeKey) anyOfType = true;
    SetLastError(anyOfType ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
  }
  // Handles are index + 1, so 0 can mean failure.
  return static_cast<HRSRC>(it->second + 1);
}

namespace {
Resource* ByHandle(Registry& r, HRSRC resource) {
  // Handle 0 and handles past the end yield null.
  if (resource == 0 || resource > r.all.size()) return nullptr;
  return r.all[resource - 1].get();
}
}  // namespace

HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource) {
  auto& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  Resource* res = ByHandle(r, resource);
  if (!res) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  Materialize(*res);
  // Menus return the table copy rather than bytes.
  if (!res->menu.empty()) return res->menu.data();
  return res->bytes.data();
}

// Loaded data is already a pointer, so it is returned unchanged.
LPVOID LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE /*module*/, HRSRC resource) {
  auto& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  Resource* res = ByHandle(r, resource);
  if (!res) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  Materialize(*res);
  return static_cast<DWORD>(res->bytes.size());
}

// Nothing is freed; blocks live until exit.
BOOL FreeResource(HGLOBAL /*loaded*/) { return FALSE; }

int LoadStringA(HINSTANCE instance, UINT id, LPSTR out, int size) {
  if (!out || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  out[0] = 0;
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(RT_STRING));
  if (!found) return 0;
  const char* text = static_cast<const char*>(LockResource(LoadResource(instance, found)));
  if (!text) return 0;
  return static_cast<int>(user::boxes::CopyOnCharacter(text, out, static_cast<size_t>(size)));
}

namespace user {

// On a hit, copies the painters under the lock. Returns false when the entry has neither painter,
// as with raw bytes registered under the same type.
bool FindPaintedResource(HMODULE module, LPCSTR name, uintptr_t type, PaintedResource* out) {
  module = Effective(module);
  if (!name || !Kernel_IsKnownModule(module)) return false;
  auto& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.current.find(Key(module, CanonicalType(TypeKey(type)), NameKey(name)));
  if (it == r.current.end()) return false;
  const Resource& res = *r.all[it->second];
  out->icon = res.icon;
  out->bitmap = res.bitmap;
  out->hot = res.hot;
  return static_cast<bool>(out->icon) || static_cast<bool>(out->bitmap);
}

}  // namespace user
