// Change notification over the fake queues and vek.conf: which changes
// reach which handle, waits ended by ClosePrinter, and WM_SETTINGCHANGE
// "devices" to watching windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_doc.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/threads.h"
#include "platform/print/tests/print_fixture.h"
#include "platform/print/winspool.h"

namespace {

// The longest wait for a change that should come.
constexpr DWORD kWaitMs = 3000;

// The change bits after the handle is signalled (0 when it is not in time).
DWORD NextChange(HANDLE change, DWORD wait_ms = kWaitMs) {
  // FindNext reads the collected bits and makes the handle wait again; a timeout or a failed read
  // gives 0.
  if (WaitForSingleObject(change, wait_ms) != WAIT_OBJECT_0) return 0;
  DWORD bits = 0;
  if (!FindNextPrinterChangeNotification(change, &bits, nullptr, nullptr)) return 0;
  return bits;
}

// Prints one empty page through a printer DC; true only when every step succeeded, and the DC is
// deleted either way.
bool Print(const char* printer) {
  HDC dc = CreateDCA("WINSPOOL", printer, nullptr, nullptr);
  DOCINFOA doc{sizeof(DOCINFOA), "job", nullptr, nullptr, 0};
  bool ok = dc && StartDocA(dc, &doc) > 0 && StartPage(dc) > 0 && EndPage(dc) > 0 && EndDoc(dc) > 0;
  if (dc) DeleteDC(dc);
  return ok;
}

}  // namespace

class PrinterChanges : public PrintRoot {
 protected:
  void SetUp() override {
    PrintRoot::SetUp();
    UseFake();
    fake_->AddQueue("vektest_a", {"iso_a4_210x297mm"});
    fake_->AddQueue("vektest_b", {"iso_a4_210x297mm"});
    // Polling every 20 ms lets changes arrive well inside the waits; TearDown sets it back to
    // 2000.
    Prn_SetChangePollMs(20);
    ASSERT_TRUE(OpenPrinterA(const_cast<char*>("vektest_a"), &printer_, nullptr));
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    Prn_SetChangePollMs(2000);
    PrintRoot::TearDown();
  }
  HANDLE printer_ = 0;
};

