// The RIP machine's page, port and paper-material check, on the
// demonstration root (machine 8651: LAN port 2 at 127.0.0.2, materials 1 to
// 10).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/plot/drv_rip_page.h"
#include "driver/plot/tests/drv_root_fixture.h"
#include "platform/user/msgbox.h"
#include "toolframe/printsheet/print_sheet_file.h"

namespace {

std::vector<std::string> g_boxes;

int RecordBox(HWND, const char* text, const char* caption, UINT type) {
  g_boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
  return IDOK;
}

class DrvRipPage : public DrvJobTest {
 protected:
  void SetUp() override {
    DrvJobTest::SetUp();
    g_boxes.clear();
    Ui_SetMsgBoxResponder(RecordBox);
  }
  void TearDown() override {
    Ui_SetMsgBoxResponder(nullptr);
    DrvJobTest::TearDown();
  }
  VekDrvSheetEntry Entry(const std::string& drawing, const std::string& sheet) const {
    VekDrvSheetEntry entry;
    std::snprintf(entry.drawing, sizeof entry.drawing, "C:\\data\\%s", drawing.c_str());
    std::snprintf(entry.sheet, sizeof entry.sheet, "C:\\data\\%s.PS", sheet.c_str());
    return entry;
  }
};

// KINDS.DRW's frame is 420 x 297 mm. Fitted to 8651's 1189 x 841 paper less
// 15 mm margins it is 811 / 297 times as large: 1146.87 x 811.
TEST_F(DrvRipPage, PageIsTheLargestPlacedFramePlusTwenty) {
  Sheet("FIT", 8651, "KINDS.DRW");
  VekPrintCondition actual{};
  ASSERT_EQ(VekPrn_QueryPrintingSheet(Data("FIT.PS").c_str(), &actual), 1);
  actual.scale_selection = 100;  // 100 percent: the frame as drawn
  ASSERT_EQ(VekPrn_MakePrintSheet(Data("ONE.PS").c_str(), &actual), 1);

  const std::vector<VekDrvSheetEntry> entries = {Entry("KINDS.DRW", "ONE"), Entry("KINDS.DRW", "FIT"),
                                                 Entry("KINDS.DRW", "MISSING"), Entry("NONE.DRW", "FIT")};
  struct Case {
    size_t first, count;
    double extra;
    int result;
    long x, y;
  } cases[] = {
      {0, 1, 0, 1, 440, 317},
      {0, 2, 0, 1, 1167, 831},    // the larger frame, not the first
      {0, 4, 0, 1, 1167, 831},    // a missing sheet and drawing passed over
      {0, 1, 12.5, 1, 453, 317},  // 440 + 12.5 + 1, truncated
      {0, 1, -0.000001, 1, 440, 317},
      {2, 2, 0, 0, -1, -1},  // nothing readable: the caller keeps its page
  };
  for (const Case& c : cases) {
    long x = -1, y = -1;
    EXPECT_EQ(VekDrv_RipPageSize(&entries[c.first], c.count, c.extra, &x, &y), c.result) << c.first << "+" << c.count;
    EXPECT_EQ(x, c.x) << c.first << "+" << c.count << " extra " << c.extra;
    EXPECT_EQ(y, c.y) << c.first << "+" << c.count << " extra " << c.extra;
  }
}

TEST_F(DrvRipPage, PortOfTheMachine) {
  struct Case {
    long mid;
    size_t size;
    const char* port;
  } cases[] = {
      {8651, 256, "127.0.0.2"},
      {8651, 9, ""},   // does not fit: none rather than a cut address
      {103, 256, ""},  // no RIP machine
      {8653, 256, ""},  // no definition, no port
      {8655, 256, ""},  // no printer
  };
  for (const Case& c : cases) {
    char port[256];
    std::memset(port, 'x', sizeof port);
    VekDrv_RipPort(c.mid, port, c.size);
    EXPECT_STREQ(port, c.port) << c.mid << " size " << c.size;
  }
}

TEST_F(DrvRipPage, MaterialTheMachineDoesNotTakeBecomesCoatedPaper) {
  const std::string box_start = "ＲＩＰ印刷エンジン|ＲＩＰエンジン出力で使用できない用紙材質[";
  const std::string box_end = "]が選択されています。出力モードを強制的に[コート紙]に変更し、印刷を続行します。|" +
                              std::to_string(MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
  struct Case {
    long paper_code;
    const char* code;  // after the check
    const char* name;  // in the box; null: no box
  } cases[] = {
      {1, "8651-1-3", nullptr},
      {10, "8651-10-3", nullptr},
      {0, "8651-9-3", "その他"},
      {11, "8651-9-3", "トレーシングペーパー"},
      {-1, "8651-9-3", "設定不可"},  // never read as material 1
      {55, "8651-9-3", ""},          // beyond the set: an unnamed material
  };
  for (const Case& c : cases) {
    g_boxes.clear();
    char code[80];
    std::snprintf(code, sizeof code, "8651-%ld-3", c.paper_code);
    EXPECT_EQ(VekDrv_RipMaterialCheck(8651, c.paper_code, 3, code, sizeof code), c.name ? 1 : 0) << c.paper_code;
    EXPECT_STREQ(code, c.code) << c.paper_code;
    if (c.name) {
      ASSERT_EQ(g_boxes.size(), 1u) << c.paper_code;
      EXPECT_EQ(g_boxes[0], box_start + c.name + box_end);
    } else {
      EXPECT_TRUE(g_boxes.empty()) << c.paper_code;
    }
  }
  // A machine without a definition has nothing to check against.
  char code[80] = "4242-0-2";
  EXPECT_EQ(VekDrv_RipMaterialCheck(4242, 0, 2, code, sizeof code), 0);
  EXPECT_STREQ(code, "4242-0-2");
}

}  // namespace
