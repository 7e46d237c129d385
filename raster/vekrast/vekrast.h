// vekrast: the device side of raster machines run by hand, and the tools
// that read back what the raster road wrote.
#pragma once

#include <string>
#include <vector>

// rtl2png: decodes the RTL files onto one white page and writes it as PNG.
// 0 written; 1 a file that cannot be read or decoded, or the PNG not written
// (said in words with the path as given).
int VekRast_Rtl2Png(const std::string& png, const std::vector<std::string>& rtl_files);

int VekRast_Main(int argc, char** argv);
