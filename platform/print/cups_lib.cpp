// libcups, opened at the first exchange with the CUPS scheduler instead of
// when the program starts.
//
// Every program that can reach a printer links the print layer, and most of
// their runs never ask CUPS anything: file printers, a plot driver on a
// plotter, --help. libcups brings some thirty libraries (Kerberos, TLS,
// D-Bus, Avahi) whose mapping and relocation cost each start several times
// a small program's whole run. The backend calls the CUPS functions by their
// own names; each definition below stands in for one and calls the real
// function, looked up once (platform/latelibs/late_library.h). Without the
// library a call answers as the scheduler's absence would: no queue, no
// connection, no attribute.
#include <cups/cups.h>
#include <cups/http.h>
#include <cups/ipp.h>

#include <cstdarg>
#include <cstdio>

#include "platform/latelibs/late_library.h"

namespace {
constexpr LateLib kCups{"libcups.so.2", "CUPS queues are not reached"};
}  // namespace

// Names callers print or copy: an empty text without the library.
VEK_LATE_CALL_OR(kCups, "", const char*, cupsServer, (), ())
VEK_LATE_CALL_OR(kCups, "", const char*, cupsUser, (), ())

// Without the library the last request failed.
VEK_LATE_CALL_OR(kCups, IPP_STATUS_ERROR_INTERNAL, ipp_status_t, cupsLastError, (), ())

// The resource is formatted here and passed to the plain form.
http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char* uri, int urilen, const char* scheme,
                                   const char* username, const char* host, int port, const char* resourcef, ...) {
  static const auto real = LateLib_Real<decltype(&httpAssembleURI)>(kCups, "httpAssembleURI", nullptr);
  char resource[1024];
  va_list ap;
  va_start(ap, resourcef);
  const int n = std::vsnprintf(resource, sizeof resource, resourcef, ap);
  va_end(ap);
  if (n < 0 || n >= static_cast<int>(sizeof resource)) return HTTP_URI_STATUS_OVERFLOW;
  if (real == nullptr) return HTTP_URI_STATUS_BAD_ARGUMENTS;
  return real(encoding, uri, urilen, scheme, username, host, port, resource);
}

