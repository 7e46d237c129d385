// libcups, opened at the first exchange with the CUPS scheduler instead of
// when the program starts.
//
// Every program that can reach a printer links the print layer, and most of
// their runs never ask CUPS anything: file printers, a plot driver on a
// plotter, --help. libcups brings some thirty libraries (Kerberos, TLS,
// D-Bus, Avahi) whose mapping and relocation cost each start several times
// a small program's whole run. The backend calls the CUPS functions by their
// own names; each definition below stands in for one and calls the real
// function, looked up once in the library. Without the library a call
// answers as the scheduler's absence would: no queue, no connection.
#include <cups/cups.h>
#include <cups/http.h>
#include <cups/ipp.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

// The run-time name (soname) distributions ship libcups under.
constexpr const char* kCupsSoname = "libcups.so.2";

void* CupsSymbol(const char* name) {
  static void* handle = nullptr;
  static std::once_flag opened;
  std::call_once(opened, [] {
    handle = dlopen(kCupsSoname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
      std::fprintf(stderr, "vek: cannot load %s (%s): CUPS queues are not reached\n", kCupsSoname, dlerror());
  });
  void* symbol = handle != nullptr ? dlsym(handle, name) : nullptr;
  if (handle != nullptr && symbol == nullptr)
    std::fprintf(stderr, "vek: %s has no %s: CUPS queues are not reached\n", kCupsSoname, name);
  return symbol;
}

}  // namespace

