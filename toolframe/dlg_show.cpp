/*
 * Formats numbers and print-sheet details into dialog items and reads numbers back. Each numeric
 * display goes through ShowFormatted, which skips item id 0, so callers pass 0 for values they do
 * not show. DlgShow_SheetInfo reads a raw sheet record at the fixed byte offsets declared in the
 * header. Each field is copied out with memcpy, or read up to a bounded length, so unaligned
 * numbers and unterminated names are read without going past their field.
 */
#include "toolframe/dlg_show.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "platform/user/dialog.h"
#include "platform/user/window.h"
#include "toolframe/bounded_format.h"
#include "toolframe/placement/paper_sizes.h"
#include "toolframe/printsheet/print_condition.h"

namespace {

constexpr size_t kLineSize = 256;

void ShowFormatted(HWND dialog, int item, const char* format, double value) {
  if (item == 0) return;
  char text[64];
  // The buffer size is passed along, so the formatted text is bounded to the 64-byte buffer
  // whatever the value's magnitude.
  Str_FormatBounded(text, sizeof text, format, value);
  SetDlgItemTextA(dialog, item, text);
}

const unsigned char* Bytes(const void* record) { return static_cast<const unsigned char*>(record); }

// A text field of fixed size, up to its zero or its end.
std::string FieldText(const void* record, int offset, size_t size) {
  // Str_BoundedLength stops at the first zero or at `size`, so a name that fills its whole field
  // (all 35 bytes of the sheet name, say) is still read without running into the next field.
  const char* field = reinterpret_cast<const char*>(Bytes(record) + offset);
  return std::string(field, Str_BoundedLength(field, size));
}

template <class T>
T FieldValue(const void* record, int offset) {
  T value;
  // Read with memcpy rather than through a cast, because offsets such as 118 or 390 give no
  // alignment for a double or a float.
  std::memcpy(&value, Bytes(record) + offset, sizeof value);
  return value;
}

}  // namespace

double Dlg_GetItemDouble(HWND dialog, int item) {
  // 81 bytes leave room for 80 characters and the terminator. The array starts zeroed, so text[0]
  // is 0 even when nothing is written.
  char text[81] = {};
  if (GetDlgItemTextA(dialog, item, text, sizeof text) == 0 || text[0] == 0) return 0.0;
  const double value = std::strtod(text, nullptr);
  // "nan", "inf" or "1e999" would reach placements and scales as numbers
  // that poison every sum: they go as any text that is no number goes.
  return std::isfinite(value) ? value : 0.0;
}

int Dlg_GetFocusId() {
  HWND focus = GetFocus();
  // With no focus window GetDlgCtrlID is not called, and the result is 0.
  return focus ? GetDlgCtrlID(focus) : 0;
}

void DlgShow_Double3(HWND dialog, int item, double value) { ShowFormatted(dialog, item, "%4.3f", value); }

void DlgShow_XY3(HWND dialog, int id_x, double x, int id_y, double y) {
  ShowFormatted(dialog, id_x, "%4.3f", x);
  ShowFormatted(dialog, id_y, "%4.3f", y);
}

void DlgShow_XY4(HWND dialog, int id_x, double x, int id_y, double y) {
  ShowFormatted(dialog, id_x, "%7.4f", x);
  ShowFormatted(dialog, id_y, "%7.4f", y);
}

void DlgShow_FitValues(HWND dialog, double x, double y, double angle, double scale_x,
                       double scale_y, int id_x, int id_y, int id_angle, int id_scale_x,
                       int id_scale_y) {
  ShowFormatted(dialog, id_x, "%4.3f", x);
  ShowFormatted(dialog, id_y, "%4.3f", y);
  // The angle is held in radians and shown in degrees: 0.5235988 becomes 30.00000.
  ShowFormatted(dialog, id_angle, "%4.5f", angle * 180.0 / std::numbers::pi);
  ShowFormatted(dialog, id_scale_x, "%2.6f", scale_x);
  ShowFormatted(dialog, id_scale_y, "%2.6f", scale_y);
}

