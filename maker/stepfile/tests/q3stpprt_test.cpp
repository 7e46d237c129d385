/*
 * Tests the library's exported C interface as a caller reaches it through the module loader: load
 * a file to a handle, ask its paper size, draw it onto a page DC, free it, and read the paper size
 * straight from a path. SetUp registers the built-in module, resolves the five exports by name and
 * writes a scratch 420 × 297 sheet. The tests check the return codes: 0 on success, -1 for a bad
 * handle, DC or output pointer, -2 for a scale of 0. They also check that a refusal writes nothing
 * to the outputs or the page.
 */
#include <gtest/gtest.h>

#include <string>

#include "maker/stepfile/q3stpprt.h"
#include "maker/stepfile/sfc_writer.h"
#include "maker/stepfile/tests/stepfile_test_util.h"
#include "platform/kernel/modules.h"

namespace {

using LoadFn = STPHANDLE (*)(const char*);
using PaperFn = int (*)(STPHANDLE, double*, double*);
using DrawFn = int (*)(STPHANDLE, HDC, int, double, double, double, double, double, COLORREF, COLORREF);
using FreeFn = int (*)(STPHANDLE);
using FastFn = int (*)(const char*, double*, double*);

class Q3StpPrtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration must come before LoadLibraryA; the last test shows that the name is not found
    // while the module is removed.
    ASSERT_NE(VekStp_Register(), 0u);
    module_ = LoadLibraryA("Q3STPPRT");  // the name without ".DLL" is the same library
    ASSERT_NE(module_, 0u);
    load_ = reinterpret_cast<LoadFn>(GetProcAddress(module_, "stp_Load"));
    paper_ = reinterpret_cast<PaperFn>(GetProcAddress(module_, "stp_GetPaperSize"));
    draw_ = reinterpret_cast<DrawFn>(GetProcAddress(module_, "stp_Draw"));
    free_ = reinterpret_cast<FreeFn>(GetProcAddress(module_, "stp_Free"));
    fast_ = reinterpret_cast<FastFn>(GetProcAddress(module_, "stp_GetPaperSizeFast"));
    // A single unresolved export stops the fixture here, before any test calls through a null
    // pointer.
    ASSERT_TRUE(load_ && paper_ && draw_ && free_ && fast_);
    SfcWriter w;
    // Kind 3 turned by orientation 1 gives 420 × 297, and the line runs corner to corner from (0,
    // 0) to (420, 297).
    w.Layer("A").Sheet(3, 1).Line(1, 1, 9, 0, 0, 420, 297);
    file_ = scratch_.Path("plan.sfc");
    ASSERT_TRUE(w.Save(file_.c_str()));
  }
  // Balances the LoadLibraryA of SetUp.
  void TearDown() override { FreeLibrary(module_); }

  StepScratch scratch_;
  std::string file_;
  HMODULE module_ = 0;
  LoadFn load_ = nullptr;
  PaperFn paper_ = nullptr;
  DrawFn draw_ = nullptr;
  FreeFn free_ = nullptr;
  FastFn fast_ = nullptr;
};

// The placement as the printer output stage calls it: the scale fitting the
// target, the corner divided by it, white as the key.
TEST_F(Q3StpPrtTest, LoadSizeDrawFreeThroughTheExports) {
  const STPHANDLE h = load_(file_.c_str());
  ASSERT_NE(h, 0u) << VekStp_LastError();
  double w = 0, hgt = 0;
  ASSERT_EQ(paper_(h, &w, &hgt), 0);
  EXPECT_EQ(w, 420);
  EXPECT_EQ(hgt, 297);
  StepPage page(210, 150);
  // min(210 / 420, 150 / 297) = min(0.5, 0.505), so the width limits the scale.
  const double scale = std::min(210 / w, 150 / hgt);  // 0.5
  // The corner is passed in sheet units, so page y 148.5, the bottom of the 297 × 0.5 sheet, is
  // sent as 297; the key and the background are both white.
  EXPECT_EQ(draw_(h, page.dc(), 0, 0 / scale, 148.5 / scale, 1.0, 1.0, scale, RGB(255, 255, 255),
                  RGB(255, 255, 255)),
            0);
  // The diagonal's middle (210, 148.5) mm lands at page (105, 74.25), inside this box.
  EXPECT_GT(page.CountNot(RGB(255, 255, 255), 103, 72, 108, 77), 0);  // the sheet's diagonal
  // With y up, the line rises from the bottom left to the top right, so the lower right quarter
  // stays white.
  EXPECT_EQ(page.CountNot(RGB(255, 255, 255), 110, 80, 210, 150), 0);  // up to the right, not down
  EXPECT_GT(page.CountNot(RGB(255, 255, 255), 110, 0, 210, 70), 0);
  EXPECT_EQ(free_(h), 0);
  // A handle is valid once only; a second free is refused.
  EXPECT_EQ(free_(h), -1);
  EXPECT_EQ(paper_(h, &w, &hgt), -1);
  EXPECT_EQ(draw_(h, page.dc(), 0, 0, 0, 1, 1, 1, 0, 0), -1);

  double fw = 0, fh = 0;
  // Needs no handle, so it still works after the handle above is gone.
  ASSERT_EQ(fast_(file_.c_str(), &fw, &fh), 0);
  EXPECT_EQ(fw, 420);
  EXPECT_EQ(fh, 297);
}

