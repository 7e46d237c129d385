// The joining marks drawn on the device: the order stream the device gets
// for each type and answer, byte for byte for the elements.
#include "exprn/join/pin_mark_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "drawlib/prog_dlg.h"
#include "exprn/manual/tests/box_log.h"
#include "exprn/manual/tests/device_link_test.h"
#include "exprn/manual/tests/order_bytes.h"
#include "platform/kernel/config.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/testing/fake_dev_main.h"

namespace {

using ordertest::Elements;
using ordertest::Steps;

constexpr int kMid = 102;
using Step = std::pair<int, int>;  // kind, sub-code (-1 for kinds other than 5; a switch 50 + its argument)

const Step kOpen{4, -1}, kPen{5, 1}, kSwitchOff{5, 50}, kEnd{6, -1};
const std::vector<Step> kElement = {{5, 51}, {5, 2}, {5, 4}, {5, 50}};

std::vector<Step> Stream(std::initializer_list<std::pair<Step, int>> parts) {
  std::vector<Step> out;
  for (const auto& [step, elements] : parts) {
    if (step.first) out.push_back(step);
    for (int i = 0; i < elements; ++i) out.insert(out.end(), kElement.begin(), kElement.end());
  }
  return out;
}

class PinMarkDrawTest : public ordertest::DeviceLinkTest {
 protected:
  PinMarkDrawTest() : DeviceLinkTest("vek-pin-mark-draw") {}
  void SetUp() override {
    DeviceLinkTest::SetUp();
    if (HasFatalFailure()) return;
    std::memset(&record_, 0, sizeof record_);
    record_.print.machine_id = kMid;
    record_.print.x_offset = 100;
    record_.print.y_offset = 50;
    record_.print.angle = 0;
    record_.print.x_scale = 2;
    record_.print.y_scale = 0.5;
    settings_.size = 8;
    settings_.mark_stocker = 3;
    settings_.dot_stocker = 8;
  }

  static std::vector<int> Pens(FakeDevMain& devmain) {
    std::vector<int> out;
    for (const DevOrder& o : devmain.Seen())
      if (FakeDevMain::SubCode(o) == 1) out.push_back(o.manual.argument[0]);
    return out;
  }
  // Refuses the pen orders whose turn (1, 2, ...) is listed.
  static FakeDevMain::Script RefusePen(std::vector<int> turns) {
    auto count = std::make_shared<int>(0);
    return [turns, count](DevOrder* order) {
      int16_t reply = 0;
      if (FakeDevMain::SubCode(*order) == 1) {
        ++*count;
        for (int t : turns)
          if (t == *count) reply = 1;
      }
      return FakeDevMain::Answer(reply)(order);
    };
  }
  static ManualElement Expected(int16_t kind, double a, double b, double c, double d) {
    ManualElement e{};
    e.kind = kind;
    e.layer = 1;
    e.v[0] = a;
    e.v[1] = b;
    e.v[2] = c;
    e.v[3] = d;
    return e;
  }

  // Side 右 of the frame scaled to 800 x 50, 10 away, placed at (100, 50):
  // type 1's ten mark elements, then its two points.
  static std::vector<ManualElement> TypeOneElements() {
    return {
        Expected(kManualCircle, 900, 110, 1, 0), Expected(kManualCircle, 900, 40, 1, 0),
        Expected(kManualLine, 900, 114, 900, 111), Expected(kManualLine, 900, 109, 900, 106),
        Expected(kManualLine, 896, 110, 899, 110), Expected(kManualLine, 901, 110, 904, 110),
        Expected(kManualLine, 900, 44, 900, 41),   Expected(kManualLine, 900, 39, 900, 36),
        Expected(kManualLine, 896, 40, 899, 40),   Expected(kManualLine, 901, 40, 904, 40),
        Expected(kManualPoint, 900, 110, 0, 0),    Expected(kManualPoint, 900, 40, 0, 0),
    };
  }
  // The manual orders of a drawing: the mark stocker, each mark element in
  // its switches, the dot stocker (when asked) and each point, the closing
  // switch.
  static std::vector<DevOrder> Orders(const std::vector<ManualElement>& marks, bool dot_pen,
                                      const std::vector<ManualElement>& dots) {
    using namespace ordertest;
    const ManualAttrBlock solid{2, 0, 1, 0, {0, 0, 0}, {}};
    std::vector<DevOrder> out = {Pen(3)};
    auto draw = [&](const ManualElement& e) {
      for (const DevOrder& o : {Switch(1), Draw(e, solid, " "), Execute(), Switch(0)}) out.push_back(o);
    };
    for (const ManualElement& e : marks) draw(e);
    if (dot_pen) out.push_back(Pen(8));
    for (const ManualElement& e : dots) draw(e);
    out.push_back(Switch(0));
    return out;
  }