void DlgShow_FitResult(HWND dialog, int id_x, int id_y, int id_angle, int id_scale_x,
                       int id_scale_y, int id_label, const VekPrintCondition* sheet) {
  if (!sheet) return;
  DlgShow_FitValues(dialog, sheet->x_offset, sheet->y_offset, sheet->angle, sheet->x_scale,
                    sheet->y_scale, id_x, id_y, id_angle, id_scale_x, id_scale_y);
  if (id_label != 0)
    SetDlgItemTextA(dialog, id_label, sheet->placement_kind == 6 ? "＜斜交＞" : "＜直交＞");
}

void DlgShow_SheetInfo(HWND dialog, const void* sheet_record, int item1, int item2, int item3,
                       int item4) {
  if (!sheet_record) return;
  char line[kLineSize];
  if (item1 != 0) {
    std::string name = FieldText(sheet_record, kSheetRecDeviceShortName, 11);
    // Height is printed before width, giving "height x width". The float fields are widened to
    // double for the %f conversions.
    Str_FormatBounded(line, sizeof line, "%-12s %-4.1fx%-4.1f", name.c_str(),
                      static_cast<double>(FieldValue<float>(sheet_record, kSheetRecDevicePaperHeight)),
                      static_cast<double>(FieldValue<float>(sheet_record, kSheetRecDevicePaperWidth)));
    SetDlgItemTextA(dialog, item1, line);
  }
  if (item2 != 0) {
    std::string name = FieldText(sheet_record, kSheetRecSheetName, 35);
    const double height = FieldValue<double>(sheet_record, kSheetRecFrameHeight);
    const double width = FieldValue<double>(sheet_record, kSheetRecFrameWidth);
    char relation[kVekPrnPaperRelationSize] = {};
    char size_name[kVekPrnPaperNameSize] = {};
    // The relation and the size name come back in zeroed buffers. They are then read with
    // FieldText, so output that is left unterminated still gives a bounded string.
    VekPrn_PaperSizeName(height, width, relation, size_name);
    std::string paper = FieldText(relation, 0, sizeof relation) + FieldText(size_name, 0, sizeof size_name);
    Str_FormatBounded(line, sizeof line, "%-12s %-4.1fx%-4.1f %s", name.c_str(), height, width,
                      paper.c_str());
    SetDlgItemTextA(dialog, item2, line);
  }
  if (item3 != 0) {
    std::string name = FieldText(sheet_record, kSheetRecDeviceName, 33);
    SetDlgItemTextA(dialog, item3, name.c_str());
  }
  if (item4 != 0) {
    // The print sheet is copied out: the record gives no alignment.
    VekPrintCondition sheet;
    std::memcpy(&sheet, Bytes(sheet_record) + kSheetRecPrintSheet, sizeof sheet);
    char feed[kVekPrnFeedNameSize] = {};
    // The feed name, the paper size and the paper name all come from the copied print sheet, not
    // from the device paper fields used for the first line.
    VekPrn_FeedName(sheet.paper.feed_kind, feed);
    double height = 0.0, width = 0.0;
    VekPrn_PaperSize(&sheet.paper, &height, &width);
    char relation[kVekPrnPaperRelationSize] = {};
    char size_name[kVekPrnPaperNameSize] = {};
    VekPrn_SheetPaperName(&sheet, relation, size_name);
    std::string feed_text = FieldText(feed, 0, sizeof feed);
    std::string paper = FieldText(relation, 0, sizeof relation) + FieldText(size_name, 0, sizeof size_name);
    Str_FormatBounded(line, sizeof line, "%-12s %-4.1fx%-4.1f %s", feed_text.c_str(), height, width,
                      paper.c_str());
    SetDlgItemTextA(dialog, item4, line);
  }
}
