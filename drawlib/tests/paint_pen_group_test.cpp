/*
 * Checks that Paint_IgnorePenGroup reads IGNOREPAINTPENGROUP from [COMMON] in vek/VEKSUB.INI under
 * a TempRoot directory: 0 when the file or key is absent, 1 for any non-zero value.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "drawlib/paint.h"
#include "toolframe/tests/temp_root.h"

namespace {

TEST(PaintPenGroup, IgnorePenGroupSwitch) {
  TempRoot root;
  std::filesystem::create_directories(root.dir() + "/vek");
  auto write = [&](const std::string& text) { std::ofstream(root.dir() + "/vek/VEKSUB.INI", std::ios::binary) << text; };
  EXPECT_EQ(Paint_IgnorePenGroup(), 0);  // no VEKSUB.INI
  write("[COMMON]\r\nUSEZUMENPAINTPALETTE=1\r\n");
  EXPECT_EQ(Paint_IgnorePenGroup(), 0);  // the key's default
  write("[COMMON]\r\nIGNOREPAINTPENGROUP=2\r\n");
  EXPECT_EQ(Paint_IgnorePenGroup(), 1);  // any non-zero number
  // With the palette key absent from an existing file, the drawing-palette switch answers 1.
  EXPECT_EQ(Paint_UseDrawingPalette(), 1);
  write("[COMMON]\r\nIGNOREPAINTPENGROUP=0\r\n");
  EXPECT_EQ(Paint_IgnorePenGroup(), 0);
}

}  // namespace
