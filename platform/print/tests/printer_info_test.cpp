// Information contexts without printer DCs (printer_info.h): what a program
// that only asks printers installs, against the full hook of Prn_Register.
#include "platform/print/printer_info.h"

#include "platform/gdi/printer_hook.h"
#include "platform/print/tests/print_fixture.h"

namespace {

struct Caps {
  int horzres, vertres, logpixelsx, physicalwidth, physicaloffsetx;
  bool operator==(const Caps&) const = default;
};

// The page an information context of `printer` answers; false when none
// could be made.
bool InfoCaps(const char* printer, Caps* caps) {
  HDC ic = CreateICA("WINSPOOL", printer, nullptr, nullptr);
  if (!ic) return false;
  *caps = {GetDeviceCaps(ic, HORZRES), GetDeviceCaps(ic, VERTRES), GetDeviceCaps(ic, LOGPIXELSX),
           GetDeviceCaps(ic, PHYSICALWIDTH), GetDeviceCaps(ic, PHYSICALOFFSETX)};
  DeleteDC(ic);
  return true;
}

using PrinterInfo = PrintRoot;

TEST_F(PrinterInfo, AnswersWhatTheFullHookAnswersAndMakesNoPrinterDc) {
  Caps full{}, info{};
  ASSERT_TRUE(InfoCaps("VEK PDF", &full));
  ASSERT_GT(full.horzres, 0);

  gdi::SetPrinterHook(nullptr);
  Prn_RegisterInfo();
  ASSERT_TRUE(InfoCaps("VEK PDF", &info));
  EXPECT_EQ(info, full);
  SetLastError(0);
  EXPECT_FALSE(CreateICA("WINSPOOL", "VEK Nowhere", nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  SetLastError(0);
  EXPECT_FALSE(CreateDCA("WINSPOOL", "VEK PDF", nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

  // The full hook displaces it, and is never displaced by it.
  Prn_Register();
  Prn_RegisterInfo();
  HDC dc = CreateDCA("WINSPOOL", "VEK PDF", nullptr, nullptr);
  ASSERT_TRUE(dc);
  DeleteDC(dc);
}

}  // namespace
