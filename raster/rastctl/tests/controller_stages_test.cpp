// A planned pass through the four stages, under recording stand-ins of the
// stage programs: what each is given, what a failing one gives, and the
// stop flag.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "maker/settings/settings.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/system.h"
#include "raster/plan/tests/plan_fixture.h"
#include "raster/rastctl/controller_run.h"
#include "spooler/penprops/colour_file.h"
#include "spooler/state/vek_state.h"
#include "toolframe/temp_names.h"

namespace {

using namespace rastplantest;
namespace fs = std::filesystem;

class ControllerStages : public PlanFiles {
 protected:
  ControllerStages() {
    fs::create_directories(Path("rec"));
    setenv("RASTCTL_RECORD_DIR", Path("rec").c_str(), 1);
    unsetenv("RASTCTL_FAIL");
    unsetenv("RASTCTL_STOP");
    with_.programs = {"rastctltest-pasteimg", "rastctltest-drawrast", "rastctltest-drw2dib", "rastctltest-fontdib",
                      "rastctltest-dib2rtl"};
    std::snprintf(job_.record.drawing_path, sizeof job_.record.drawing_path, "%s", Path("d.drw").c_str());
    Put<uint8_t>(&job_, 1522, 5);  // vectors and images
    job_.record.print.pen_use_bits[0] = 0xFF;
    // Two images side by side, so both are pasted, in one pass of 6 KB; a
    // line over them.
    TestDrawing d;
    d.Line(1);
    d.Paste(0, 0, Picture("a.bmp", 24, 32, 32, 15748));
    d.Paste(32, 0, Picture("b.bmp", 24, 32, 32, 15748));
    d.Save(Path("d.drw"));
    std::ofstream(Path("job.DAT"), std::ios::binary)
        .write(reinterpret_cast<const char*>(&job_.record), sizeof job_.record);
    EXPECT_EQ(VekState_StopGetInit(), 1);
    EXPECT_LT(VekState_ClaimSlot(8651), VEKSTATE_SLOTS);
    VekState_StopSet(8651, 0);
  }
  ~ControllerStages() override {
    VekState_StopSet(8651, 0);
    VekState_StopGetTerm();
    unsetenv("RASTCTL_RECORD_DIR");
    unsetenv("RASTCTL_FAIL");
    unsetenv("RASTCTL_STOP");
  }
  // Runs pass `pass` of thread 1 (empty: a file of two lines) and ends it
  // as the program does.
  int Run(const std::string& pass = "1", RasterJob* out = nullptr) {
    std::ofstream(Path("p.prm")) << Path("job.DAT") << "\n" << Path("s.PRN") << "\n"
                                 << (pass.empty() ? "" : pass + "\n1\n");
    RasterJob job;
    const int code = RastCtl_RunJob(&job, Path("p.prm").c_str(), nullptr, with_);
    target_existed_ = fs::exists(Native(job.targetPath));
    target_palette_.clear();
    if (target_existed_) ReadBmp(Native(job.targetPath), &target_palette_);
    rtl_ = Native(job.rtlPath);
    const int end = RastCtl_Finish(&job, code);
    if (out) *out = job;
    return end;
  }
  static std::string Native(const std::string& windows) {
    return Kernel_MapPath(windows, PathMust::MayCreate).value_or("");
  }
  // The stages run, in order ("drawrast", ...), and what each recorded.
  std::vector<std::string> Stages(std::vector<std::string>* records = nullptr) {
    std::vector<std::string> names;
    for (int n = 1;; ++n) {
      bool found = false;
      for (const char* name : {"drawrast", "drw2dib", "fontdib", "dib2rtl"}) {
        const std::string path = Path("rec/" + std::to_string(n) + "." + name);
        if (!fs::exists(path)) continue;
        names.push_back(name);
        if (records) records->push_back(Bytes(path));
        found = true;
      }
      if (!found) return names;
    }
  }
  // Files the stages left in the machine's temporary folder.
  std::vector<std::string> LeftOver() {
    RasterJob job = job_;
    char name[MAX_PATH] = {};
    EXPECT_TRUE(TmpFile_UniqueName(8651, name));
    std::vector<std::string> left;
    const std::string folder = fs::path(Native(name)).parent_path();
    for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename());
    return left;
  }
  Kernel_ScopedProcessorCount cpus_{1};
  RastCtlRunWith with_;
  bool target_existed_ = false;
  std::vector<uint32_t> target_palette_;  // as the stages left it
  std::string rtl_;
};

