/*
 * Tests that each manual order is built byte for byte as the device main program must receive it,
 * using a fake that records what it reads and sends a chosen reply. Golden builds the expected
 * order (kind 5, the status pipe name, the sub-command, zeros elsewhere), and each test adds its
 * own bytes before ExpectSent compares the order the fake saw. The fixture opens the link for
 * machine 102 before each test and closes it afterwards. Replies, failed deliveries and the
 * cutting of text on a character boundary are also checked.
 */
#include "exprn/manual_orders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/kernel/config.h"
#include "platform/user/msgbox.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/testing/fake_dev_main.h"

namespace {

constexpr int kMid = 102;

class ManualOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(root_.dir() + "/vek.conf") << "[drives]\nC = .\n[network]\nnetid = 1\n";
    Kernel_ConfigReload();
    Ui_SetMsgBoxResponder([](HWND, const char*, const char*, UINT) { return 1; });
    ASSERT_EQ(Dev_to_MainLink(kMid, kDevListenerSpecialTool), 1);
  }
  void TearDown() override {
    Dev_to_MainClose(kMid, kDevListenerSpecialTool);
    Ui_SetMsgBoxResponder(nullptr);
  }
  // The order as it must arrive: kind 5, the status pipe name with its NUL,
  // the sub-code, zeros elsewhere.
  static DevOrder Golden(int16_t sub_command) {
    DevOrder order;
    std::memset(&order, 0, sizeof order);
    order.head.kind = 5;
    std::strcpy(order.head.status_pipe, "\\PIPE\\DMI102-32");
    order.manual.sub_command = sub_command;
    return order;
  }
  // The one order the fake read, compared byte for byte.
  static void ExpectSent(FakeDevMain& devmain, const DevOrder& golden) {
    // Exactly one order must have been read, and the first byte that differs is named in the
    // failure.
    auto seen = devmain.Seen();
    ASSERT_EQ(seen.size(), 1u);
    for (int at = 0; at < kDevOrderSize; ++at)
      ASSERT_EQ(seen[0].bytes[at], golden.bytes[at]) << "byte " << at;
  }
  tftest::ScratchRoot root_{"vek-exprn-manual"};
};

TEST_F(ManualOrders, PenCarriesTheStockerAlone) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  EXPECT_EQ(DevOrder_ManualPen(0, 3), 0);
  DevOrder golden = Golden(1);
  // Byte 1026 carries the stocker number and is the only byte beyond Golden's.
  golden.bytes[1026] = 3;
  ExpectSent(devmain, golden);
}

TEST_F(ManualOrders, ExecuteCarriesItsSubCodeWhateverTheValue) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  // Golden(4) has no byte for the value, so the 7 passed in must not appear anywhere in the order.
  EXPECT_EQ(DevOrder_ManualExec(0, 7), 0);
  ExpectSent(devmain, Golden(4));
}

TEST_F(ManualOrders, TheDeviceReplyIsTheResult) {
  // A fake that replies 1 makes each order return 1.
  FakeDevMain devmain(kMid, FakeDevMain::Answer(1));
  EXPECT_EQ(DevOrder_ManualPen(0, 2), 1);
  EXPECT_EQ(DevOrder_ManualExec(0, 1), 1);
}

