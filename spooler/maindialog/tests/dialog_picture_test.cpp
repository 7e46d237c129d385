// The main dialog as the operator sees it: the state line's colour in a
// picture of the window, by its pixels.
#include <png.h>

#include "platform/user/paint.h"
#include "spooler/maindialog/main_colours.h"
#include "spooler/maindialog/tests/dialog_fixture.h"

using spooltest::SpoolDialog;

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

bool LoadPicture(const std::string& path, Picture* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return read;
}

class DialogPicture : public SpoolDialog {
 protected:
  // The share of the state line's pixels in the colour given, in a picture
  // of the whole dialog.
  double StateLineShare(COLORREF colour) {
    const std::string path = root_.dir() + "/dialog.png";
    EXPECT_TRUE(Ui_Snapshot(dialog_, path));
    Picture picture;
    EXPECT_TRUE(LoadPicture(path, &picture));
    RECT window{}, line{};
    GetWindowRect(dialog_, &window);
    GetWindowRect(GetDlgItem(dialog_, kSpoolStateText), &line);
    EXPECT_EQ(picture.width, window.right - window.left);
    size_t matching = 0, all = 0;
    for (int y = line.top - window.top; y < line.bottom - window.top; ++y)
      for (int x = line.left - window.left; x < line.right - window.left; ++x) {
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
        const unsigned char* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
        ++all;
        if (p[0] == GetRValue(colour) && p[1] == GetGValue(colour) && p[2] == GetBValue(colour)) ++matching;
      }
    return all ? static_cast<double>(matching) / static_cast<double>(all) : 0.0;
  }
};

TEST_F(DialogPicture, AHeadAwaitingAnInstructionShowsYellow) {
  const COLORREF yellow = RGB(255, 255, 0);
  // Nothing listed: no yellow.
  EXPECT_LT(StateLineShare(yellow), 0.1);
  SetMode(2);
  PostJob("YELLOW");
  Ui_Pump();
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  WaitIdle();
  ASSERT_EQ(VekSpool_StatusColour(), kSpoolColourYellow);
  // The line's ground is yellow; its text covers the rest.
  EXPECT_GT(StateLineShare(yellow), 0.5);
  SendMessageA(dialog_, WM_COMMAND, kSpoolEnd, 0);
}

}  // namespace