  VekSheetRecord record_;
  PinMarkSettings settings_;
  const PinMarkFrame frame_{0, 0, 400, 100};
};

TEST_F(PinMarkDrawTest, TypeOneCirclesStrokesThenDotsEachAsItsOwnElement) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  BoxLog log;
  EXPECT_EQ(PinMark_Execute(0, &record_, settings_, frame_, nullptr), kPinMarkDrawn);
  EXPECT_EQ(Steps(devmain), Stream({{kOpen, 0}, {kPen, 10}, {kPen, 2}, {kSwitchOff, 0}, {kEnd, 0}}));
  EXPECT_EQ(Pens(devmain), (std::vector<int>{3, 8}));

  const std::vector<ManualElement> want = TypeOneElements();
  const std::vector<ManualElement> sent = Elements(devmain);
  ASSERT_EQ(sent.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(sent[i].kind, want[i].kind) << i;
    EXPECT_EQ(sent[i].layer, 1) << i;
    EXPECT_EQ(sent[i].word, 0) << i;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(sent[i].v[k], want[i].v[k], 1e-9) << i << " " << k;
  }
  // The solid line block and the text " ".
  for (const DevOrder& o : devmain.Seen())
    if (FakeDevMain::SubCode(o) == kDevManualElement) {
      const ManualAttrBlock block{2, 0, 1, 0, {0, 0, 0}, {}};
      EXPECT_EQ(std::memcmp(o.manual.params, &block, sizeof block), 0);
      EXPECT_EQ(std::string(o.manual.extra, 2), std::string(" \0", 2));
    }
  // Every manual order block for block: the mark stocker, each element in
  // its switches, the dot stocker before the points, the closing switch.
  ordertest::ExpectOrders(ordertest::ManualOrders(devmain),
                          Orders({want.begin(), want.begin() + 10}, true, {want.begin() + 10, want.end()}), "type 1");
  EXPECT_TRUE(log.boxes().empty());
  EXPECT_EQ(ProgDlg_Window(), 0u);
  EXPECT_FALSE(std::filesystem::exists(root_.dir() + "/spool/102/MANUAL.PS"));
}

TEST_F(PinMarkDrawTest, TypeTwoSendsItsFourStrokesAndNoDotPen) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  settings_.type = kPinMarkPlus;
  EXPECT_EQ(PinMark_Execute(0, &record_, settings_, frame_, nullptr), kPinMarkDrawn);
  EXPECT_EQ(Steps(devmain), Stream({{kOpen, 0}, {kPen, 4}, {kSwitchOff, 0}, {kEnd, 0}}));
  const std::vector<ManualElement> sent = Elements(devmain);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_NEAR(sent[0].v[1], 114, 1e-9);
  EXPECT_NEAR(sent[0].v[3], 106, 1e-9);
  EXPECT_NEAR(sent[3].v[0], 896, 1e-9);
  EXPECT_NEAR(sent[3].v[2], 904, 1e-9);
  // Block for block: each point's vertical then horizontal stroke of length
  // 8 (the y scale 0.5 does not shorten the marks).
  const std::vector<ManualElement> strokes = {
      Expected(kManualLine, 900, 114, 900, 106), Expected(kManualLine, 896, 110, 904, 110),
      Expected(kManualLine, 900, 44, 900, 36), Expected(kManualLine, 896, 40, 904, 40)};
  ordertest::ExpectOrders(ordertest::ManualOrders(devmain), Orders(strokes, false, {}), "type 2");
}