// Element and attribute block go as they stand; the text by the element's
// kind.
TEST_F(ManualOrders, ElementAttributesAndText) {
  // Every attribute byte is different, so a copy that is shifted or reordered fails the
  // comparison.
  uint8_t attributes[kManualAttrSize];
  for (int i = 0; i < kManualAttrSize; ++i) attributes[i] = uint8_t(0xA0 + i);
  auto Element = [](int16_t kind) {
    std::string element(kManualElementSize, '\0');
    // Bytes from 2 on are i*7 and bytes 0..1 hold the kind, so the whole element has to be copied
    // as it stands.
    for (int i = 2; i < kManualElementSize; ++i) element[size_t(i)] = char(i * 7);
    std::memcpy(element.data(), &kind, 2);
    return element;
  };
  std::string full80(80, 'T');
  std::string lead_at_79 = std::string(79, 'A') + "\x82\xA0";  // 81 bytes, no NUL: "あ" at 79
  std::string line_buffer = std::string(" \0", 2) + std::string(78, 'x') + "Z";  // 81 bytes
  struct Case {
    const char* what;
    int16_t kind;
    std::string buffer;  // 81 bytes
    std::string at1588;  // the 80 bytes expected at 1588
    uint8_t at1668;
  } cases[] = {
      {"line: the buffer's 80 bytes and byte 80", 1, line_buffer, line_buffer.substr(0, 80), 'Z'},
      {"80-byte text: its NUL at 1668", 7, full80 + "Q", full80, 0},
      {"short text", 8, std::string("ABC\0QQQ", 7) + std::string(74, 'Q'),
       std::string("ABC") + std::string(77, '\0'), 0},
      {"cut before a lead byte at 79", 7, lead_at_79, std::string(79, 'A') + std::string(1, '\0'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.buffer.size(), 81u);
    FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
    std::string element = Element(c.kind);
    EXPECT_EQ(DevOrder_ManualDraw(0, element.data(), attributes, c.buffer.data()), 0);
    DevOrder golden = Golden(2);
    // Expected layout: element at 1030, attributes at 1542, text bytes 1588..1667, and a final
    // byte at 1668.
    std::memcpy(golden.bytes + 1030, element.data(), kManualElementSize);
    std::memcpy(golden.bytes + 1542, attributes, kManualAttrSize);
    std::memcpy(golden.bytes + 1588, c.at1588.data(), 80);
    golden.bytes[1668] = c.at1668;
    ExpectSent(devmain, golden);
  }
}

TEST_F(ManualOrders, UndeliveredAndUnlinkedGiveTheFailedWord) {
  // No device main program serves the machine.
  EXPECT_EQ(DevOrder_ManualPen(0, 1), kDevOrderFailed);
  char text[kManualTextBufferSize] = "A";
  uint8_t element[kManualElementSize] = {7}, attributes[kManualAttrSize] = {};
  EXPECT_EQ(DevOrder_ManualDraw(0, element, attributes, text), kDevOrderFailed);
  EXPECT_EQ(DevOrder_ManualExec(0, 1), kDevOrderFailed);
  // An answer cut off.
  {
    // The fake accepts the order but its reply fails, and that counts as a failure too.
    FakeDevMain devmain(kMid, [](DevOrder*) { return false; });
    EXPECT_EQ(DevOrder_ManualExec(0, 1), kDevOrderFailed);
  }
  // No link open: nothing goes out.
  Dev_to_MainClose(kMid, kDevListenerSpecialTool);
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  // With the link closed, the order fails and the fake reads nothing at all.
  EXPECT_EQ(DevOrder_ManualPen(0, 1), kDevOrderFailed);
  EXPECT_TRUE(devmain.Seen().empty());
}

TEST(ManualText, NeverEndsInsideADoubleByteCharacter) {
  struct Case {
    std::string buffer;
    int length;
  } cases[] = {
      {"", 0},
      {"\x82\xA0\x82\xA2", 4},               // "あい"
      {std::string("AB\x82", 3), 2},         // a lead byte before the NUL
      {std::string(81, 'A'), 80},            // no NUL at all
      {std::string(78, 'A') + "\x82\xA0", 80},
  };
  for (const Case& c : cases) {
    char buffer[kManualTextBufferSize] = {};
    // Copies at most the buffer's size, so the 81-'A' case fills the buffer with no NUL.
    std::memcpy(buffer, c.buffer.data(), std::min<size_t>(c.buffer.size(), sizeof buffer));
    EXPECT_EQ(ManualText_Length(buffer), c.length) << c.buffer;
  }
}

}  // namespace