// Line n (from 1) of a recorded parameter file, after the "--".
std::string Line(const std::string& record, int n) {
  size_t at = record.find("--\n") + 3;
  for (int i = 1; i < n; ++i) at = record.find('\n', at) + 1;
  std::string line = record.substr(at, record.find('\n', at) - at);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}
std::string Arg(const std::string& record, int n) {
  size_t at = 0;
  for (int i = 1; i < n; ++i) at = record.find('\n', at) + 1;
  return record.substr(at, record.find('\n', at) - at);
}

}  // namespace

TEST_F(ControllerStages, TheStagesGetTheirFilesAndDeleteThem) {
  RasterJob job;
  EXPECT_EQ(Run("1", &job), 0);
  EXPECT_TRUE(target_existed_);
  EXPECT_FALSE(fs::exists(Native(job.targetPath)));
  EXPECT_EQ(progrun::ReadFile(rtl_), "RTL");
  std::vector<std::string> records;
  ASSERT_EQ(Stages(&records), (std::vector<std::string>{"drawrast", "drw2dib", "fontdib", "dib2rtl"}));
  // DRAWRAST: the drawing, the print sheet, no pen properties, the target, and
  // the primitive file that DRW2DIB is then given.
  EXPECT_EQ(Line(records[0], 1), Path("d.drw"));
  EXPECT_EQ(Line(records[0], 2), Path("s.PRN"));
  EXPECT_EQ(Line(records[0], 3), "");
  EXPECT_EQ(Line(records[0], 4), job.targetPath);
  EXPECT_EQ(Line(records[0], 10), "0");
  EXPECT_EQ(Line(records[0], 9), Arg(records[1], 1));
  // FONTDIB: program path, drawing, its file, the print sheet.
  EXPECT_EQ(Arg(records[2], 1), Path("d.drw"));
  EXPECT_EQ(Arg(records[2], 3), Path("s.PRN"));
  EXPECT_EQ(Line(records[2], 1), job.targetPath);
  EXPECT_EQ(Line(records[2], 2), "0 0");
  EXPECT_EQ(Line(records[2], 3).substr(0, 28), "0, 8651-400-0, 0, DUMMY, 0, ");
  // DIB2RTL: the RTL path, unrotated, the whole 64 x 32 target, CMYK asked
  // on 8651, the only pass is the first and the last.
  EXPECT_EQ(Line(records[3], 2), job.rtlPath);
  EXPECT_EQ(Line(records[3], 4), "1");
  EXPECT_EQ(Line(records[3], 11), "1 0 0 63 31");
  EXPECT_EQ(Line(records[3], 12), "1");
  EXPECT_EQ(Line(records[3], 13), "1 1");
  // Every parameter file and Material.ini copy is gone.
  for (const std::string& name : LeftOver())
    EXPECT_TRUE(name.rfind("Target.RT", 0) == 0) << name;
}

