#include "platform/latelibs/late_library.h"

#include <map>
#include <mutex>
#include <string>

void* LateLib_Open(const LateLib& lib) {
  // Each library is opened once: a failed open is remembered too, so that a
  // missing library is reported once and not looked for at every call. The
  // table is never destroyed: a stand-in may be called for the first time
  // from an exit handler (fontconfig's end), after static objects are gone.
  static std::mutex lock;
  static auto& handles = *new std::map<std::string, void*>;
  std::lock_guard<std::mutex> g(lock);
  auto it = handles.find(lib.soname);
  if (it != handles.end()) return it->second;
  // Global, as a library linked normally is: a definition put before it
  // (preloaded) that passes the call on to the next one finds the library's.
  // The program's own definitions still come first, the loader looking in
  // the order objects came.
  void* handle = dlopen(lib.soname, RTLD_NOW | RTLD_GLOBAL);
  if (handle == nullptr) std::fprintf(stderr, "vek: cannot load %s (%s): %s\n", lib.soname, dlerror(), lib.without);
  handles.emplace(lib.soname, handle);
  return handle;
}
