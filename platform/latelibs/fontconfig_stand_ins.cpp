// fontconfig's functions the suite calls, opened on the first
// (late_library.h). A lookup answers FcResultMatch (0) when it found the
// value: without the library it answers that none matched.
#include <fontconfig/fontconfig.h>

#include <cstdarg>

#include "platform/latelibs/late_library.h"

namespace {
// Names the library that is opened on the first call and the message printed once on stderr if it
// cannot be loaded.
constexpr LateLib kFontconfig{"libfontconfig.so.1", "no font is found"};
}  // namespace

// The object names come variadic, ended by a null one: passed on to the
// va_list form.
FcObjectSet* FcObjectSetBuild(const char* first, ...) {
  // The va_list form is looked up because the variadic arguments cannot be forwarded as they are.
  // With a null own address, the search starts at the process's first definition (RTLD_DEFAULT).
  // The static means the lookup runs once per process.
  static const auto real = LateLib_Real<decltype(&FcObjectSetVaBuild)>(kFontconfig, "FcObjectSetVaBuild", nullptr);
  // Without the library, the build answers a null set, as a failed build would.
  if (real == nullptr) return nullptr;
  // Arguments are gathered after `first`, which the va_list form receives separately; va_end
  // closes the list once the call returns.
  va_list ap;
  va_start(ap, first);
  FcObjectSet* set = real(first, ap);
  va_end(ap);
  return set;
}

// Each macro defines the function under its real name, looks up the real one once, and forwards
// the call. When it is missing, functions returning a value answer zero (a null pointer or
// FcFalse) and void ones do nothing. The three getters below answer FcResultNoMatch instead,
// because zero would read as FcResultMatch.
VEK_LATE_CALL(kFontconfig, FcBool, FcCharSetHasChar, (const FcCharSet * a0, FcChar32 a1), (a0, a1))
VEK_LATE_CALL(kFontconfig, FcBool, FcConfigSubstitute, (FcConfig * a0, FcPattern * a1, FcMatchKind a2), (a0, a1, a2))
VEK_LATE_CALL(kFontconfig, void, FcDefaultSubstitute, (FcPattern * a0), (a0))
VEK_LATE_CALL(kFontconfig, void, FcFini, (), ())
VEK_LATE_CALL(kFontconfig, FcFontSet*, FcFontList, (FcConfig * a0, FcPattern * a1, FcObjectSet * a2), (a0, a1, a2))
VEK_LATE_CALL(kFontconfig, FcPattern*, FcFontMatch, (FcConfig * a0, FcPattern * a1, FcResult * a2), (a0, a1, a2))
VEK_LATE_CALL(kFontconfig, void, FcFontSetDestroy, (FcFontSet * a0), (a0))
VEK_LATE_CALL(kFontconfig, FcBool, FcInit, (), ())
VEK_LATE_CALL(kFontconfig, void, FcObjectSetDestroy, (FcObjectSet * a0), (a0))
VEK_LATE_CALL(kFontconfig, FcBool, FcPatternAddBool, (FcPattern * a0, const char * a1, FcBool a2), (a0, a1, a2))
VEK_LATE_CALL(kFontconfig, FcBool, FcPatternAddInteger, (FcPattern * a0, const char * a1, int a2), (a0, a1, a2))
VEK_LATE_CALL(kFontconfig, FcBool, FcPatternAddString, (FcPattern * a0, const char * a1, const FcChar8 * a2), (a0, a1, a2))
VEK_LATE_CALL(kFontconfig, FcPattern*, FcPatternCreate, (), ())
VEK_LATE_CALL(kFontconfig, void, FcPatternDestroy, (FcPattern * a0), (a0))
VEK_LATE_CALL_OR(kFontconfig, FcResultNoMatch, FcResult, FcPatternGetCharSet, (const FcPattern * a0, const char * a1, int a2, FcCharSet ** a3), (a0, a1, a2, a3))
VEK_LATE_CALL_OR(kFontconfig, FcResultNoMatch, FcResult, FcPatternGetInteger, (const FcPattern * a0, const char * a1, int a2, int * a3), (a0, a1, a2, a3))
VEK_LATE_CALL_OR(kFontconfig, FcResultNoMatch, FcResult, FcPatternGetString, (const FcPattern * a0, const char * a1, int a2, FcChar8 ** a3), (a0, a1, a2, a3))
