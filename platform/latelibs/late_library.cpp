#include "platform/latelibs/late_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

void* LateLib_Symbol(const char* soname, const char* name, const char* without) {
  // Each library is opened once: a failed open is remembered too, so that a
  // missing library is reported once and not looked for at every call. The
  // table is never destroyed: a stand-in may be called for the first time
  // from an exit handler (fontconfig's end), after static objects are gone.
  static std::mutex lock;
  static auto& handles = *new std::map<std::string, void*>;
  void* handle = nullptr;
  {
    std::lock_guard<std::mutex> g(lock);
    auto it = handles.find(soname);
    if (it == handles.end()) {
      // Local: the library's names reach only the stand-ins, which look them
      // up in it; the program's own definitions stay the ones it calls.
      handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) std::fprintf(stderr, "vek: cannot load %s (%s): %s\n", soname, dlerror(), without);
      handles.emplace(soname, handle);
    } else {
      handle = it->second;
    }
  }
  if (handle == nullptr) return nullptr;
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) std::fprintf(stderr, "vek: %s has no %s: %s\n", soname, name, without);
  return symbol;
}