#define VEK_CUPS_LOOKUP(name) \
  static const auto real = reinterpret_cast<decltype(&name)>(CupsSymbol(#name))

// One stand-in: the real function; without it a zero value (no queue, no
// connection, no attribute).
#define VEK_CUPS_CALL(ret, name, params, args)            \
  ret name params {                                       \
    VEK_CUPS_LOOKUP(name);                                \
    if (real == nullptr) return decltype(real args)();    \
    return real args;                                     \
  }

// Names callers print or copy: an empty text without the library.
#define VEK_CUPS_TEXT(name)                               \
  const char* name() {                                    \
    VEK_CUPS_LOOKUP(name);                                \
    return real != nullptr ? real() : "";                 \
  }

VEK_CUPS_TEXT(cupsServer)
VEK_CUPS_TEXT(cupsUser)

// Without the library the last request failed.
ipp_status_t cupsLastError() {
  VEK_CUPS_LOOKUP(cupsLastError);
  return real != nullptr ? real() : IPP_STATUS_ERROR_INTERNAL;
}

// The resource is formatted here and passed to the plain form.
http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char* uri, int urilen, const char* scheme,
                                   const char* username, const char* host, int port, const char* resourcef, ...) {
  VEK_CUPS_LOOKUP(httpAssembleURI);
  char resource[1024];
  va_list ap;
  va_start(ap, resourcef);
  const int n = std::vsnprintf(resource, sizeof resource, resourcef, ap);
  va_end(ap);
  if (n < 0 || n >= static_cast<int>(sizeof resource)) return HTTP_URI_STATUS_OVERFLOW;
  if (real == nullptr) return HTTP_URI_STATUS_BAD_ARGUMENTS;
  return real(encoding, uri, urilen, scheme, username, host, port, resource);
}

VEK_CUPS_CALL(int, cupsAddOption, (const char* a0, const char* a1, int a2, cups_option_t** a3), (a0, a1, a2, a3))
VEK_CUPS_CALL(ipp_status_t, cupsCancelDestJob, (http_t* a0, cups_dest_t* a1, int a2), (a0, a1, a2))
VEK_CUPS_CALL(int, cupsCheckDestSupported, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, const char* a3, const char* a4), (a0, a1, a2, a3, a4))
VEK_CUPS_CALL(cups_dinfo_t*, cupsCopyDestInfo, (http_t* a0, cups_dest_t* a1), (a0, a1))
VEK_CUPS_CALL(ipp_status_t, cupsCreateDestJob, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, int* a3, const char* a4, int a5, cups_option_t* a6), (a0, a1, a2, a3, a4, a5, a6))
VEK_CUPS_CALL(ipp_t*, cupsDoRequest, (http_t* a0, ipp_t* a1, const char* a2), (a0, a1, a2))
VEK_CUPS_CALL(http_encryption_t, cupsEncryption, (), ())
VEK_CUPS_CALL(ipp_attribute_t*, cupsFindDestDefault, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, const char* a3), (a0, a1, a2, a3))
VEK_CUPS_CALL(ipp_attribute_t*, cupsFindDestSupported, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, const char* a3), (a0, a1, a2, a3))
VEK_CUPS_CALL(ipp_status_t, cupsFinishDestDocument, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2), (a0, a1, a2))
VEK_CUPS_CALL(void, cupsFreeDestInfo, (cups_dinfo_t* a0), (a0))
VEK_CUPS_CALL(void, cupsFreeDests, (int a0, cups_dest_t* a1), (a0, a1))
VEK_CUPS_CALL(void, cupsFreeOptions, (int a0, cups_option_t* a1), (a0, a1))
VEK_CUPS_CALL(cups_dest_t*, cupsGetDest, (const char* a0, const char* a1, int a2, cups_dest_t* a3), (a0, a1, a2, a3))
VEK_CUPS_CALL(int, cupsGetDestMediaByIndex, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, int a3, unsigned a4, cups_size_t* a5), (a0, a1, a2, a3, a4, a5))
VEK_CUPS_CALL(int, cupsGetDestMediaCount, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, unsigned a3), (a0, a1, a2, a3))
VEK_CUPS_CALL(int, cupsGetDestMediaDefault, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, unsigned a3, cups_size_t* a4), (a0, a1, a2, a3, a4))
VEK_CUPS_CALL(int, cupsGetDests2, (http_t* a0, cups_dest_t** a1), (a0, a1))
VEK_CUPS_CALL(cups_dest_t*, cupsGetNamedDest, (http_t* a0, const char* a1, const char* a2), (a0, a1, a2))
VEK_CUPS_CALL(void, cupsSetServer, (const char* a0), (a0))
VEK_CUPS_CALL(const char*, cupsGetOption, (const char* a0, int a1, cups_option_t* a2), (a0, a1, a2))
VEK_CUPS_CALL(http_status_t, cupsStartDestDocument, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, int a3, const char* a4, const char* a5, int a6, cups_option_t* a7, int a8), (a0, a1, a2, a3, a4, a5, a6, a7, a8))
VEK_CUPS_CALL(http_status_t, cupsWriteRequestData, (http_t* a0, const char* a1, size_t a2), (a0, a1, a2))
VEK_CUPS_CALL(void, httpClose, (http_t* a0), (a0))
VEK_CUPS_CALL(http_t*, httpConnect2, (const char* a0, int a1, http_addrlist_t* a2, int a3, http_encryption_t a4, int a5, int a6, int* a7), (a0, a1, a2, a3, a4, a5, a6, a7))
VEK_CUPS_CALL(void, httpSetTimeout, (http_t* a0, double a1, http_timeout_cb_t a2, void* a3), (a0, a1, a2, a3))
VEK_CUPS_CALL(ipp_attribute_t*, ippAddInteger, (ipp_t* a0, ipp_tag_t a1, ipp_tag_t a2, const char* a3, int a4), (a0, a1, a2, a3, a4))
VEK_CUPS_CALL(ipp_attribute_t*, ippAddString, (ipp_t* a0, ipp_tag_t a1, ipp_tag_t a2, const char* a3, const char* a4, const char* a5), (a0, a1, a2, a3, a4, a5))
VEK_CUPS_CALL(ipp_attribute_t*, ippAddStrings, (ipp_t* a0, ipp_tag_t a1, ipp_tag_t a2, const char* a3, int a4, const char* a5, const char* const* a6), (a0, a1, a2, a3, a4, a5, a6))
VEK_CUPS_CALL(void, ippDelete, (ipp_t* a0), (a0))
VEK_CUPS_CALL(ipp_attribute_t*, ippFirstAttribute, (ipp_t* a0), (a0))
VEK_CUPS_CALL(int, ippGetCount, (ipp_attribute_t* a0), (a0))
VEK_CUPS_CALL(int, ippGetInteger, (ipp_attribute_t* a0, int a1), (a0, a1))
VEK_CUPS_CALL(const char*, ippGetName, (ipp_attribute_t* a0), (a0))
VEK_CUPS_CALL(int, ippGetResolution, (ipp_attribute_t* a0, int a1, int* a2, ipp_res_t* a3), (a0, a1, a2, a3))
VEK_CUPS_CALL(const char*, ippGetString, (ipp_attribute_t* a0, int a1, const char** a2), (a0, a1, a2))
VEK_CUPS_CALL(ipp_t*, ippNewRequest, (ipp_op_t a0), (a0))
VEK_CUPS_CALL(ipp_attribute_t*, ippNextAttribute, (ipp_t* a0), (a0))
VEK_CUPS_CALL(int, ippPort, (), ())