TEST_F(ControllerStages, AFailingStageGivesItsCode) {
  const struct {
    const char* fail;
    int code;
    const char* line;
    std::vector<std::string> stages;
  } cases[] = {
      {"pasteimg", 4, "イメージ貼り込み段階でエラーが返されました\n", {}},
      {"drawrast", 5, "白抜き段階でエラーが返されました\n", {"drawrast"}},
      {"drw2dib", 5, "白抜き段階でエラーが返されました\n", {"drawrast", "drw2dib"}},
      {"fontdib", 6, "ｱｳﾄﾗｲﾝﾌｫﾝﾄ段階でエラーが返されました\n", {"drawrast", "drw2dib", "fontdib"}},
      {"dib2rtl", 7, "RTL変換段階でエラーが返されました\n", {"drawrast", "drw2dib", "fontdib", "dib2rtl"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(Path("rec"));
    fs::create_directories(Path("rec"));
    Boxes().clear();
    setenv("RASTCTL_FAIL", c.fail, 1);
    RastCtlRunWith with = with_;
    if (std::string(c.fail) == "pasteimg") with_.programs.paste = "rastctltest-none";
    EXPECT_EQ(Run(), c.code) << c.fail;
    with_ = with;
    EXPECT_EQ(Stages(), c.stages) << c.fail;
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("注意|　◆◆◆　ＲＡＳＴＣＴＬ　◆◆◆\n") + c.line +
                                                 "処理は中断されます。\n"})
        << c.fail;
    for (const std::string& name : LeftOver())
      EXPECT_TRUE(name.rfind("Target.RT", 0) == 0) << c.fail << ": " << name;
  }
}

TEST_F(ControllerStages, AStoppedJobEndsWith0AndNoRtl) {
  // Stopped before the run: no stage at all.
  VekState_StopSet(8651, 1);
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(target_existed_);
  EXPECT_TRUE(Stages().empty());
  EXPECT_FALSE(fs::exists(rtl_));
  EXPECT_TRUE(Boxes().empty());
  // Stopped during stage 2: DRW2DIB still runs, the later stages do nothing.
  VekState_StopSet(8651, 0);
  setenv("RASTCTL_STOP", "drawrast", 1);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Stages(), (std::vector<std::string>{"drawrast", "drw2dib"}));
  EXPECT_FALSE(fs::exists(rtl_));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ControllerStages, PassesWithoutBandsOrBeyondTheTotal) {
  // Pass 0: the whole target at once.
  RasterJob job;
  EXPECT_EQ(Run("0", &job), 0);
  EXPECT_TRUE(target_existed_);
  EXPECT_EQ(job.totalPasses, 0);
  EXPECT_EQ(Stages().size(), 4u);
  // Pass 2 of 1, and pass 999999 of a file of two lines: no target, no
  // stage, no box, but the information file.
  char common[MAX_PATH] = {};
  ASSERT_TRUE(VekIni_GetTmpDir(0, common));
  const std::string info = Native(std::string(common) + "\\8651.BI");
  for (const char* pass : {"2", ""}) {
    fs::remove_all(Path("rec"));
    fs::create_directories(Path("rec"));
    fs::remove(info);
    EXPECT_EQ(Run(pass, &job), 3) << pass;
    EXPECT_EQ(job.pass, *pass ? 2 : 999999);
    EXPECT_FALSE(target_existed_) << pass;
    EXPECT_FALSE(fs::exists(rtl_)) << pass;
    EXPECT_TRUE(fs::exists(info)) << pass;
    EXPECT_TRUE(Stages().empty()) << pass;
    EXPECT_TRUE(Boxes().empty()) << pass;
  }
}

TEST_F(ControllerStages, UnreadableFilesShowTheirBox) {
  const struct {
    std::string lines;
    int code;
    const char* line;
  } cases[] = {
      {"C:\\" + std::string(300, 'a') + "\nC:\\s.PRN\n", 1, "パラメータファイルが読み取れません\n"},
      {Path("short.DAT") + "\nC:\\s.PRN\n", 2, "VEKDLG_INFﾌｧｲﾙが読み取れません\n"},
  };
  std::ofstream(Path("short.DAT"), std::ios::binary) << std::string(3000, '\0');
  for (const auto& c : cases) {
    Boxes().clear();
    std::ofstream(Path("p.prm")) << c.lines;
    RasterJob job;
    EXPECT_EQ(RastCtl_Finish(&job, RastCtl_RunJob(&job, Path("p.prm").c_str(), nullptr, with_)), c.code);
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("注意|　◆◆◆　ＲＡＳＴＣＴＬ　◆◆◆\n") + c.line +
                                                 "処理は中断されます。\n"})
        << c.code;
  }
  EXPECT_TRUE(Stages().empty());
}

