/*
 * Tests PrnCaps_Query against its page-capabilities source: with no source set every name is
 * unknown, a fake source answers by name without case and by orientation, and scoped overrides
 * replace the source and give back the one before them when they end. FakeWithA4 builds the fake
 * most tests use: two A4 printers at 600 dpi, "Wide" whose third argument makes it default to the
 * turned layout, and "Empty" with no paper.
 */
#include "platform/print/page_caps.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/print/testing/fake_page_caps.h"

namespace {

std::shared_ptr<PrnFakeCapsSource> FakeWithA4() {
  auto fake = std::make_shared<PrnFakeCapsSource>();
  fake->AddPrinter("Office A4", PrnFakeCapsSource::A4At600Dpi());
  fake->AddPrinter("Wide", PrnFakeCapsSource::A4At600Dpi(), 2);
  fake->AddPrinterWithoutPaper("Empty");
  return fake;
}

// A failed query writes nothing to caps (dpi_x stays 77); empty and null names are unknown, and a
// null caps is a bad argument.
TEST(PrnCaps, DefaultSourceKnowsNoPrinter) {
  PrnPageCaps caps;
  caps.dpi_x = 77;
  EXPECT_EQ(PrnCaps_Query("Office A4", 1, &caps), kPrnCapsUnknownPrinter);
  EXPECT_EQ(caps.dpi_x, 77);
  EXPECT_EQ(PrnCaps_Query("", 1, &caps), kPrnCapsUnknownPrinter);
  EXPECT_EQ(PrnCaps_Query(nullptr, 1, &caps), kPrnCapsUnknownPrinter);
  EXPECT_EQ(PrnCaps_Query("x", 1, nullptr), kPrnCapsBadArgument);
}

TEST(PrnCaps, FakeAnswersByOrientation) {
  PrnCapsScopedOverride scope(FakeWithA4());
  PrnPageCaps caps;
  ASSERT_EQ(PrnCaps_Query("office a4", 1, &caps), 0);  // names compare without case
  // At 600 dpi A4 is 4960 by 7016 dots; printable size is physical less both offsets: 4960 - 2*100
  // = 4760 and 7016 - 2*120 = 6776.
  EXPECT_EQ(caps.physical_width, 4960);
  EXPECT_EQ(caps.physical_height, 7016);
  EXPECT_EQ(caps.physical_offset_x, 100);
  EXPECT_EQ(caps.physical_offset_y, 120);
  EXPECT_EQ(caps.printable_width, 4760);
  EXPECT_EQ(caps.printable_height, 6776);
  EXPECT_EQ(caps.dpi_x, 600);

  // Orientation 2 swaps width with height and the x offset with the y offset.
  ASSERT_EQ(PrnCaps_Query("Office A4", 2, &caps), 0);
  EXPECT_EQ(caps.physical_width, 7016);
  EXPECT_EQ(caps.physical_offset_x, 120);
  EXPECT_EQ(caps.printable_height, 4760);

  // Any other orientation asks for the printer's own default.
  ASSERT_EQ(PrnCaps_Query("Office A4", 0, &caps), 0);
  EXPECT_EQ(caps.physical_width, 4960);
  ASSERT_EQ(PrnCaps_Query("Wide", 7, &caps), 0);
  EXPECT_EQ(caps.physical_width, 7016);
}

TEST(PrnCaps, UnknownAndPaperlessPrintersLeaveCapsAlone) {
  PrnCapsScopedOverride scope(FakeWithA4());
  PrnPageCaps caps;
  caps.dpi_y = 5;
  EXPECT_EQ(PrnCaps_Query("Nobody", 1, &caps), kPrnCapsUnknownPrinter);
  // A printer without paper gives its own code, and caps again stays as it was (dpi_y 5).
  EXPECT_EQ(PrnCaps_Query("Empty", 1, &caps), kPrnCapsNoDefaultPaper);
  EXPECT_EQ(caps.dpi_y, 5);
}

// An override hides the installed source and an inner one hides the outer; each restores the one
// before it on scope end, and PrnCaps_SetSource(nullptr) goes back to knowing no printer.
TEST(PrnCaps, OverridesNestAndRestore) {
  auto installed = std::make_shared<PrnFakeCapsSource>();
  installed->AddPrinter("Installed", PrnFakeCapsSource::A4At600Dpi());
  PrnCaps_SetSource(installed);
  PrnPageCaps caps;
  EXPECT_EQ(PrnCaps_Query("Installed", 1, &caps), 0);
  {
    PrnCapsScopedOverride outer(FakeWithA4());
    EXPECT_EQ(PrnCaps_Query("Installed", 1, &caps), kPrnCapsUnknownPrinter);
    {
      auto inner_fake = std::make_shared<PrnFakeCapsSource>();
      inner_fake->AddPrinter("Inner", PrnFakeCapsSource::A4At600Dpi());
      PrnCapsScopedOverride inner(inner_fake);
      EXPECT_EQ(PrnCaps_Query("Inner", 1, &caps), 0);
      EXPECT_EQ(PrnCaps_Query("Office A4", 1, &caps), kPrnCapsUnknownPrinter);
    }
    EXPECT_EQ(PrnCaps_Query("Office A4", 1, &caps), 0);
  }
  EXPECT_EQ(PrnCaps_Query("Installed", 1, &caps), 0);
  PrnCaps_SetSource(nullptr);
  EXPECT_EQ(PrnCaps_Query("Installed", 1, &caps), kPrnCapsUnknownPrinter);
}

}  // namespace
