// The seven demonstration machines, one per road a sheet can take out of
// the suite: the Windows printer (DRVVKPRN), the pen plotter of the device
// main program, the roll plotter of the plot driver (DRVGPOUT), the
// double-sided page printer (LIPSOUT3), the RIP raster device, the document
// print front end and the PDF maker.
//
// The model code is the machine's series everywhere it is written (common
// +0, DMY_PEN.BIN, DEVINFO.INI SERIES), so a reader that takes the model
// code for the machine id stands out at once.
#include "data/machine_table.h"

namespace {

std::vector<int> Range(int first, int last) {
  std::vector<int> values;
  for (int n = first; n <= last; ++n) values.push_back(n);
  return values;
}

const std::vector<int> kOfficeSheets = {1, 2, 4, 9, 10, 12};

// Dot holder (dots 1..15) and ISO holder (1..18), colours 1..15: the page
// printers' pens.
std::vector<DataGenHolder> PagePrinterHolders(int dot_kind, const std::vector<int>& colours) {
  return {{dot_kind, Range(1, 15), colours}, {20, Range(1, 18), colours}};
}

}  // namespace

const std::vector<DataGenMachine>& DataGen_MachineTable() {
  static const std::vector<DataGenMachine> machines = {
      // mid, model, name, short name, class, connection, sheet kinds,
      // printing device kind, output kind, frames; paper and pitch; pens;
      // holders; feed kinds; materials; DEVINFO.INI.
      {101, 8026, "Windowsプリンタ出力", "WINﾌﾟﾘﾝﾀ", 2, 10, kOfficeSheets, 1, 4, "FC101.TUF", "FR101.TUF",
       420.0, 297.0, 0.0423,
       10, 0, 0, 0,
       PagePrinterHolders(16, Range(1, 15)), {1}, {},
       1, 0, 1, 0, nullptr, 0, 0, "VEK PDF"},
      {102, 61, "ペンプロッタ A0", "ﾍﾟﾝﾌﾟﾛｯﾀ", 1, 1, {1}, 1, 2, "FC102.TUF", "FR102.TUF",
       1189.0, 841.0, 0.025,
       8, 1, 1, 8,
       {{1, Range(1, 12), Range(1, 8)},
        {3, Range(1, 12), Range(1, 8)},
        {9, Range(2, 5), {1}},
        {10, {}, {}},   // needle: marks points, the default dot stocker
        {13, {}, {}}},  // digitiser: reads coordinates
       {1}, {},
       0, 1, 1, 0, nullptr, 0, 0, nullptr},
      {103, 11, "ロールプロッタ 長尺", "ﾛｰﾙﾌﾟﾛｯﾀ", 2, 2, {1}, 1, 6, "FC103.TUF", "FR103.TUF",
       1189.0, 914.0, 0.025,
       8, 0, 0, 0,
       {{1, Range(1, 12), Range(1, 8)}, {3, Range(1, 12), Range(1, 8)}}, {1, 2}, {},
       0, 1, 1, 0, nullptr, 0, 0, nullptr},
      {8030, 8021, "両面ページプリンタ", "両面ﾌﾟﾘﾝﾀ", 2, 10, kOfficeSheets, 1, 5, "FC8030.TUF", "FR8030.TUF",
       420.0, 297.0, 0.0423,
       10, 0, 0, 0,
       PagePrinterHolders(16, {1}), {1}, {},
       0, 0, 0, 0, nullptr, 0, 0, nullptr},
      {8651, 8551, "RIPラスタ出力装置", "RIPﾗｽﾀ", 2, 10, {1, 10, 12}, 1, 1, "FC8651.TUF", "FR8651.TUF",
       1189.0, 841.0, 0.0423,
       10, 0, 0, 0,
       PagePrinterHolders(19, Range(1, 15)), {1}, Range(1, 10),
       0, 2, 1, 1, "2,3,4", 0, 3, nullptr},
      {12001, 8026, "文書印刷フロントエンド", "文書印刷", 2, 0, kOfficeSheets, 1, 4, "FC12001.TUF", "FR12001.TUF",
       420.0, 297.0, 0.0423,
       10, 0, 0, 0,
       PagePrinterHolders(16, Range(1, 15)), {1}, {},
       1, 0, 1, 0, nullptr, 0, 0, nullptr},
      {12003, 8026, "PDFメーカー", "PDFﾒｰｶｰ", 2, 0, kOfficeSheets, 1, 4, "FC12003.TUF", "FR12003.TUF",
       1189.0, 841.0, 0.0423,
       10, 0, 0, 0,
       PagePrinterHolders(16, Range(1, 15)), {1}, {},
       1, 0, 1, 0, nullptr, 0, 0, "VEK PDF MAKER"},
  };
  return machines;
}
