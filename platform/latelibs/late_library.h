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
#pragma once

// The function `name` of the library `soname` (opened once a process, its
// symbols kept to itself), or null. The first time the library cannot be
// opened, and for each function it lacks, stderr says so, naming the library
// and `without`: what goes without it.
void* LateLib_Symbol(const char* soname, const char* name, const char* without);

// A stand-in whose failed call answers `fallback`.
#define VEK_LATE_CALL_OR(lib, fallback, ret, name, params, args)                                                 \
  ret name params {                                                                                             \
    static const auto real = reinterpret_cast<decltype(&name)>(LateLib_Symbol(lib.soname, #name, lib.without)); \
    if (real == nullptr) return fallback;                                                                       \
    return real args;                                                                                           \
  }

// A stand-in whose failed call answers a zero value (no object, false, none).
#define VEK_LATE_CALL(lib, ret, name, params, args) VEK_LATE_CALL_OR(lib, decltype(real args)(), ret, name, params, args)

// The library a file of stand-ins serves.
struct LateLib {
  const char* soname;   // the run-time name distributions ship it under
  const char* without;  // what goes without it, for the message
};

// The real function for a stand-in written out by hand; null without it.
template <typename F>
F LateLib_Real(const LateLib& lib, const char* name) {
  return reinterpret_cast<F>(LateLib_Symbol(lib.soname, name, lib.without));
}