VEK_LATE_CALL(kCups, int, cupsAddOption, (const char* a0, const char* a1, int a2, cups_option_t** a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kCups, ipp_status_t, cupsCancelDestJob, (http_t* a0, cups_dest_t* a1, int a2), (a0, a1, a2))
VEK_LATE_CALL(kCups, int, cupsCheckDestSupported, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, const char* a3, const char* a4), (a0, a1, a2, a3, a4))
VEK_LATE_CALL(kCups, cups_dinfo_t*, cupsCopyDestInfo, (http_t* a0, cups_dest_t* a1), (a0, a1))
VEK_LATE_CALL(kCups, ipp_status_t, cupsCreateDestJob, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, int* a3, const char* a4, int a5, cups_option_t* a6), (a0, a1, a2, a3, a4, a5, a6))
VEK_LATE_CALL(kCups, ipp_t*, cupsDoRequest, (http_t* a0, ipp_t* a1, const char* a2), (a0, a1, a2))
VEK_LATE_CALL(kCups, http_encryption_t, cupsEncryption, (), ())
VEK_LATE_CALL(kCups, ipp_attribute_t*, cupsFindDestDefault, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, const char* a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kCups, ipp_attribute_t*, cupsFindDestSupported, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, const char* a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kCups, ipp_status_t, cupsFinishDestDocument, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2), (a0, a1, a2))
VEK_LATE_CALL(kCups, void, cupsFreeDestInfo, (cups_dinfo_t* a0), (a0))
VEK_LATE_CALL(kCups, void, cupsFreeDests, (int a0, cups_dest_t* a1), (a0, a1))
VEK_LATE_CALL(kCups, void, cupsFreeOptions, (int a0, cups_option_t* a1), (a0, a1))
VEK_LATE_CALL(kCups, cups_dest_t*, cupsGetDest, (const char* a0, const char* a1, int a2, cups_dest_t* a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kCups, int, cupsGetDestMediaByIndex, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, int a3, unsigned a4, cups_size_t* a5), (a0, a1, a2, a3, a4, a5))
VEK_LATE_CALL(kCups, int, cupsGetDestMediaCount, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, unsigned a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kCups, int, cupsGetDestMediaDefault, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, unsigned a3, cups_size_t* a4), (a0, a1, a2, a3, a4))
VEK_LATE_CALL(kCups, int, cupsGetDests2, (http_t* a0, cups_dest_t** a1), (a0, a1))
VEK_LATE_CALL(kCups, cups_dest_t*, cupsGetNamedDest, (http_t* a0, const char* a1, const char* a2), (a0, a1, a2))
VEK_LATE_CALL(kCups, void, cupsSetServer, (const char* a0), (a0))
VEK_LATE_CALL(kCups, const char*, cupsGetOption, (const char* a0, int a1, cups_option_t* a2), (a0, a1, a2))
VEK_LATE_CALL(kCups, http_status_t, cupsStartDestDocument, (http_t* a0, cups_dest_t* a1, cups_dinfo_t* a2, int a3, const char* a4, const char* a5, int a6, cups_option_t* a7, int a8), (a0, a1, a2, a3, a4, a5, a6, a7, a8))
VEK_LATE_CALL(kCups, http_status_t, cupsWriteRequestData, (http_t* a0, const char* a1, size_t a2), (a0, a1, a2))
VEK_LATE_CALL(kCups, void, httpClose, (http_t* a0), (a0))
VEK_LATE_CALL(kCups, http_t*, httpConnect2, (const char* a0, int a1, http_addrlist_t* a2, int a3, http_encryption_t a4, int a5, int a6, int* a7), (a0, a1, a2, a3, a4, a5, a6, a7))
VEK_LATE_CALL(kCups, void, httpSetTimeout, (http_t* a0, double a1, http_timeout_cb_t a2, void* a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kCups, ipp_attribute_t*, ippAddInteger, (ipp_t* a0, ipp_tag_t a1, ipp_tag_t a2, const char* a3, int a4), (a0, a1, a2, a3, a4))
VEK_LATE_CALL(kCups, ipp_attribute_t*, ippAddString, (ipp_t* a0, ipp_tag_t a1, ipp_tag_t a2, const char* a3, const char* a4, const char* a5), (a0, a1, a2, a3, a4, a5))
VEK_LATE_CALL(kCups, ipp_attribute_t*, ippAddStrings, (ipp_t* a0, ipp_tag_t a1, ipp_tag_t a2, const char* a3, int a4, const char* a5, const char* const* a6), (a0, a1, a2, a3, a4, a5, a6))
VEK_LATE_CALL(kCups, void, ippDelete, (ipp_t* a0), (a0))
VEK_LATE_CALL(kCups, ipp_attribute_t*, ippFirstAttribute, (ipp_t* a0), (a0))
VEK_LATE_CALL(kCups, int, ippGetCount, (ipp_attribute_t* a0), (a0))
VEK_LATE_CALL(kCups, int, ippGetInteger, (ipp_attribute_t* a0, int a1), (a0, a1))
VEK_LATE_CALL(kCups, const char*, ippGetName, (ipp_attribute_t* a0), (a0))
VEK_LATE_CALL(kCups, int, ippGetResolution, (ipp_attribute_t* a0, int a1, int* a2, ipp_res_t* a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kCups, const char*, ippGetString, (ipp_attribute_t* a0, int a1, const char** a2), (a0, a1, a2))
VEK_LATE_CALL(kCups, ipp_t*, ippNewRequest, (ipp_op_t a0), (a0))
VEK_LATE_CALL(kCups, ipp_attribute_t*, ippNextAttribute, (ipp_t* a0), (a0))
VEK_LATE_CALL(kCups, int, ippPort, (), ())
