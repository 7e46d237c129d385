// The device main program plots a copy of the drawing mirrored about the
// middle of its width, made through the real drawing-database manager,
// unless the device mirrors itself; the copy goes with its sheet.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "spooler/maindialog/main_colours.h"
#include "spooler/maindialog/tests/device_main_fixture.h"

using spooltest::Boxes;
using spooltest::ManagedDeviceMainDialog;

namespace {

namespace fs = std::filesystem;

// What the device main program found when the order came.
struct Plotted {
  std::string drawing;
  bool readable = false;
  double x1 = 0, x2 = 0;  // the line's ends in x, as the drawing holds them
};

class DeviceMirrorIntegration : public ManagedDeviceMainDialog {
 protected:
  static Plotted Look(const std::string& drawing) {
    Plotted seen;
    seen.drawing = drawing;
    DrawDbDrawing d;
    std::string error;
    if (!DrawDb_Load(Native(drawing), &d, &error) || DrawDb_ElementCount(d) != 1) return seen;
    const DrawDbBytes& line = *DrawDb_Record(d, 1);
    if (line.size() < 40) return seen;
    std::memcpy(&seen.x1, line.data() + 8, 8);
    std::memcpy(&seen.x2, line.data() + 24, 8);
    seen.readable = true;
    return seen;
  }

  void ServeDeviceMain() {
    ManagedDeviceMainDialog::ServeDeviceMain(
        [this](const DevOrderPrintJob& order) { plotted_.push_back(Look(order.drawing_path)); });
  }

  // A held job of one drawing 100 x 50 holding the line (10, 5)-(30, 45),
  // its sheet's mirror byte as given; the drawing's path.
  std::string QueueDrawing(int mirror, bool drawing_on_disk = true) {
    SetMode(2);
    PostJob("MIRROR");
    Ui_Pump();
    VekSheetRecord* head = VekQueue_SheetRecord(1, 0);
    EXPECT_NE(head, nullptr);
    if (!head) return "";
    head->print.mirror = static_cast<uint8_t>(mirror);
    head->print.extent_x = 100;
    head->print.extent_y = 50;
    char path[96] = "";
    VekSheet_DrawingPath(head, path, sizeof path);
    if (drawing_on_disk) {
      DrawDbDrawing d;
      DrawDb_InitNewDefaults(&d);
      DrawDb_SetFrame(&d, 0, 0, 100, 50);
      double pitches[3] = {0, 0, 0};
      int16_t line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, reinterpret_cast<uint8_t*>(pitches));
      DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, line).F64(10).F64(5).F64(30).F64(45).Bytes());
      std::string error;
      EXPECT_TRUE(DrawDb_Save(Native(path), d, &error)) << error;
    }
    return path;
  }

  // The held head started by hand; pumps until its sheet ended. Spool mode
  // 2 keeps the job (and its files) at the head afterwards.
  void PrintAndWait() {
    SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
    WaitIdle();
  }

  std::vector<Plotted> Seen() {
    std::lock_guard<std::mutex> hold(lock_);
    return plotted_;
  }

  std::vector<Plotted> plotted_;
};

TEST_F(DeviceMirrorIntegration, TheDevicePlotsAMirroredCopyThatGoesWithItsSheet) {
  ServeDeviceMain();
  for (int mirror : {0, 2}) {
    SCOPED_TRACE(mirror);
    const size_t before = Seen().size();
    const std::string drawing = QueueDrawing(mirror);
    const std::string copy = drawing.substr(0, drawing.rfind('.')) + ".U01";
    PrintAndWait();
    const std::vector<Plotted> seen = Seen();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().drawing, copy);
    ASSERT_TRUE(seen.back().readable);
    // x becomes 100 - x: the line's ends 10 and 30 lie at 90 and 70.
    EXPECT_NEAR(std::min(seen.back().x1, seen.back().x2), 70, 1e-9);
    EXPECT_NEAR(std::max(seen.back().x1, seen.back().x2), 90, 1e-9);
    // The sheet ended: its copy is gone, the drawing itself untouched.
    EXPECT_FALSE(fs::exists(Native(copy)));
    const Plotted original = Look(drawing);
    EXPECT_NEAR(std::min(original.x1, original.x2), 10, 1e-9);
    EXPECT_TRUE(Boxes().empty());
    VekQueue_Free();
    VekSpool_FillList(dialog_);
  }
}

TEST_F(DeviceMirrorIntegration, ADeviceThatMirrorsItselfGetsTheDrawing) {
  ServeDeviceMain();
  const std::string drawing = QueueDrawing(1);
  PrintAndWait();
  const std::vector<Plotted> seen = Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].drawing, drawing);
  EXPECT_NEAR(std::min(seen[0].x1, seen[0].x2), 10, 1e-9);
  EXPECT_FALSE(fs::exists(Native(drawing.substr(0, drawing.rfind('.')) + ".U01")));
}

TEST_F(DeviceMirrorIntegration, ADrawingThatCannotBeMirroredIsNotSentAndStaysAtTheHead) {
  ServeDeviceMain();
  QueueDrawing(0, false);
  PrintAndWait();
  EXPECT_TRUE(Seen().empty());
  ASSERT_EQ(VekQueue_Count(), 1);
  EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
  EXPECT_EQ(VekSpool_StatusColour(), kSpoolColourYellow);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "出力できませんでした");
}

}  // namespace