TEST_F(Q3StpPrtTest, RefusalsLeaveOutputsAndSayWhy) {
  // Sentinels: every refusal below must leave 7 and 8 in place.
  double w = 7, h = 8;
  const std::string missing = scratch_.Path("none.sfc");
  // The error text names the missing file.
  EXPECT_EQ(load_(missing.c_str()), 0u);
  EXPECT_NE(VekStp_LastError().find("none.sfc"), std::string::npos) << VekStp_LastError();
  EXPECT_EQ(load_(nullptr), 0u);
  EXPECT_EQ(load_(""), 0u);
  EXPECT_EQ(fast_(missing.c_str(), &w, &h), -1);
  // A null output pointer is refused even for a readable file.
  EXPECT_EQ(fast_(file_.c_str(), nullptr, &h), -1);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 8);

  const std::string image = scratch_.Path("image.sfc");  // a raster image under a STEP name
  StepPage small(4, 4);
  ASSERT_TRUE(small.Save(image));
  EXPECT_EQ(load_(image.c_str()), 0u);
  // A file that is not STEP is refused, and the message names the expected format.
  EXPECT_NE(VekStp_LastError().find("ISO 10303-21"), std::string::npos) << VekStp_LastError();

  const STPHANDLE loaded = load_(file_.c_str());
  ASSERT_NE(loaded, 0u);
  // A valid handle does not excuse a null output pointer.
  EXPECT_EQ(paper_(loaded, nullptr, &h), -1);
  StepPage page(20, 20);
  EXPECT_EQ(draw_(loaded, 0, 0, 0, 0, 1, 1, 1, 0, 0), -1);  // no DC
  // A scale of 0 returns -2, a code apart from the -1 for a bad handle or DC, and the page stays
  // untouched.
  EXPECT_EQ(draw_(loaded, page.dc(), 0, 0, 0, 1, 1, 0, 0, 0), -2);  // scale 0
  EXPECT_EQ(page.CountNot(RGB(255, 255, 255)), 0);
  EXPECT_EQ(free_(loaded), 0);
  EXPECT_EQ(free_(0), -1);
  // Neither 0 nor an arbitrary value that load never returned is accepted as a handle.
  EXPECT_EQ(free_(0xDEADBEEF), -1);
}

TEST_F(Q3StpPrtTest, AMissingLibraryIsFoundAgainOnceRegistered) {
  // Taking the built-in module away makes every lookup by name fail until it is registered again.
  ASSERT_TRUE(Kernel_RemoveBuiltinModule(kStpModuleName));
  EXPECT_EQ(LoadLibraryA("Q3STPPRT.DLL"), 0u);
  ASSERT_NE(VekStp_Register(), 0u);
  // Lowercase with ".dll" finds the same module, so name matching ignores case.
  const HMODULE again = LoadLibraryA("q3stpprt.dll");
  ASSERT_NE(again, 0u);
  EXPECT_NE(GetProcAddress(again, "stp_GetPaperSizeFast"), nullptr);
  // Only this extra reference is released here; TearDown releases the fixture's own.
  FreeLibrary(again);
}

}  // namespace
