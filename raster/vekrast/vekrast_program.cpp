#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "raster/vekrast/rtl_decode.h"
#include "raster/vekrast/vekrast.h"

namespace {

const KernelProgram kProgram = {
    "vekrast",
    "usage: vekrast rtl2png OUT.png RTL...\n"
    "  rtl2png  decodes the HP-RTL files of the raster road onto one white page (each raster at\n"
    "           its place on the paper, y counted upward from the lower-left corner) as PNG.\n"
    "Exit status: 0 done; 1 a file could not be read, decoded or written; 2 a wrong command or\n"
    "argument.\n"};

bool ReadAll(const std::string& native, std::string* bytes) {
  std::ifstream in(native, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int VekRast_Rtl2Png(const std::string& png, const std::vector<std::string>& rtl_files) {
  const auto out = Kernel_OutputPath(kProgram.name, png.c_str());
  if (!out) return kExitFailed;
  std::vector<RtlRaster> all;
  for (const std::string& file : rtl_files) {
    const auto native = Kernel_MapPath(file.c_str(), PathMust::Exist);
    std::string bytes, why;
    if (!native || !ReadAll(*native, &bytes))
      return Kernel_PrintError(kProgram.name, "cannot read " + Kernel_Cp932ToUtf8(file).value_or(file) + ": no such file");
    std::vector<RtlRaster> rasters;
    if (!Rtl_Decode(bytes, &rasters, &why))
      return Kernel_PrintError(kProgram.name, Kernel_Cp932ToUtf8(file).value_or(file) + " is not RTL the raster road writes: " + why);
    for (auto& r : rasters) all.push_back(std::move(r));
  }
  RtlPage page;
  std::string why;
  if (!Rtl_Compose(all, &page, &why)) return Kernel_PrintError(kProgram.name, why);
  gdi::Surface s;
  s.width = static_cast<int>(page.width), s.height = static_cast<int>(page.height), s.bpp = 24;
  s.stride = (static_cast<size_t>(page.width) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> bits(s.stride * static_cast<size_t>(page.height));
  for (long y = 0; y < page.height; ++y) {
    const uint8_t* src = page.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(page.width) * 3;
    uint8_t* dst = bits.data() + static_cast<size_t>(y) * s.stride;
    for (long x = 0; x < page.width; ++x, src += 3, dst += 3) dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
  }
  s.bits = bits.data();
  s.topDown = true;
  if (!gdi::WritePng(s, *out)) return Kernel_PrintWriteError(kProgram.name, png.c_str(), errno);
  return 0;
}

int VekRast_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (argc < 2) return Kernel_UsageError(kProgram, "a command is needed");
  const std::string command = argv[1];
  if (command != "rtl2png") return Kernel_BadArgument(kProgram, argv[1]);
  if (const char* option = Kernel_FirstOption(argc - 1, argv + 1)) return Kernel_BadArgument(kProgram, option);
  if (argc < 4) return Kernel_UsageError(kProgram, "rtl2png needs the PNG to write and at least one RTL file");
  return VekRast_Rtl2Png(argv[2], std::vector<std::string>(argv + 3, argv + argc));
}