TEST_F(ControllerStages, ThePassThroughTheStageProgramsIntegration) {
  // The suite's own paste and RTL programs read what the controller wrote
  // (the vector stages need a suite with fonts: the raster road's own runs
  // cover them).
  with_.programs.paste = "PASTEIMG.EXE";
  with_.programs.dib2Rtl = "DIB2RTL.EXE";
  std::string sheet(2048, '\0');
  std::memcpy(sheet.data(), &job_.record.print, sheet.size());
  std::ofstream(Path("s.PRN"), std::ios::binary) << sheet;
  EXPECT_EQ(Run(), 0);
  const std::string rtl = progrun::ReadFile(rtl_);
  ASSERT_GT(rtl.size(), 4u);
  EXPECT_EQ(rtl.substr(0, 2), "\x1b" "E");
  EXPECT_EQ(rtl.substr(rtl.size() - 2), "\x1b" "E");
  EXPECT_EQ(Stages(), (std::vector<std::string>{"drawrast", "drw2dib", "fontdib"}));
  for (const std::string& name : LeftOver()) EXPECT_TRUE(name.rfind("Target.RT", 0) == 0) << name;
}

TEST_F(ControllerStages, TheOutlineTextsColoursJoinAPaletteTarget) {
  // A 1-bit image in black ink and a TrueType text in pallet colour 3: three
  // colours, an 8-bit target made with white alone.
  char clr[MAX_PATH];
  VekClr_GetPath(8651, clr, sizeof clr);
  std::ofstream(NativeMade(root_.dir(), clr)) << " 1 1 1 1\r\n 2 2 2 2\r\n 3 30 31 32\r\n";
  job_.record.print.block.body.pens.rows[0].colour = 3;
  std::ofstream(Path("job.DAT"), std::ios::binary)
      .write(reinterpret_cast<const char*>(&job_.record), sizeof job_.record);
  TestDrawing d;
  d.Text(1, 100);
  d.Paste(0, 0, Picture("ink.bmp", 1, 64, 32, 15748));
  d.Save(Path("d.drw"));
  RasterJob job;
  EXPECT_EQ(Run("1", &job), 0);
  EXPECT_EQ(job.bitCount, 8);
  // The paste stand-in pastes nothing: white, then the text's colour.
  EXPECT_EQ(target_palette_, (std::vector<uint32_t>{kWhite, 0x1E1F20}));
}

TEST_F(ControllerStages, TheImagesPrintSettingsComeFromTheSheet) {
  // Slot 2 is the first pasted image's: its gamma, times 8651's RGB factor 2.0.
  job_.record.print.image_slots[1].gamma = 0.25f;
  job_.record.print.image_slots[1].hue_shift = 40;
  job_.record.print.image_slots[1].channel_mask = 5;
  std::ofstream(Path("job.DAT"), std::ios::binary)
      .write(reinterpret_cast<const char*>(&job_.record), sizeof job_.record);
  EXPECT_EQ(Run(), 0);
  const std::string first = Bytes(Path("rec/1.prm"));
  EXPECT_EQ(Line("--\n" + first, 11), "0.500000");
  EXPECT_EQ(Line("--\n" + first, 12), "40 0 0 5");
  const std::string second = Bytes(Path("rec/2.prm"));
  EXPECT_EQ(Line("--\n" + second, 11), "2.000000");  // the machine's default, then the factor
}
