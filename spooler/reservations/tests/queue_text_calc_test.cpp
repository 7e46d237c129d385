// A calculation sheet's line in the list shows the paper of its own table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/ini.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/k3s/k3s_sheet.h"
#include "spooler/k3s/tests/k3s_bytes.h"
#include "toolframe/tests/scratch_root.h"

namespace {

using k3stest::Bytes;

// Names on disk are UTF-8; the literals of this file are CP932.
const std::string kTable = reinterpret_cast<const char*>(u8"data/TAB.表");

class QueueCalcText : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"/spool", "/data", "/ini"}) std::filesystem::create_directories(root_.dir() + dir);
    ASSERT_TRUE(WritePrivateProfileString("QUZKORBASE", "KEI3S", "C:\\data", "C:\\ini\\QUZOS2.INI"));
    Write("spool/J.T0", k3stest::Title("TAB"));
    Write("spool/J.0", Bytes(40, 'n'));
    Write("spool/J.1", Bytes(20, 'r'));
    ASSERT_EQ(PutK3sKeiRec("C:\\spool\\J.001", k3stest::ReceivedLongRecord().data()), 1);
    std::memset(&sheet_, 0, sizeof sheet_);
    sheet_.print.output_code = kVekSheetCalc;
    std::strcpy(sheet_.print.info1, "i1");
    std::strcpy(sheet_.print.info2, "i2");
    VekSheet_SetDrawingPath(&sheet_, "C:\\spool\\J.001");
  }
  void Write(const std::string& rel, const Bytes& bytes) const {
    std::ofstream(root_.dir() + "/" + rel, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::string Text() {
    char out[80];
    VekQueue_DisplayText(&sheet_, out);
    return out;
  }
  tftest::ScratchRoot root_{"vek-queue-calc-test"};
  VekSheetRecord sheet_;
};

TEST_F(QueueCalcText, ThePaperOfItsTableOrUnknown) {
  // Its table is of kind 6: A4 landscape.
  Write(kTable, k3stest::Chart(6));
  EXPECT_EQ(Text(), "(A4横)(i1)(i2)");
  std::filesystem::remove(root_.dir() + "/" + kTable);
  testing::internal::CaptureStdout();  // the chart reader's trace
  EXPECT_EQ(Text(), "(不明)(i1)(i2)");
  testing::internal::GetCapturedStdout();
}

}  // namespace
