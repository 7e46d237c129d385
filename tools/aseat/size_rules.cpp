/*
 * Checks a candidate part size and the grid it would give against the division limits, returning a
 * result code and pointing *message at the box text the dialog shows. VekADiv_CheckSize vets a
 * typed, chosen or clicked size and may cut it to the largest part. VekADiv_ApplyLimits vets the
 * column and row counts of the grid being applied.
 */
#include "tools/aseat/size_rules.h"

#include "tools/autodiv/part_grid.h"

namespace {

constexpr char kTooSmall[] = "分割下限値を下回っています";
constexpr char kTooMany[] = "このサイズで分割すると、２５分割以上になります\n全体で２５分割までしかできません";
constexpr char kCut[] = "用紙の有効描画領域を越えています";
constexpr char kPerDirection[] =
    "このサイズで分割すると１０分割以上になります。\n縦方向及び横方向に、１０枚までしか分割できません。\n"
    "（全体では２５分割までできます）";
constexpr char kTotal[] = "分割最大数25枚を越えています\nVEK用紙 または 分割ｻｲｽﾞを変更してください";

// Stores the text only when the caller passed somewhere to put it and hands back the code, so each
// check ends in one return.
int Say(const char** message, const char* text, int result) {
  if (message) *message = text;
  return result;
}

}  // namespace

int VekADiv_CheckSize(double width, double height, double max_x, double max_y, double* x, double* y,
                      const char** message) {
  // Written as "not above" so that a size that is no number is refused too.
  if (!(*x > kADivMinSize) || !(*y > kADivMinSize)) return Say(message, kTooSmall, kADivSizeTooSmall);
  // Counts are 64-bit so that a tiny size cannot wrap. On 1000 x 700, x = 0.015257 gives 65,544
  // columns, and with 3 rows the total of 196,632 is refused.
  int64_t nx = 0, ny = 0;
  VekADiv_CountParts(width, height, *x, *y, &nx, &ny);
  const int64_t total = VekADiv_TotalParts(nx, ny);
  if (total <= 0 || total > kADivMaxParts) return Say(message, kTooMany, kADivSizeTooMany);
  // Within both maxima, x and y are left as they were and the message is null.
  if (*x <= max_x && *y <= max_y) return Say(message, nullptr, kADivSizeOk);
  // Each side is cut on its own: 2000 x 900 against 1189 x 841 becomes 1189 x 841, while 2000 x
  // 300 keeps y at 300.
  if (*x > max_x) *x = max_x;
  if (*y > max_y) *y = max_y;
  return Say(message, kCut, kADivSizeCut);
}

int VekADiv_ApplyLimits(int64_t nx, int64_t ny, const char** message) {
  // The per-direction test comes first, so 11 x 1 gets the per-direction result although its total
  // of 11 is within the limit.
  if (nx > kADivMaxPerDirection || ny > kADivMaxPerDirection) return Say(message, kPerDirection, kADivApplyPerDirection);
  const int64_t total = VekADiv_TotalParts(nx, ny);
  // A zero count makes the total 0 and is refused here. So is 6 x 5 = 30, which passes the
  // per-direction test.
  if (total <= 0 || total > kADivMaxParts) return Say(message, kTotal, kADivApplyTotal);
  return Say(message, nullptr, kADivApplyOk);
}
