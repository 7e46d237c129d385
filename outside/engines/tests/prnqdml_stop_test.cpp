// The operator's stop between two pages of a document: prnqdml run in the
// test process on the three-page sample image, the machine's stop flag set
// once the script holds the first page.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "outside/engines/engines.h"
#include "outside/engines/pagejob/page_job.h"
#include "platform/gdi/tests/test_files.h"
#include "platform/kernel/config.h"
#include "spooler/qdml/qdml_tool.h"
#include "spooler/state/vek_state.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

constexpr int kStoppedMachine = 4322;
int g_pages_written = 0;

void StopAfterTheFirstPage(size_t index) {
  ++g_pages_written;
  if (index == 0) VekState_StopSet(kStoppedMachine, 1);
}

TEST(PrnQdmlStop, AStopAfterPageOneRunsNoOutputProgram) {
  TempDir tmp("vek-prnqdml-stop");
  const std::string root = tmp.path + "/r";
  for (const char* sub : {"/run", "/r/print/pdf", "/r/tmp", "/r/data", "/r/vek", "/r/windows"})
    std::filesystem::create_directories(tmp.path + sub);
  // The default printer named, as a suite root names it: whether a print
  // system answers on this machine decides nothing here.
  std::ofstream(root + "/windows/win.ini") << "[windows]\r\ndevice=VEK PDF,vekprint,FILE:\r\n";
  setenv("VEK_ROOT", root.c_str(), 1);
  setenv("VEK_RUNDIR", (tmp.path + "/run").c_str(), 1);
  std::ofstream(root + "/vek.conf") << "[drives]\nC = .\n[printer VEK PDF]\ntype = pdf\nfolder = C:\\print\\pdf\n"
                                       "media = A4\ndefault-media = A4\n";
  Kernel_ConfigReload();
  const char* failed = nullptr;
  ASSERT_EQ(QdmlTool_WriteSamples((root + "/data").c_str(), &failed), 1) << (failed ? failed : "");
  VekPrintCondition sheet{};
  sheet.version_first = sheet.version_second = 300;
  sheet.output_code = kVekSheetDocument;
  sheet.machine_id = kStoppedMachine;
  sheet.copies = 1;
  VekPaper_SetSeries(&sheet.paper, kVekPaperKindA, 1, 4);
  std::ofstream(root + "/tmp/Q.WF", std::ios::binary).write(reinterpret_cast<const char*>(&sheet), sizeof sheet);
  std::ofstream(root + "/tmp/Q.PRM") << "PSHEET C:\\tmp\\Q.WF\nQDMLNAME C:\\data\\three.tif\n";

  ASSERT_EQ(VekState_StopGetInit(), 1);
  ASSERT_LT(VekState_ClaimSlot(kStoppedMachine), VEKSTATE_SLOTS);
  VekState_StopSet(kStoppedMachine, 0);
  PageJob_SetPageWrittenHook(StopAfterTheFirstPage);
  std::string why;
  const int code = Engine_PrnQdml("C:\\tmp\\Q.PRM", &why);
  PageJob_SetPageWrittenHook(nullptr);
  VekState_StopSet(kStoppedMachine, 0);
  VekState_StopGetTerm();

  EXPECT_EQ(code, kEngineNotPrinted);
  EXPECT_EQ(why, "stopped");
  EXPECT_EQ(g_pages_written, 1);
  EXPECT_TRUE(std::filesystem::is_empty(root + "/print/pdf"));
  // Neither the script nor a printer property file is left behind.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/tmp")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file()) { EXPECT_TRUE(name == "Q.WF" || name == "Q.PRM") << entry.path(); }
  }
  unsetenv("VEK_ROOT");
  unsetenv("VEK_RUNDIR");
  Kernel_ConfigReload();
}

}  // namespace
