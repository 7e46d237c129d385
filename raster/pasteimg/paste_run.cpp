/*
 * Runs one paste from a parameter file and turns the outcome into an exit status. PasteImg_Main
 * handles help and stray options, reads and checks the parameters, and may have
 * PasteImg_PrepareImage make an adjusted temporary copy of the image. It then pastes at 1:1 or
 * scaled, unless the machine's stop flag is set. On every path that reaches the end, it deletes
 * any copy, shows the box for the final code, closes the stop state and reduces the code to one
 * byte.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "raster/pasteimg/paste_image.h"
#include "spooler/state/vek_state.h"
#include "spooler/wndhelp/warning.h"

namespace {

const KernelProgram kProgram = {
    "pasteimg",
    "usage: pasteimg PARAMETER-FILE\n"
    "Pastes one image into the raster stage's target bitmap as the parameter file says.\n"
    "Exit status: 0 done, nothing to paste or stopped; 1 no parameter file; 2 the parameter\n"
    "file cannot be read; 101-108 the paste failed (the box says how); 253-255 plain mode\n"
    "failed (the copy, the converter DIB2CMYK, the output resolution).\n"};

constexpr const char* kBanner = "　◆◆◆　ＰＡＳＴＥＩＭＧ　◆◆◆\n";
constexpr const char* kNoImage = "ファイルが見つからないか、サポートされていない形式のビットマップです\n";

}  // namespace

// Success shows nothing. Each known failure shows the banner, its own line and, for the two header
// failures, a second line. Any other code shows its number instead.
void PasteImg_ShowError(int code) {
  const char* line = nullptr;
  const char* second = "";
  switch (code) {
    case kPasteImgDone: return;
    case kPasteImgNoArgument: line = "パラメータの指定がありません\n"; break;
    case kPasteImgBadParams: line = "パラメータファイルが読み取れません\n"; break;
    case kPasteImgSourceHeader: line = "貼り込み元ＢＭＰヘッダの解析失敗\n"; second = kNoImage; break;
    case kPasteImgFileToFile: line = "ファイルからファイルへの貼り付けに失敗しました\n"; break;
    case kPasteImgTargetHeader: line = "貼り込み先ＢＭＰヘッダの解析失敗\n"; second = kNoImage; break;
    case kPasteImgZeroScale: line = "倍率が０です\n"; break;
    case kPasteImgTileTooSmall: line = "指定されたＧＤＩ空間の大きさが小さすぎます\n"; break;
    case kPasteImgScale: line = "イメージの拡大縮小に失敗しました\n"; break;
    case kPasteImgLoad: line = "イメージの読み込みに失敗しました\n"; break;
    case kPasteImgPaste: line = "イメージの貼りつけに失敗しました\n"; break;
    default:
      // Codes with no line of their own reach here, such as the plain-mode failures the usage text
      // lists as 253 to 255, so the box at least names the number.
      VekMsg_Warning("%s%s%ld です。%s", kBanner, "エラーが発生しました。\nエラーコードは ", static_cast<long>(code),
                     "処理は中断されます。\n");
      return;
  }
  VekMsg_Warning("%s%s%s処理は中断されます。\n", kBanner, line, second);
}

int PasteImg_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Help is recognised only as the single argument; anything else that looks like an option is
  // refused below.
  if (argc == 2 && Kernel_IsHelpArgument(argv[1])) return Kernel_ShowUsage(kProgram);
  if (const char* option = Kernel_FirstOption(argc, argv)) {
    Kernel_BadArgument(kProgram, option);
    // A stray option leaves with the same code as a missing parameter file, so it never counts as
    // success.
    return kPasteImgNoArgument;
  }
  // Opened before any paste and closed at the end, because the stop flag is read just before
  // pasting.
  VekState_StopGetInit();
  // Without exactly one argument this code survives to the box and the exit status (1 in the usage
  // text).
  int rc = kPasteImgNoArgument;
  std::string copy;
  RastPrmPasteImg p;
  if (argc == 2) {
    std::string why;
    rc = PasteImg_ReadParam(argv[1], &p, &why);
    if (rc != kPasteImgDone) {
      std::fprintf(stderr, "pasteimg: %s\n", why.c_str());
    } else {
      rc = PasteImg_Check(p);
      // Three codes from the check mean there is nothing to paste, and they end as success with no
      // box.
      if (PasteImg_NothingToPaste(rc)) {
        rc = kPasteImgDone;
      } else if (rc == 0) {
        // From here p may name a temporary copy of the image, with its clip shifted, and copy
        // holds that path for deletion.
        PasteImg_PrepareImage(&p, &copy);
        // Any scale off 1 by 0.00001 or more takes the scaled path, and so does material.lead 1
        // even at 1:1; for example, 1.000005 still pastes 1:1.
        const bool scaled = std::fabs(p.scaleX - 1) >= 0.00001 || std::fabs(p.scaleY - 1) >= 0.00001 || p.material.lead == 1;
        // The stop is tested after preparation, so a stopped run still deletes its copy and exits
        // 0 with the target untouched.
        if (VekState_StopGet(p.machineId)) rc = kPasteImgDone;
        else rc = scaled ? PasteImg_PasteScaled(p) : PasteImg_Paste1to1(p);
      }
    }
  }
  if (!copy.empty()) DeleteFile(copy.c_str());
  PasteImg_ShowError(rc);
  VekState_StopGetTerm();
  // A status carries one byte: a negative code ends with its low byte, and a
  // failure whose low byte is 0 must not read as success.
  if (rc != 0 && (rc & 0xFF) == 0) return 255;
  // For example, a code of -2 leaves with 254.
  return rc & 0xFF;
}