// Two handles on vektest_a, one for every kind of change and one for jobs only.
TEST_F(PrinterChanges, EachChangeReachesTheHandlesWhoseFilterAndPrinterItIs) {
  HANDLE all = FindFirstPrinterChangeNotification(printer_, PRINTER_CHANGE_ALL, 0, nullptr);
  HANDLE jobs = FindFirstPrinterChangeNotification(printer_, PRINTER_CHANGE_JOB, 0, nullptr);
  ASSERT_NE(all, INVALID_HANDLE_VALUE);
  ASSERT_NE(jobs, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WaitForSingleObject(all, 100), static_cast<DWORD>(WAIT_TIMEOUT)) << "nothing changed yet";

  // A state change of this printer gives SET_PRINTER; the same change on vektest_b gives nothing
  // within 300 ms.
  fake_->SetReasons("vektest_a", "media-empty-error");
  EXPECT_EQ(NextChange(all), DWORD{PRINTER_CHANGE_SET_PRINTER});
  EXPECT_EQ(WaitForSingleObject(all, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "FindNext makes it wait again";
  fake_->SetReasons("vektest_b", "offline-report");
  EXPECT_EQ(NextChange(all, 300), 0u) << "another printer's state is not this one's news";

  fake_->AddQueue("vektest_new", {"iso_a4_210x297mm"});
  // A queue added anywhere reaches this handle as ADD_PRINTER.
  EXPECT_EQ(NextChange(all), DWORD{PRINTER_CHANGE_ADD_PRINTER});

  // The pause keeps the job queued; the jobs handle must see ADD_JOB alone, the pause filtered
  // out, while the all handle also has the pause and is checked by mask.
  ASSERT_TRUE(SetPrinterA(printer_, 0, nullptr, PRINTER_CONTROL_PAUSE));
  ASSERT_TRUE(Print("vektest_a"));
  EXPECT_EQ(NextChange(jobs), DWORD{PRINTER_CHANGE_ADD_JOB}) << "the job handle missed the pause";
  EXPECT_EQ(NextChange(all) & PRINTER_CHANGE_ADD_JOB, DWORD{PRINTER_CHANGE_ADD_JOB});
  // The fake numbers the first job 1.
  ASSERT_TRUE(SetJobA(printer_, 1, 0, nullptr, JOB_CONTROL_PAUSE));
  EXPECT_EQ(NextChange(jobs), DWORD{PRINTER_CHANGE_SET_JOB});
  ASSERT_TRUE(SetJobA(printer_, 1, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_EQ(NextChange(jobs), DWORD{PRINTER_CHANGE_DELETE_JOB});

  // Reads off any bits still pending so the next check is about the removal only.
  DWORD drained = 0;
  FindNextPrinterChangeNotification(all, &drained, nullptr, nullptr);
  fake_->RemoveQueue("vektest_a");
  EXPECT_EQ(NextChange(all) & PRINTER_CHANGE_DELETE_PRINTER, DWORD{PRINTER_CHANGE_DELETE_PRINTER});
  EXPECT_TRUE(FindClosePrinterChangeNotification(all));
  EXPECT_TRUE(FindClosePrinterChangeNotification(jobs));
  // A second close of the same handle fails with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(FindClosePrinterChangeNotification(all));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(PrinterChanges, ClosingThePrinterEndsAWait) {
  HANDLE change = FindFirstPrinterChangeNotification(printer_, PRINTER_CHANGE_PRINTER, 0, nullptr);
  ASSERT_NE(change, INVALID_HANDLE_VALUE);
  DWORD waited = WAIT_TIMEOUT;
  // A thread waits up to 10 s; closing the printer after 50 ms must signal the handle, after which
  // FindNext fails and clears the bits to 0.
  std::thread waiter([&] { waited = WaitForSingleObject(change, 10000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ClosePrinter(printer_);
  printer_ = 0;
  waiter.join();
  EXPECT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD bits = 7;
  EXPECT_FALSE(FindNextPrinterChangeNotification(change, &bits, nullptr, nullptr));
  EXPECT_EQ(bits, 0u);
  EXPECT_TRUE(FindClosePrinterChangeNotification(change));
}

TEST_F(PrinterChanges, RefusedArguments) {
  // A zero filter fails with ERROR_INVALID_PARAMETER; an unknown printer handle, a null window and
  // an unknown change handle are refused too.
  EXPECT_EQ(FindFirstPrinterChangeNotification(printer_, 0, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(FindFirstPrinterChangeNotification(0x7777, PRINTER_CHANGE_ALL, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(PrnSys_WatchDevices(0));
  DWORD bits = 0;
  EXPECT_FALSE(FindNextPrinterChangeNotification(0x7777, &bits, nullptr, nullptr));
}

// States send nothing; a queue added, a printer added to vek.conf and a queue removed each send
// one "devices", and after unwatching nothing comes.
TEST_F(PrinterChanges, WatchingWindowHearsOfPrintersAddedChangedAndDeletedButNotOfStates) {
  HWND hwnd = PrnTest_SettingsWindow();
  ASSERT_NE(hwnd, 0u);
  ASSERT_TRUE(PrnSys_WatchDevices(hwnd));
  auto heard = PrnTest_SettingsHeard;
  fake_->SetReasons("vektest_a", "media-empty-error");
  EXPECT_TRUE(heard(300).empty()) << "a state is no device change";
  fake_->AddQueue("vektest_new", {"iso_a4_210x297mm"});
  EXPECT_EQ(heard(kWaitMs), std::vector<std::string>{"devices"});
  // vek.conf changes too: a file printer added.
  WriteConf(std::string(PrnTest_Read(root_ + "/vek.conf")) + "[printer VEK NEW]\ntype = pdf\nfolder = C:\\new\n");
  EXPECT_EQ(heard(kWaitMs), std::vector<std::string>{"devices"});
  fake_->RemoveQueue("vektest_b");
  EXPECT_EQ(heard(kWaitMs), std::vector<std::string>{"devices"});
  PrnSys_UnwatchDevices(hwnd);
  fake_->AddQueue("vektest_b", {"iso_a4_210x297mm"});
  EXPECT_TRUE(heard(300).empty()) << "no longer watching";
  DestroyWindow(hwnd);
}
