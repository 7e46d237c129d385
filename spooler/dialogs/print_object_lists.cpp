/*
 * Static tables of texts and data, handed out as PrnObjList views that point into them, so a
 * returned list stays valid for the program's life. ListOf takes each array's count from its type.
 * Paper and scale lists are picked by model number, and a model outside the listed ones gets an
 * empty list with count 0.
 */
#include "spooler/dialogs/print_object_lists.h"

#include <iterator>

namespace {

// PrnObj_ObjectName indexes this array directly, so ids 1 to 4 must stay at positions 0 to 3 and
// id 9 at position 4.
constexpr PrnObjListItem kObjects[] = {{"ＣＡＤ図面", 1},
                                       {"ＣＡＤ + カラー画像", 2},
                                       {"ＤＸＦ / ＤＷＧ / ＴＵＦ", 3},
                                       {"画像", 4},
                                       {"SXF V2.0(*.sfc;*.p21)", 9}};
constexpr PrnObjListItem kFeeds[] = {{"ロール紙", 2}, {"カット紙", 3}};

// The cut and roll lists carry the same data entry for entry; only the texts differ, so one data
// value names the matching size under either feed.
constexpr PrnObjListItem kRasterCut[] = {
    {"Ａ０", 0x20000}, {"Ａ１", 0x20001}, {"Ａ２", 0x20002}, {"Ａ３", 0x20003}, {"Ａ４", 0x20004},
    {"Ｂ１", 0x30001}, {"Ｂ２", 0x30002}, {"Ｂ３", 0x30003}, {"Ｂ４", 0x30004}, {"Ｂ５", 0x30005}};
constexpr PrnObjListItem kRasterRoll[] = {
    {"Ａ０幅", 0x20000}, {"Ａ１幅", 0x20001}, {"Ａ２幅", 0x20002}, {"Ａ３幅", 0x20003}, {"Ａ４幅", 0x20004},
    {"Ｂ１幅", 0x30001}, {"Ｂ２幅", 0x30002}, {"Ｂ３幅", 0x30003}, {"Ｂ４幅", 0x30004}, {"Ｂ５幅", 0x30005}};
constexpr PrnObjListItem kSmallPrinter[] = {
    {"Ａ３", 0x20003}, {"Ａ４", 0x20004}, {"Ａ５", 0x20005}, {"Ｂ４", 0x30004}, {"Ｂ５", 0x30005}};
constexpr PrnObjListItem kModel8026[] = {
    {"Ａ０", 0x20000}, {"Ａ１", 0x20001}, {"Ａ２", 0x20002}, {"Ａ３", 0x20003}, {"Ａ４", 0x20004},
    {"Ａ５", 0x20005}, {"Ｂ０", 0x30000}, {"Ｂ１", 0x30001}, {"Ｂ２", 0x30002}, {"Ｂ３", 0x30003},
    {"Ｂ４", 0x30004}, {"Ｂ５", 0x30005}, {"ﾌﾟﾘﾝﾀﾌﾟﾛﾊﾟﾃｨに従う", 0x10000}};

// Data is 10000 + scale, so " 25%" below is 10025. 0x1270D is 65536 + 9997, the fit entry plus the
// frame flag, matching kPrnObjScaleFitFrame.
constexpr PrnObjListItem kScalesPrinter[] = {{"等倍", 9999},
                                             {"用紙ｻｲｽﾞに縮小", 9998},
                                             {"用紙ｻｲｽﾞに合わせる", 9997},
                                             {"図面枠を用紙に合わせる", 0x1270D},
                                             {"「用紙設定」に従う", 10000}};
constexpr PrnObjListItem kScalesRaster[] = {{"等倍", 9999},     {"用紙ｻｲｽﾞに縮小", 9998}, {"用紙ｻｲｽﾞに合わせる", 9997},
                                            {" 25%", 10025},    {" 50%", 10050},          {" 75%", 10075},
                                            {"200%", 10200},    {"400%", 10400},          {"「用紙設定」に従う", 10000}};

template <size_t N>
PrnObjList ListOf(const PrnObjListItem (&items)[N], int smallest = 262) {
  return PrnObjList{items, static_cast<int>(N), smallest};
}

bool IsRasterModel(int model) { return model == 8501 || model == 8503 || model == 8551 || model == 8552; }
bool SmallPrinterModel(int model) { return model == 8021 || model == 8025 || model == 11001; }

}  // namespace

PrnObjList PrnObj_ObjectList() { return ListOf(kObjects); }

// Object 3 gives kObjects[2].text. Ids 0 and 8, and any other id without a case, fall to the
// default.
const char* PrnObj_ObjectName(int object_id) {
  switch (object_id) {
    case 1: case 2: case 3: case 4:
      return kObjects[object_id - 1].text;
    case 5: return "計算書";
    case 6: return "Word / Excel / ﾏﾙﾁﾍﾟｰｼﾞTiff";
    case 7: return "テキスト / 旧計算書 / 土木設計計算書";
    case 9: return kObjects[4].text;
    default: return "その他";
  }
}

PrnObjList PrnObj_FeedList() { return ListOf(kFeeds); }

PrnObjList PrnObj_PaperList(int model, int feed) {
  // Feed 3 picks the cut list; any other feed, not only 2, gets the roll list.
  if (IsRasterModel(model)) return feed == 3 ? ListOf(kRasterCut, 0x205) : ListOf(kRasterRoll, 0x205);
  if (SmallPrinterModel(model)) return ListOf(kSmallPrinter, 0x105);
  if (model == 8026) return ListOf(kModel8026, 0x105);
  return PrnObjList{};
}

PrnObjList PrnObj_ScaleList(int model) {
  if (IsRasterModel(model)) return ListOf(kScalesRaster);
  // Model 8026 has its own paper list but shares the printer scales with the small printer models.
  if (SmallPrinterModel(model) || model == 8026) return ListOf(kScalesPrinter);
  return PrnObjList{};
}
