// callvek as a program in a fresh suite root and run directory, its print
// dialog answered through VEK_DIALOG.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "docprint/callvek/callvek_registry.h"
#include "docprint/common/proc_terminate.h"
#include "driver/printout/prn_util.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/imagefile/sample_files.h"
#include "maker/settings/root.h"
#include "platform/kernel/config.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/kernel/tests/wait_until.h"
#include "platform/kernel/threads.h"
#include "toolframe/dbcal.h"
#include "toolframe/dbserve_end.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/tests/scratch_root.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

// A page rendered by pdftoppm: its RGB bytes, empty when it cannot be read.
std::vector<uint8_t> PagePixels(const std::string& png_path, int* width) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, png_path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  *width = int(image.width);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
  png_image_free(&image);
  return rgb;
}

class CallVekIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.dir() + "/root";
    std::string message;
    ASSERT_EQ(VekRoot_Init(root_.c_str(), &message), 0) << message;
    setenv("VEK_ROOT", root_.c_str(), 1);
    setenv("VEK_MSGBOX", "ok", 1);
    dialog_ = scratch_.dir() + "/dialog.txt";
    setenv("VEK_DIALOG", dialog_.c_str(), 1);
    Kernel_ConfigReload();
    Answer("1539: click 1\n");
  }
  void TearDown() override {
    unsetenv("VEK_MSGBOX");
    unsetenv("VEK_DIALOG");
  }
  void Answer(const std::string& script) { std::ofstream(dialog_, std::ios::binary) << script; }
  // Runs callvek with the arguments; its exit code, or -1000 when it did
  // not end within a minute.
  int Run(const std::vector<std::string>& args) {
    const std::string program = Kernel_ProgramFolder() + "/callvek";
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    HANDLE p = Kernel_StartNativeProgram(program, argv, scratch_.dir() + "/out.txt");
    if (!p) return -1001;
    const bool ended = WaitForSingleObject(p, 60000) == WAIT_OBJECT_0;
    DWORD code = 0;
    GetExitCodeProcess(p, &code);
    CloseHandle(p);
    return ended ? static_cast<int>(code) : -1000;
  }
  int Files(const std::string& folder) {
    int n = 0;
    if (fs::exists(root_ + "/" + folder))
      for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_ + "/" + folder)) ++n;
    return n;
  }
  std::string Letter() {
    const std::string path = scratch_.dir() + "/letter.txt";
    std::ofstream(path, std::ios::binary) << "line one\r\n\fpage two\r\n";
    return path;
  }
  // What the last run wrote on its standard output and error.
  std::string Output() {
    std::ifstream in(scratch_.dir() + "/out.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The one PDF in print/pdf rendered by pdftoppm at `dpi`: its RGB bytes
  // and width; empty when it cannot be rendered.
  std::vector<uint8_t> PrintedPage(int dpi, int* width) {
    const std::string pdf = fs::directory_iterator(root_ + "/print/pdf")->path().string();
    const std::string picture = scratch_.dir() + "/page";
    const std::vector<std::string> argv = {"pdftoppm", "-r", std::to_string(dpi), "-singlefile", "-png", pdf, picture};
    HANDLE p = Kernel_StartNativeProgram("/usr/bin/pdftoppm", argv, scratch_.dir() + "/pdftoppm.txt");
    if (!p) return {};
    const bool ended = WaitForSingleObject(p, 60000) == WAIT_OBJECT_0;
    CloseHandle(p);
    return ended ? PagePixels(picture + ".png", width) : std::vector<uint8_t>{};
  }
  std::string Registry() {
    std::ifstream in(root_ + "/registry.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  tftest::ScratchRoot scratch_{"vek-callvek-run"};
  std::string root_, dialog_;
};

TEST_F(CallVekIntegration, ArgumentsDecideWhetherAnythingRuns) {
  EXPECT_EQ(Run({}), 10);
  EXPECT_EQ(Run({"a", "b", "c", "d"}), 0);
  EXPECT_EQ(Run({"--frobnicate"}), 2);
  EXPECT_EQ(Files("print/pdf"), 0);
}

// A document that cannot be read is named with the reason, in a box (in the
// box's Japanese) and on standard error, before any printer is chosen, and
// the run fails.
TEST_F(CallVekIntegration, ADocumentThatCannotBeReadIsNamedWithTheReason) {
  const struct {
    std::string path;
    const char* reason;
    const char8_t* words;  // in the box
  } cases[] = {
      {scratch_.dir() + "/missing.pdf", "does not exist", u8"ファイルがありません"},
      {scratch_.dir(), "it is a folder", u8"フォルダです"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Standard error as well: Run keeps standard output only.
    const progrun::Outcome run = progrun::Run("callvek", {c.path}, scratch_.dir(), environ);
    EXPECT_EQ(run.code, 1);
    const std::string& out = run.err;
    EXPECT_NE(out.find("callvek: cannot open " + c.path + ": "), std::string::npos) << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    const size_t box = out.find(reinterpret_cast<const char*>(u8"MessageBox caption=\"印刷\""));
    ASSERT_NE(box, std::string::npos) << out;
    const std::string line = out.substr(box, out.find('\n', box) - box);
    EXPECT_NE(line.find(c.path + "\\n" + reinterpret_cast<const char*>(c.words)), std::string::npos) << line;
    EXPECT_EQ(line.find(c.reason), std::string::npos) << line;
    EXPECT_EQ(Files("print/pdf"), 0);
  }
}

TEST_F(CallVekIntegration, ALetterPrintsOnceAndLeavesNothingBehind) {
  ASSERT_EQ(Run({Letter()}), 0);
  EXPECT_EQ(Files("print/pdf"), 1);
  EXPECT_FALSE(fs::exists(root_ + "/tmp/0/CALLVEK"));
  const std::string registry = Registry();
  EXPECT_NE(registry.find("\"PrinterName\"=\"VEK PDF\""), std::string::npos) << registry;
  EXPECT_NE(registry.find("\"PosID\"=\"2\""), std::string::npos) << registry;
  // What callvek's OK stored, read back here through the registry calls as
  // the next run reads it: the printer, a whole DEVMODE of that printer and
  // the choice.
  const CallVekRemembered remembered = CallVek_ReadRemembered();
  EXPECT_EQ(remembered.printer, "VEK PDF");
  EXPECT_EQ(remembered.pos_id, 2);
  ASSERT_GE(remembered.devmode.size(), size_t{kDevModePublicSize});
  EXPECT_EQ(Prn_DevModeName(*reinterpret_cast<const DEVMODEA*>(remembered.devmode.data())), "VEK PDF");
}

// A document whose folder and name end in the byte 0x5C (表 95 5C, ソ 83 5C):
// its title is its whole name, and so is the PDF's.
TEST_F(CallVekIntegration, ADocumentNamedWithATrailByteBackslashKeepsItsTitle) {
  const std::string folder = scratch_.dir() + "/" + reinterpret_cast<const char*>(u8"ソ");
  fs::create_directories(folder);
  std::string error;
  ASSERT_TRUE(DrawDb_WriteSamples(*Kernel_NativeToWindows(folder), &error)) << error;
  const std::string drawing = folder + "/" + reinterpret_cast<const char*>(u8"表.DRW");
  fs::rename(folder + "/KINDS.DRW", drawing);
  // Its starters hand the front end the CP932 text of the path.
  ASSERT_EQ(Run({*Kernel_NativeToWindows(drawing)}), 0);
  ASSERT_EQ(Files("print/pdf"), 1) << Output();
  // The page's title names the document: "VEK- [表]", never "VEK- [.DRW]".
  const std::string pdf = fs::directory_iterator(root_ + "/print/pdf")->path().filename().string();
  EXPECT_NE(pdf.find(reinterpret_cast<const char*>(u8"[表]")), std::string::npos) << pdf;
}

// A PNG of 120 x 90 pixels at 3780 pixels a metre, written here with libpng
// in one of its kinds: four quadrants of the colours `quads` (0xRRGGBB, top
// left, top right, bottom left, bottom right). Palette and grey kinds take
// the quadrants as palette indices and grey levels; `transparent` names the
// quadrant whose colour tRNS makes transparent (-1 none). False when it
// cannot be written.
struct PngKind {
  const char* name;
  int colour_type;  // PNG_COLOR_TYPE_RGB, _PALETTE or _GRAY
  int depth;        // 8 or 16
  bool interlaced;
  int transparent;
};
bool WritePng(const std::string& path, const PngKind& kind, const uint32_t quads[4]) {
  constexpr int kW = 120, kH = 90;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Declared before the jump point: nothing here is left half-made by it.
  std::vector<std::vector<uint8_t>> rows(kH);
  std::vector<png_bytep> pointers(kH);
  png_color palette[4];
  bool ok = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, kW, kH, kind.depth, kind.colour_type,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);
    const int channels = kind.colour_type == PNG_COLOR_TYPE_RGB ? 3 : 1, bytes = kind.depth / 8;
    if (kind.colour_type == PNG_COLOR_TYPE_PALETTE) {
      for (int i = 0; i < 4; ++i)
        palette[i] = png_color{uint8_t(quads[i] >> 16), uint8_t(quads[i] >> 8), uint8_t(quads[i])};
      png_set_PLTE(png, info, palette, 4);
    }
    if (kind.transparent >= 0) {
      const uint32_t c = quads[kind.transparent];
      png_color_16 key{};
      key.red = png_uint_16((c >> 16 & 0xFF) * (bytes == 2 ? 257 : 1));
      key.green = png_uint_16((c >> 8 & 0xFF) * (bytes == 2 ? 257 : 1));
      key.blue = png_uint_16((c & 0xFF) * (bytes == 2 ? 257 : 1));
      key.gray = key.blue;
      png_byte alphas[4] = {255, 255, 255, 255};
      alphas[kind.transparent] = 0;
      if (kind.colour_type == PNG_COLOR_TYPE_PALETTE) png_set_tRNS(png, info, alphas, 4, nullptr);
      else png_set_tRNS(png, info, nullptr, 0, &key);
    }
    for (int y = 0; y < kH; ++y) {
      rows[y].resize(size_t(kW) * channels * bytes);
      for (int x = 0; x < kW; ++x) {
        const int q = (y < kH / 2 ? 0 : 2) + (x < kW / 2 ? 0 : 1);
        const uint32_t c = quads[q];
        const uint8_t values[3] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
        for (int ch = 0; ch < channels; ++ch) {
          // A palette pixel is its quadrant's index; a grey one its level
          // (the quadrant colour's blue byte).
          const uint8_t v = kind.colour_type == PNG_COLOR_TYPE_PALETTE ? uint8_t(q)
                            : channels == 1                           ? values[2]
                                                                      : values[ch];
          for (int b = 0; b < bytes; ++b) rows[y][(size_t(x) * channels + ch) * bytes + b] = v;
        }
      }
      pointers[y] = rows[y].data();
    }
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 && ok;
}

// A PNG of every kind prints its own picture: the page, rendered to pixels,
// shows the four quadrants in the colours written into the file (a
// transparent one white), whatever the palette, depth, interlacing or tRNS.
TEST_F(CallVekIntegration, APngOfEveryKindPrintsItsKnownPixels) {
  const uint32_t colours[4] = {0xFF0000, 0x00A000, 0x0000FF, 0x000000};
  const uint32_t greys[4] = {0x000000, 0x404040, 0x808080, 0xC0C0C0};
  const PngKind kinds[] = {
      {"RGB, 8 bits", PNG_COLOR_TYPE_RGB, 8, false, -1},
      {"RGB, 16 bits", PNG_COLOR_TYPE_RGB, 16, false, -1},
      {"RGB, interlaced", PNG_COLOR_TYPE_RGB, 8, true, -1},
      {"RGB, tRNS key", PNG_COLOR_TYPE_RGB, 8, false, 3},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, -1},
      {"palette, tRNS alpha, interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, 3},
      {"grey, 8 bits", PNG_COLOR_TYPE_GRAY, 8, false, -1},
      {"grey, 16 bits, tRNS key", PNG_COLOR_TYPE_GRAY, 16, false, 0},
  };
  for (const PngKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const uint32_t* quads = kind.colour_type == PNG_COLOR_TYPE_GRAY ? greys : colours;
    const std::string png = scratch_.dir() + "/picture.png";
    ASSERT_TRUE(WritePng(png, kind, quads));
    fs::remove_all(root_ + "/print/pdf");
    fs::create_directories(root_ + "/print/pdf");
    ASSERT_EQ(Run({png}), 0) << Output();
    ASSERT_EQ(Files("print/pdf"), 1) << Output();
    int width = 0;
    const std::vector<uint8_t> page = PrintedPage(50, &width);
    ASSERT_FALSE(page.empty());
    const int height = int(page.size() / 3 / size_t(width));
    auto at = [&](int x, int y) { return &page[(size_t(y) * width + x) * 3]; };
    // The picture is what is not white on the page; a transparent quadrant
    // is white, but the other three still reach every side.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* px = at(x, y);
        if (px[0] > 230 && px[1] > 230 && px[2] > 230) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    ASSERT_GT(x1 - x0, 40) << "the picture is 62 pixels wide at 50 dpi";
    ASSERT_GT(y1 - y0, 30);
    for (int q = 0; q < 4; ++q) {
      const int x = x0 + (x1 - x0) * (q % 2 ? 3 : 1) / 4, y = y0 + (y1 - y0) * (q / 2 ? 3 : 1) / 4;
      const uint32_t want = q == kind.transparent ? 0xFFFFFF : quads[q];
      const uint8_t* px = at(x, y);
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(int(px[c]), int(want >> (16 - 8 * c) & 0xFF), 24) << "quadrant " << q << " channel " << c;
    }
  }
}

// The image sample drawing (vekimg sample) prints with its images: exit 0,
// no box, a page with ink. A drawing with no paper rectangle cannot be
// placed: the plot driver's box says so, nothing blames one of its images,
// and no page is put out.
TEST_F(CallVekIntegration, TheImageSampleDrawingPrintsAndOneWithoutPaperIsNamed) {
  const std::string folder = scratch_.dir() + "/samples";
  const progrun::Outcome made = progrun::Run("vekimg", {"sample", folder}, scratch_.dir(), environ);
  ASSERT_EQ(made.code, 0) << made.err;
  const std::string drawing = folder + "/PASTES.DRW";
  {
    const progrun::Outcome run = progrun::Run("callvek", {drawing}, scratch_.dir(), environ);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("MessageBox"), std::string::npos) << run.err;
    ASSERT_EQ(Files("print/pdf"), 1) << run.err;
  }
  int width = 0;
  const std::vector<uint8_t> page = PrintedPage(30, &width);
  ASSERT_FALSE(page.empty());
  size_t ink = 0;
  for (size_t i = 0; i + 2 < page.size(); i += 3) ink += page[i] < 200 || page[i + 1] < 200 || page[i + 2] < 200;
  EXPECT_GT(ink, page.size() / 3 / 20);

  // The same drawing with its paper rectangle zero.
  fs::remove_all(root_ + "/print/pdf");
  fs::create_directories(root_ + "/print/pdf");
  {
    DrawDbDrawing d;
    std::string error;
    ASSERT_TRUE(DrawDb_Load(drawing, &d, &error)) << error;
    const double none[4] = {};
    DrawDb_SetPaperRect(&d, none);
    ASSERT_TRUE(DrawDb_Save(drawing, d, &error)) << error;
  }
  const progrun::Outcome run = progrun::Run("callvek", {drawing}, scratch_.dir(), environ);
  const size_t box = run.err.find("MessageBox");
  ASSERT_NE(box, std::string::npos) << run.err;
  EXPECT_NE(run.err.find(reinterpret_cast<const char*>(u8"図面を用紙に配置できません (図面サイズがありません)"), box),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("bitmap cannot be drawn"), std::string::npos) << run.err;
  EXPECT_EQ(Files("print/pdf"), 0);
}

// A PNG whose picture data is broken past its header is taken for printing,
// and its engine fails on it: the failure is said and the run fails, never
// exit 0 as if printed. The page itself goes out without the picture the
// engine could not place.
TEST_F(CallVekIntegration, ADocumentWhoseEngineFailsIsNotReportedPrinted) {
  const std::string png = scratch_.dir() + "/bad_idat.png";
  ASSERT_EQ(ImgSample_Png(png.c_str(), 120, 90, 3780), 0);
  std::string bytes;
  {
    std::ifstream in(png, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t idat = bytes.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // The zlib stream's header stays; the compressed data after it does not.
  for (size_t i = idat + 6; i < idat + 40 && i < bytes.size(); ++i) bytes[i] = '\xFF';
  std::ofstream(png, std::ios::binary | std::ios::trunc) << bytes;
  const progrun::Outcome run = progrun::Run("callvek", {png}, scratch_.dir(), environ);
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.err.find("callvek: " + png + " was not printed: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the image cannot be placed on the page"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(root_ + "/tmp/0/CALLVEK"));
}

TEST_F(CallVekIntegration, CancelPrintsNothing) {
  Answer("1539: click 2\n");
  ASSERT_EQ(Run({Letter()}), 0);
  EXPECT_EQ(Files("print/pdf"), 0);
  EXPECT_FALSE(fs::exists(root_ + "/tmp/0/CALLVEK"));
}

TEST_F(CallVekIntegration, ASecondInstanceEndsAtOnce) {
  HANDLE marker = 0;
  void* view = VekShm_Open("CALLVEK", 100, &marker);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Run({Letter()}), 0);
  VekShm_Close(view, marker);
  EXPECT_EQ(Files("print/pdf"), 0);
  // Once the first has gone, the marker is free again.
  EXPECT_EQ(Run({Letter()}), 0);
  EXPECT_EQ(Files("print/pdf"), 1);
}

TEST_F(CallVekIntegration, PostScriptPrinterChosenInTheDialog) {
  Answer("1539: select 1136 VEK PDF MAKER; click 1\n");
  ASSERT_EQ(Run({Letter()}), 0);
  EXPECT_EQ(Files("print/pdf"), 0);
  EXPECT_EQ(Files("print/ps"), 1);
}

TEST_F(CallVekIntegration, TheOperatorsManagerKeepsServingAndTheJobsOwnEnds) {
  // A manager running before the front end serves the operator's other
  // programs: it outlives the front end and still answers on its pipe.
  const std::string own = Kernel_ProgramFolder() + "/dbserve";
  HANDLE served = Kernel_StartNativeProgram(own, {own});
  ASSERT_NE(served, 0u);
  ASSERT_TRUE(testwait::Until([] { return Nmp_WaitPipeTimeout(kDbManagerPipe, 50) != 0; }, 20000));
  ASSERT_EQ(Run({Letter()}), 0);
  EXPECT_EQ(WaitForSingleObject(served, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(Nmp_WaitPipeTimeout(kDbManagerPipe, 5000));
  EXPECT_EQ(Proc_ListByName("DBSERVE.EXE"), std::vector<DWORD>{GetProcessId(served)});
  TerminateProcess(served, 1);
  ASSERT_EQ(WaitForSingleObject(served, 10000), WAIT_OBJECT_0);
  CloseHandle(served);
  // A drawing's job starts a manager of its own, which ends with it.
  std::string error;
  ASSERT_TRUE(DrawDb_WriteSamples(*Kernel_NativeToWindows(scratch_.dir()), &error)) << error;
  ASSERT_EQ(Run({scratch_.dir() + "/KINDS.DRW"}), 0);
  EXPECT_TRUE(Proc_ListByName("DBSERVE.EXE").empty());
}

// A tool that works on a drawing in the manager while a document job runs
// (a division started meanwhile): the front end's end leaves the manager to
// it, and its work finishes and is saved; once the tool is done, nobody
// uses the manager and it ends when asked, as the front end asks it.
TEST_F(CallVekIntegration, AToolWorkingOnTheJobsManagerFinishesItsWork) {
  std::string error;
  ASSERT_TRUE(DrawDb_WriteSamples(*Kernel_NativeToWindows(scratch_.dir()), &error)) << error;
  // The print dialog's answer comes through a FIFO: callvek waits in its
  // dialog, after it noted which manager served at its start (none), until
  // the tool holds its drawing in the manager it started.
  fs::remove(dialog_);
  ASSERT_EQ(mkfifo(dialog_.c_str(), 0600), 0);
  const std::string program = Kernel_ProgramFolder() + "/callvek";
  HANDLE front = Kernel_StartNativeProgram(program, {program, scratch_.dir() + "/KINDS.DRW"}, scratch_.dir() + "/out.txt");
  ASSERT_NE(front, 0u);
  // The writing end opens once callvek opens the FIFO to read its dialog's
  // answer; a callvek that ends before that fails the test at once.
  int answer = -1;
  const bool settled = testwait::Until([&] {
    answer = open(dialog_.c_str(), O_WRONLY | O_NONBLOCK);
    return answer >= 0 || WaitForSingleObject(front, 0) == WAIT_OBJECT_0;
  }, 60000, 20);
  if (answer < 0) {
    TerminateProcess(front, 1);
    WaitForSingleObject(front, 10000);
    CloseHandle(front);
  }
  ASSERT_GE(answer, 0) << (settled ? "callvek ended before it read its dialog's answer: "
                                   : "callvek did not read its dialog's answer within a minute: ")
                       << Output();
  ASSERT_EQ(fcntl(answer, F_SETFL, fcntl(answer, F_GETFL) & ~O_NONBLOCK), 0);

  const std::string drawing = scratch_.dir() + "/TOOL.DRW", ready = scratch_.dir() + "/ready", go = scratch_.dir() + "/go";
  const std::string tool_program = Kernel_ProgramFolder() + "/callvektest-tool";
  HANDLE tool = Kernel_StartNativeProgram(tool_program, {tool_program, drawing, ready, go}, scratch_.dir() + "/tool.txt");
  ASSERT_NE(tool, 0u);
  ASSERT_TRUE(testwait::Until([&] { return fs::exists(ready) || WaitForSingleObject(tool, 0) == WAIT_OBJECT_0; }, 60000));
  ASSERT_TRUE(fs::exists(ready)) << "the tool ended before it held its drawing";
  const int32_t manager = DbServe_ServingPid();
  ASSERT_GT(manager, 0);

  // Later dialogs of the run read a plain file; the one being read gets
  // its answer and its end.
  const std::string later = scratch_.dir() + "/dialog-later.txt";
  std::ofstream(later, std::ios::binary) << "1539: click 1\n";
  fs::rename(later, dialog_);
  const std::string script = "1539: click 1\n";
  ASSERT_EQ(write(answer, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  close(answer);
  ASSERT_EQ(WaitForSingleObject(front, 60000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(front, &code);
  CloseHandle(front);
  EXPECT_EQ(code, 0u) << Output();
  EXPECT_EQ(Files("print/pdf"), 1) << Output();

  EXPECT_EQ(DbServe_ServingPid(), manager);
  std::ofstream(go).put('\n');
  ASSERT_EQ(WaitForSingleObject(tool, 60000), WAIT_OBJECT_0);
  GetExitCodeProcess(tool, &code);
  CloseHandle(tool);
  EXPECT_EQ(code, 0u) << "the tool failed at step " << code;
  DrawDbDrawing saved;
  ASSERT_TRUE(DrawDb_Load(drawing, &saved, &error)) << error;
  EXPECT_EQ(DrawDb_ElementCount(saved), 2);

  HANDLE served = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(manager));
  ASSERT_NE(served, 0u);
  EXPECT_EQ(DbServe_EndUnused(0, 10000), DbServeEnd::Ended);
  // The manager answers its end before its process is gone.
  EXPECT_EQ(WaitForSingleObject(served, 10000), WAIT_OBJECT_0);
  CloseHandle(served);
}

}  // namespace
