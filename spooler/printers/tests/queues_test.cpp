// The printer list, lookups, the default printer, queue control, jobs and
// the property dialog through the print layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/print/property_dialog.h"
#include "platform/print/testing/fake_queues.h"
#include "platform/print/tests/property_answer.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/printers/printer_queues.h"
#include "spooler/printers/tests/printers_root.h"

namespace {

// The fixture adds nothing to the suite root. Every test works on the four file printers of
// kPrinters.
class PrinterQueues : public PrintersRoot {};

TEST_F(PrinterQueues, TheListByIndexAndByNamePart) {
  int total = -1;
  // Null outputs still give the total.
  EXPECT_EQ(VekSpool_GetPrinterByIndex(0, nullptr, nullptr, nullptr, &total), 1);
  EXPECT_EQ(total, 4);
  char name[256], port[256];
  uint16_t attributes = 0;
  // The index counts from 1: indexes 0 and 1 are accepted, 2 is Office Laser, and indexes outside
  // the range (5 and -1 here) give 0.
  ASSERT_EQ(VekSpool_GetPrinterByIndex(2, name, port, &attributes, &total), 1);
  EXPECT_STREQ(name, "Office Laser");
  EXPECT_STREQ(port, "LPT2:");
  EXPECT_TRUE(attributes & PRINTER_ATTRIBUTE_LOCAL);
  EXPECT_EQ(VekSpool_GetPrinterByIndex(5, name, port, &attributes, &total), 0);
  EXPECT_EQ(VekSpool_GetPrinterByIndex(-1, name, port, &attributes, &total), 0);
  int count = -1;
  EXPECT_EQ(VekSpool_GetConnectedPrinter(0, nullptr, nullptr, nullptr, &count), 0);
  EXPECT_EQ(count, 0);  // every printer of the layer is this computer's own

  char* block = nullptr;
  int names = 0;
  const int size = VekSpool_ListPrinterNames(&block, &names);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(names, 4);
  // The block lists the names in the reverse of vek.conf's order, each ending in a zero, with one
  // more zero at the end. The caller frees it with free.
  EXPECT_EQ(std::string(block, size), std::string("QUZ @ EMF\0Queue Twelve\0Office Laser\0VEK PDF\0\0", size));
  std::free(block);

  // The part is matched without regard to case, and the first match in list order is taken.
  EXPECT_EQ(VekSpool_FindPrinterByPart("office", name), 1);
  EXPECT_STREQ(name, "Office Laser");
  EXPECT_EQ(VekSpool_FindPrinterByPart("e", name), 1);  // the list's first: the last local printer
  EXPECT_STREQ(name, "QUZ @ EMF");
  EXPECT_EQ(VekSpool_FindPrinterByPart("queue twelve", name), 1);
  EXPECT_STREQ(name, "Queue Twelve");
  EXPECT_EQ(VekSpool_FindPrinterByPart("missing", name), 0);
  EXPECT_STREQ(name, "");
  // The default comes from win.ini's device line.
  EXPECT_EQ(VekSpool_DefaultPrinter(name), 0);
  EXPECT_STREQ(name, "VEK PDF");
}

TEST_F(PrinterQueues, AWholeNameComesBeforeALongerNameHoldingIt) {
  WriteConf(std::string(kPrinters) + "[printer VEK PDF MAKER]\ntype = ps\n");
  char name[256];
  // A whole-name match wins even though the longer name comes earlier in the list.
  EXPECT_EQ(VekSpool_FindPrinterByPart("vek pdf", name), 1);  // MAKER comes first in the list
  EXPECT_STREQ(name, "VEK PDF");
  EXPECT_EQ(VekSpool_FindPrinterByPart("PDF M", name), 1);
  EXPECT_STREQ(name, "VEK PDF MAKER");
}

TEST_F(PrinterQueues, ControlJobsAndPortsOfAQueue) {
  auto fake = std::make_shared<PrnFakeQueues>();
  fake->AddQueue("vektest_a", {"iso_a4_210x297mm"});
  Prn_SetQueueBackend(fake);
  // Command 1 pauses the queue and command 2 resumes it, as the status's paused bit shows.
  EXPECT_EQ(VekSpool_PrinterControl("vektest_a", 1), 0);
  EXPECT_EQ(VekSpool_PrinterStatus("vektest_a") & PRINTER_STATUS_PAUSED, 1u);
  EXPECT_EQ(VekSpool_PrinterControl("vektest_a", 2), 0);
  EXPECT_EQ(VekSpool_PrinterStatus("vektest_a") & PRINTER_STATUS_PAUSED, 0u);
  EXPECT_EQ(VekSpool_PrinterControl("VEK PDF", 1), -9487);  // a file printer cannot pause
  EXPECT_EQ(VekSpool_PrinterControl("gone", 1), -9486);
  // A missing queue, an empty name and a file printer each give an error code of their own.
  EXPECT_EQ(VekSpool_PrinterControl("", 1), -9485);
  EXPECT_EQ(VekSpool_PrinterStatus("gone"), 0u);

  // jobs is preset to a non-null value so the test can see it set to null when the queue has no
  // jobs.
  JOB_INFO_2A* jobs = reinterpret_cast<JOB_INFO_2A*>(1);
  int count = -1, bytes = -1;
  EXPECT_EQ(VekSpool_EnumJobs("vektest_a", &jobs, &count, &bytes), 0);
  EXPECT_EQ(jobs, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(VekSpool_EnumJobs("gone", &jobs, &count, &bytes), -9481);
  EXPECT_EQ(VekSpool_JobControl("gone", 1, 3), -9483);
  EXPECT_EQ(VekSpool_JobControl("vektest_a", 77, 3), -9484);

  PRINTER_INFO_2A* printers = nullptr;
  ASSERT_EQ(VekSpool_EnumPrinters2(nullptr, &printers, &count, &bytes), 0);
  // The fake queue comes after the four file printers.
  EXPECT_EQ(count, 5);
  EXPECT_STREQ(printers[4].pPrinterName, "vektest_a");
  std::free(printers);
  EXPECT_EQ(VekSpool_SetPrinterPort("vektest_a", nullptr), -9641);
  EXPECT_EQ(VekSpool_SetPrinterPort("gone", "LPT1:"), -9489);
}

using prntest::AnswerA3LandscapeMono;
using prntest::PropertyAnswer;

TEST_F(PrinterQueues, ThePropertyDialogKeepsTheChoicesOrNothing) {
  DEVMODEA dm{};
  Prn_DevModeClear(&dm);
  Prn_DevModeSetName(&dm, "VEK PDF");
  DEVMODEA before = dm;
  PropertyAnswer cancel{false};
  Ui_SetDialogHook(AnswerA3LandscapeMono, &cancel);
  // Cancel leaves the DEVMODE byte for byte as it was.
  EXPECT_EQ(VekSpool_DocumentProperties(0, "VEK PDF", &dm), 0);
  EXPECT_EQ(cancel.seen_template, kPrnPropertyDialogId);
  EXPECT_EQ(std::memcmp(&dm, &before, sizeof dm), 0);
  PropertyAnswer ok{true};
  Ui_SetDialogHook(AnswerA3LandscapeMono, &ok);
  // OK stores the dialog's answers: A3 (8), landscape (2) and monochrome (1).
  EXPECT_EQ(VekPrn_EditDevMode(0, "VEK PDF", &dm), 0);
  Ui_SetDialogHook(nullptr, nullptr);
  EXPECT_EQ(+dm.dmPaperSize, 8);
  EXPECT_EQ(+dm.dmOrientation, 2);
  EXPECT_EQ(+dm.dmColor, 1);
  EXPECT_EQ(VekPrn_EditDevMode(0, "VEK PDF", nullptr), -1);
  EXPECT_EQ(VekSpool_DocumentProperties(0, nullptr, &dm), -9427);
  EXPECT_EQ(VekSpool_DocumentProperties(0, "gone", &dm), -9428);
  EXPECT_EQ(VekSpool_DevModeSize(&dm), 1288);
  EXPECT_EQ(VekSpool_DevModeSize(nullptr), 0);
}

TEST_F(PrinterQueues, ALongPrinterNameIsKeptAsText) {
  const std::string long_name = "A printer whose name is longer than thirty-two bytes";
  WriteConf(std::string(kPrinters) + "[printer " + long_name + "]\ntype = pdf\nmedia = A4\n");
  DEVMODEA dm{};
  Prn_DevModeClear(&dm);
  Prn_DevModeSetName(&dm, "x");
  PropertyAnswer ok{true};
  Ui_SetDialogHook(AnswerA3LandscapeMono, &ok);
  // The name is longer than 32 bytes.
  EXPECT_EQ(VekPrn_EditDevMode(0, long_name.c_str(), &dm), 0);
  Ui_SetDialogHook(nullptr, nullptr);
  // dmReserved1 is set to 1, and Prn_DevModeName still gives back the whole name.
  EXPECT_EQ(+dm.dmReserved1, 1u);
  EXPECT_EQ(Prn_DevModeName(dm), long_name);
}

}  // namespace