// A refused mark pen sends no mark element (the device would draw them with
// whatever pen it holds); the dots are still tried; one box afterwards.
// 描画なし (dot stocker 0) sends no dot pen order at all.
TEST_F(PinMarkDrawTest, ARefusedMarkPenAndNoDotStocker) {
  const std::vector<ManualElement> all = TypeOneElements();
  const std::vector<ManualElement> marks(all.begin(), all.begin() + 10), dots(all.begin() + 10, all.end());
  struct Case {
    const char* name;
    int type, dot;
    std::vector<int> refused_pens;
    std::vector<Step> want;
    std::vector<int> pens;
    bool box;
    std::vector<DevOrder> orders;
  } cases[] = {
      {"mark pen refused", 1, 8, {1}, Stream({{kOpen, 0}, {kPen, 0}, {kPen, 2}, {kSwitchOff, 0}, {kEnd, 0}}), {3, 8}, true,
       Orders({}, true, dots)},
      {"type 2 refused", 2, 8, {1}, Stream({{kOpen, 0}, {kPen, 0}, {kSwitchOff, 0}, {kEnd, 0}}), {3}, true,
       Orders({}, false, {})},
      {"dot pen refused", 1, 8, {2}, Stream({{kOpen, 0}, {kPen, 10}, {kPen, 0}, {kSwitchOff, 0}, {kEnd, 0}}), {3, 8}, true,
       Orders(marks, true, {})},
      {"no dots", 1, 0, {}, Stream({{kOpen, 0}, {kPen, 10}, {kSwitchOff, 0}, {kEnd, 0}}), {3}, false,
       Orders(marks, false, {})},
  };
  for (const Case& c : cases) {
    FakeDevMain devmain(kMid, RefusePen(c.refused_pens));
    BoxLog log;
    settings_.type = c.type;
    settings_.dot_stocker = c.dot;
    EXPECT_EQ(PinMark_Execute(0, &record_, settings_, frame_, nullptr), kPinMarkDrawn) << c.name;
    EXPECT_EQ(Steps(devmain), c.want) << c.name;
    EXPECT_EQ(Pens(devmain), c.pens) << c.name;
    ordertest::ExpectOrders(ordertest::ManualOrders(devmain), c.orders, c.name);
    EXPECT_EQ(log.texts(), c.box ? std::vector<std::string>{"装置が描画指令を受け付けませんでした"}
                                 : std::vector<std::string>{})
        << c.name;
  }
}

TEST_F(PinMarkDrawTest, OfflineAndTooSmallSendNothingFurther) {
  {
    FakeDevMain devmain(kMid, FakeDevMain::AnswerBy({{{4, -1}, 1}}));
    BoxLog log;
    EXPECT_EQ(PinMark_Execute(0, &record_, settings_, frame_, nullptr), kPinMarkOffline);
    EXPECT_EQ(Steps(devmain), (std::vector<Step>{kOpen}));
    // The open block for block: the link's status pipe and the machine's
    // print condition, the port as the lookup found it.
    const std::vector<DevOrder> seen = devmain.Seen();
    ASSERT_EQ(seen.size(), 1u);
    DevOrder open;
    std::memset(&open, 0, sizeof open);
    open.head.kind = kDevOrderManualBegin;
    std::strcpy(open.head.status_pipe, DevLink_StatusPipeName());
    std::strcpy(open.manual_begin.path, "C:\\spool\\102\\MANUAL.PS");
    open.manual_begin.port = seen[0].manual_begin.port;
    open.manual_begin.reply = seen[0].manual_begin.reply;
    EXPECT_EQ(std::memcmp(&open, &seen[0], sizeof open), 0) << seen[0].manual_begin.path;
    EXPECT_EQ(log.texts(), std::vector<std::string>{"ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､実行できません"});
    EXPECT_EQ(ProgDlg_Window(), 0u);
  }
  for (double size : {0.05, 0.0, std::nan("")}) {
    FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
    settings_.size = size;
    EXPECT_EQ(PinMark_Execute(0, &record_, settings_, frame_, nullptr), kPinMarkTooSmall) << size;
    EXPECT_TRUE(devmain.Seen().empty()) << size;
  }
  settings_.size = 8;
  record_.print.x_offset = std::nan("");
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  EXPECT_EQ(PinMark_Execute(0, &record_, settings_, frame_, nullptr), kPinMarkTooSmall);
  EXPECT_TRUE(devmain.Seen().empty());
}

}  // namespace
