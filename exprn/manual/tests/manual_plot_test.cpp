// The coordinate plot dialog opened by the panel on a drawing: its first
// opening on a machine without settings, the settings written at the end,
// and the 16 pictures of the marks in place.
#include "exprn/manual/manual_plot.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exprn/manual/manual_plot_pictures.h"
#include "exprn/manual/tests/manual_dialog_fixture.h"
#include "maker/drawdb/drawing.h"
#include "platform/user/controls.h"
#include "toolframe/dlg_template.h"

using namespace manualtest;

namespace {

// Removes the machine's settings file before each test, so every opening is a first one.
class ManualPlotDialog : public ManualDrawingTest {
 protected:
  void SetUp() override {
    ManualDrawingTest::SetUp();
    std::filesystem::create_directories(dir_ + "/ini");
    std::filesystem::remove(Ini());
  }
  std::string Ini() const { return dir_ + "/ini/VEK102.INI"; }
  std::string IniText() const {
    std::ifstream in(Ini(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Opens the coordinate plot from sheet 2's button.
  HWND Open() { return OpenOn(2, kExPrnButtonCoordPlot); }
};

TEST_F(ManualPlotDialog, AFirstOpeningShowsTheDefaultsAndTheEndWritesTheSevenKeys) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = Open();
  ASSERT_NE(dialog, 0u);
  EXPECT_EQ(Field(dialog, kPlotText), "");
  // Sizes and mark from the drawing's header.
  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(dir_ + "/exprn/PLAIN.DRW", &d, &error)) << error;
  int16_t head[3];
  // Reads three int16 values at header offset 624 and the text size at 648. The first selects the
  // mark radio (mark n checks kPlotMark1 + n − 1), and the sizes are in tenths: 25 is shown as
  // "2.5".
  std::memcpy(head, d.header.data() + 624, sizeof head);
  int16_t text_size;
  std::memcpy(&text_size, d.header.data() + 648, sizeof text_size);
  ASSERT_TRUE(head[0] >= 1 && head[0] <= 15 && head[1] > 0 && text_size > 0);
  EXPECT_EQ(IsDlgButtonChecked(dialog, kPlotMark1 + head[0] - 1), BST_CHECKED);
  char shown[16];
  std::snprintf(shown, sizeof shown, "%.1f", head[1] * 0.1);
  EXPECT_EQ(Field(dialog, kPlotMarkSize), shown);
  std::snprintf(shown, sizeof shown, "%.1f", text_size * 0.1);
  EXPECT_EQ(Field(dialog, kPlotTextSize), shown);
  EXPECT_EQ(IsDlgButtonChecked(dialog, kPlotPosition1), BST_CHECKED);
  // kPlotPosition1 + 4 is position 5, which the file must then hold as 164_mark_pos=5.
  Click(dialog, kPlotPosition1 + 4);
  Type(dialog, kPlotText, "P-1");
  // Cancel both closes the dialog and writes the settings checked below.
  Click(dialog, IDCANCEL);
  EXPECT_FALSE(IsWindow(dialog));
  const std::string ini = IniText();
  size_t at = 0;
  // Sizes and mark come from the drawing, so only the key names are matched, in written order.
  for (const char* key : {"164_m_stocker=1", "164_h_stocker=0", "164_s_size=", "164_m_size=", "164_mark=",
                          "164_mark_pos=5", "164_str=P-1"}) {
    const size_t found = ini.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << " in\n" << ini;
    at = found;
  }
}

// Each picture lies at its pixel position and holds dark mark pixels.
TEST_F(ManualPlotDialog, TheSixteenPicturesShowTheMarksInPlace) {
  FakeDevMain devmain(exprntest::kMid, Device());
  HWND dialog = Open();
  ASSERT_NE(dialog, 0u);
  const bool high_res = Disp_IsHighRes() != 0;
  const int size = ManualPlotPictures_Size(high_res);
  struct Found {
    std::vector<RECT> rects;
    HWND dialog;
  } found{{}, dialog};
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<Found*>(lp);
        // Pictures are the dialog's own children with control ID 0. Nested windows and numbered
        // controls are skipped.
        if (GetDlgCtrlID(child) != 0 || GetParent(child) != f->dialog) return TRUE;
        RECT r;
        GetWindowRect(child, &r);
        // Converts screen coordinates to the dialog's client coordinates, the frame
        // ManualPlotPictures_Position uses.
        MapWindowPoints(0, f->dialog, reinterpret_cast<POINT*>(&r), 2);
        f->rects.push_back(r);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  ASSERT_EQ(found.rects.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    const POINT want = ManualPlotPictures_Position(i, high_res);
    EXPECT_EQ(found.rects[i].left, want.x) << i;
    EXPECT_EQ(found.rects[i].top, want.y) << i;
    EXPECT_EQ(found.rects[i].right - found.rects[i].left, size) << i;
  }
  // Every mark's picture has dark pixels inside and white corners.
  for (int mark = 1; mark <= 15; ++mark) {
    HBITMAP bitmap = ManualPlotPictures_Draw(mark, size);
    ASSERT_NE(bitmap, HBITMAP(0));
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    int dark = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) dark += GetPixel(dc, x, y) == RGB(0, 0, 0);
    EXPECT_GT(dark, 0) << mark;
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)) << mark;
    // The original bitmap is selected back before the DC and the drawn bitmap are deleted, since
    // GDI refuses to delete a bitmap still selected into a DC.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  Click(dialog, IDCANCEL);
}

}  // namespace
