// A new drawing as the manager client leaves it right after creating one:
// header items, coordinate system 1, the header-block template and the
// current coordinate system. The template writes the whole block but never
// the level word, which stays 255 so that the file passes the validity test.
#include <cstring>

#include "maker/drawdb/drawing.h"

namespace {

void W(DrawDbDrawing* d, int offset, int16_t v) { DrawDb_SetHeaderI16(d, offset, v); }
void B(DrawDbDrawing* d, int offset, uint8_t v) { d->header[offset] = v; }
void L(DrawDbDrawing* d, int offset, double v) { DrawDb_SetHeaderF64(d, offset, v); }
void C(DrawDbDrawing* d, int offset, const char* text) { std::memcpy(d->header.data() + offset, text, std::strlen(text)); }

}  // namespace

void DrawDb_InitNewDefaults(DrawDbDrawing* d) {
  DrawDb_InitEmpty(d);
  DrawDb_SetHeadItem(d, 'A', "ＫＯＲベース    ", 0);
  DrawDb_SetHeadItem(d, 'B', "                ", 0);
  DrawDb_SetHeadItem(d, 'C', "                ");
  DrawDb_SetHeadLine(d, 0, "手入力データ    ");
  const double coord[9] = {0, 0, 1000, 1000, 0, 1, 1, 0, 0};
  DrawDb_PutCoord(d, 1, "        ", 0, 0, coord);

  W(d, 8, 1);
  W(d, 512, 1);
  W(d, 514, 1);
  W(d, 544, 1);
  const int16_t w576[] = {20, 10, 70, 15, 20, 70, 15, 20};
  for (int i = 0; i < 8; ++i) W(d, 576 + 2 * i, w576[i]);
  W(d, 608, 1);
  W(d, 610, 1);
  W(d, 612, 1);
  W(d, 624, 3);
  W(d, 626, 15);
  W(d, 640, 2);
  W(d, 648, 12);
  W(d, 704, 40);
  W(d, 720, 1);
  W(d, 722, 40);
  W(d, 770, 3);
  W(d, 772, 1);
  W(d, 774, 30);
  W(d, 776, 30);
  B(d, 779, 1);
  B(d, 784, 1);
  B(d, 788, 1);
  B(d, 791, 3);
  B(d, 794, 1);
  W(d, 805, 18);
  B(d, 807, 1);
  C(d, 818, "                    ");
  C(d, 840, "                    ");
  W(d, 862, 9);
  C(d, 865, "      ");
  C(d, 872, "      ");
  const int16_t w878[] = {4, 10, 10, 5, 60, 80, 1, 5};
  for (int i = 0; i < 8; ++i) W(d, 878 + 2 * i, w878[i]);
  L(d, 896, 0.261799);
  B(d, 928, 1);
  B(d, 929, 2);
  C(d, 930, "×");
  for (int i = 0; i < 16; ++i) W(d, 1024 + 2 * i, -1);
  for (int i = 0; i < 9; ++i) W(d, 1088 + 2 * i, -1);
  B(d, 1153, 1);
  B(d, 1156, 1);
  B(d, 1184, 1);
  B(d, 1185, 1);
  // The current coordinate system is 512's value, copied to 514.
  W(d, 514, DrawDb_HeaderI16(*d, 512));
}
