// Shared libraries opened on their first call instead of when the program
// starts.
//
// Most runs of the suite's programs read no image and draw no text (a job
// sent from a script, a converter, --help), yet linked directly every image
// codec and font library, and what each brings, is mapped and relocated at
// every start: for a small program that cost more than its work. The code
// that uses such a library calls its functions by their own names; the
// stand-ins (one file a library, so a program takes only those its code
// calls) define each function, look the real one up once and pass the call
// on. Without the library a call answers as a failed one.
//
// A stand-in reaches the definition a call would reach were the library
// linked normally: one preloaded or otherwise put before the library (a
// test's counting FcFini, a tracer) is called, and its own passing on to the
// next definition finds the library's. So the library joins the process's
// global names when opened, and the stand-in looks the name up as the loader
// does, skipping itself.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

// The library a file of stand-ins serves.
struct LateLib {
  const char* soname;   // the run-time name distributions ship it under
  const char* without;  // what goes without it, for the message
};

// Opens `lib` once a process, its names joining the process's global ones:
// its handle, or null without it. The first time the library cannot be
// opened stderr says so, naming the library and `without`: what goes without
// it.
void* LateLib_Open(const LateLib& lib);

// The helpers below have internal linkage on purpose: each object (program,
// shared object) that holds stand-ins must ask the loader from its own place,
// since the lookup past a stand-in (RTLD_NEXT) is relative to the object that
// makes it, and a shared copy could land in another object.

// The definition of `name` a call would reach were `lib` linked normally, or
// null; stderr names each function that is missing though the library is
// there. `stand_in` is the asking stand-in's own definition of `name` (null
// when it asks for another function, such as a variadic call's va_list form).
// Where to look depends on where the stand-in stands. One among the process's
// global names (a program's that a shared library calls, any in a build whose
// libraries are shared objects) is what the loader gives a caller unless a
// definition came before it, and such a definition passes the call on to it:
// either way the right one is the next after it. One kept to its own object
// (a program's own, a shared object's hidden copy) is reached only from that
// object's code, which a normal link would have sent to the first definition
// in the process: it looks from the start. Found nowhere in the process (a
// stand-in in an object opened later, whose next names are only its own),
// the library's own definition is taken.
static inline void* LateLib_Symbol(const LateLib& lib, const char* name, const void* stand_in) {
  void* const library = LateLib_Open(lib);
  Dl_info info{};
  const bool global = stand_in != nullptr && dladdr(stand_in, &info) != 0 && info.dli_sname != nullptr &&
                      std::strcmp(info.dli_sname, name) == 0;
  void* symbol = dlsym(global ? RTLD_NEXT : RTLD_DEFAULT, name);
  if (symbol == stand_in) symbol = nullptr;  // never itself: the call would not end
  if (symbol == nullptr && library != nullptr) symbol = dlsym(library, name);
  if (symbol == nullptr && library != nullptr)
    std::fprintf(stderr, "vek: %s has no %s: %s\n", lib.soname, name, lib.without);
  return symbol;
}

// The real function for a stand-in written out by hand; null without it.
template <typename F>
static inline F LateLib_Real(const LateLib& lib, const char* name, F stand_in) {
  return reinterpret_cast<F>(LateLib_Symbol(lib, name, reinterpret_cast<const void*>(stand_in)));
}

// A stand-in whose failed call answers `fallback`.
#define VEK_LATE_CALL_OR(lib, fallback, ret, name, params, args)                 \
  ret name params {                                                             \
    static const auto real = LateLib_Real<decltype(&name)>(lib, #name, &name); \
    if (real == nullptr) return fallback;                                       \
    return real args;                                                           \
  }

// A stand-in whose failed call answers a zero value (no object, false, none).
#define VEK_LATE_CALL(lib, ret, name, params, args) VEK_LATE_CALL_OR(lib, decltype(real args)(), ret, name, params, args)
