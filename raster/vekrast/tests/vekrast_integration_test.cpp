// Raster jobs of the sample sheet on the RIP machine 8651, run by vekrast
// in a fresh suite root as the device side runs them: the passes, the files
// the controller leaves, the clean-up, and the rasters compared with the
// monitor's render of the same sheet.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "base/dbgprt/tests/test_monitor.h"
#include "maker/settings/settings.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/fresh_root.h"
#include "raster/device/run_job.h"
#include "raster/vekrast/rtl_decode.h"

namespace {

namespace fs = std::filesystem;

// Message boxes are logged in UTF-8; literals here are CP932 at run time.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct JobRun {
  long pass, thread;
  int code;
};

std::vector<JobRun> Runs(const std::string& out) {
  std::vector<JobRun> runs;
  const std::regex line(R"(pass (\d+) thread (\d+) exit (-?\d+))");
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
    runs.push_back({std::stol((*it)[1]), std::stol((*it)[2]), std::stoi((*it)[3])});
  return runs;
}

// The RTL files P1.RTL ... of a job's folder, in order.
std::vector<std::string> RtlFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (int n = 1; fs::exists(folder + "/P" + std::to_string(n) + ".RTL"); ++n)
    files.push_back(ReadFile(folder + "/P" + std::to_string(n) + ".RTL"));
  return files;
}

// The rasters of a job's RTL files, in pass order.
std::vector<RtlRaster> Rasters(const std::string& folder) {
  std::vector<RtlRaster> all;
  for (const std::string& bytes : RtlFiles(folder)) {
    std::vector<RtlRaster> rasters;
    std::string why;
    EXPECT_TRUE(Rtl_Decode(bytes, &rasters, &why)) << folder << ": " << why;
    all.insert(all.end(), rasters.begin(), rasters.end());
  }
  return all;
}

// The paper area rasters cover, in raster pixels, y up.
struct Box {
  long left = 0, bottom = 0, right = 0, top = 0;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "[" << b.left << "," << b.bottom << " - " << b.right << "," << b.top << ")";
}
Box Union(const std::vector<RtlRaster>& rasters) {
  if (rasters.empty()) return {};
  Box box{rasters[0].x, rasters[0].y, rasters[0].x + rasters[0].width, rasters[0].y + rasters[0].height};
  for (const RtlRaster& r : rasters)
    box = {std::min(box.left, r.x), std::min(box.bottom, r.y), std::max(box.right, r.x + r.width),
           std::max(box.top, r.y + r.height)};
  return box;
}
bool Overlap(const RtlRaster& a, const RtlRaster& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class VekRastIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Two processors: two controllers at a time, whatever the machine has.
    root_ = new progrun::FreshRoot("vekrast-int", {{"VEK_MSGBOX", "ok"}, {"VEK_TEST_CPUS", "2"}});
    dir_ = root_->dir();
    ASSERT_TRUE(root_->made());
    const auto sample = Vek("vekrast", {"sample", dir_});
    ASSERT_EQ(sample.code, 0) << sample.err;
    main_ = Vek("vekrast", {"job", "8651", Drawing(), dir_ + "/out", "--gamma", "0.5"});
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  static progrun::Outcome Vek(const char* program, const std::vector<std::string>& args) {
    return root_->Run(program, args);
  }
  static std::string Drawing() { return dir_ + "/RASTER.DRW"; }
  // A suite folder in its native form.
  static std::string Native(const std::string& windows) { return Kernel_MapPath(windows, PathMust::MayCreate).value_or(""); }
  static std::string CommonTemp() {
    char folder[MAX_PATH] = "";
    VekIni_GetTmpDir(0, folder);
    return Native(folder);
  }
  static progrun::FreshRoot* root_;
  static std::string dir_;
  static progrun::Outcome main_;
};
progrun::FreshRoot* VekRastIntegration::root_ = nullptr;
std::string VekRastIntegration::dir_;
progrun::Outcome VekRastIntegration::main_;

}  // namespace

TEST_F(VekRastIntegration, TheSampleSheetBecomesRtlFilesThatMatchTheRender) {
  ASSERT_EQ(main_.code, 0) << main_.out << main_.err;
  const std::vector<JobRun> runs = Runs(main_.out);
  ASSERT_GT(runs.size(), 1u) << main_.out;
  long last = 0;
  for (const JobRun& r : runs)
    if (r.code == 0) last = r.pass;
  ASSERT_GT(last, 1) << "several passes: " << main_.out;
  for (const JobRun& r : runs) {
    const int expected = r.pass < last ? 99 : r.pass == last ? 0 : 3;
    EXPECT_EQ(r.code, expected) << "pass " << r.pass << "\n" << main_.out;
  }
  const std::vector<std::string> files = RtlFiles(dir_ + "/out");
  EXPECT_EQ(static_cast<long>(files.size()), last);
  for (const std::string& bytes : files) {
    std::vector<RtlRaster> rasters;
    std::string why;
    EXPECT_TRUE(Rtl_Decode(bytes, &rasters, &why)) << why;
  }
  // The print information names an RTL file; the clip kind -1 writes no
  // clip file.
  const std::string info = ReadFile(CommonTemp() + "/8651.BI");
  EXPECT_NE(info.find("Target.RT"), std::string::npos) << info;
  EXPECT_FALSE(fs::exists(CommonTemp() + "/8651.CLP"));
  // The clean-up run left no work file of the raster road and no record.
  const std::string folder = Native(RastDev_MachineFolder(8651));
  ASSERT_FALSE(folder.empty());
  const std::regex work(R"((Target\.(BM|RT).*)|(.*\.(PRM|MI.|MFB|IMG|SRC|CMY|REC)))", std::regex::icase);
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_FALSE(std::regex_match(entry.path().filename().string(), work)) << entry.path();

  const auto compared = Vek("vekrast", {"compare", dir_ + "/out"});
  EXPECT_EQ(compared.code, 0) << compared.out << compared.err;
  for (const char* fraction : {"image pixels", "render ink", "raster ink"})
    EXPECT_NE(compared.out.find(fraction), std::string::npos) << compared.out;
}

TEST_F(VekRastIntegration, OneThreadMakesTheSameRtlFiles) {
  ASSERT_EQ(main_.code, 0) << main_.err;
  const auto one = Vek("vekrast", {"job", "8651", Drawing(), dir_ + "/one", "--gamma", "0.5", "--threads", "1"});
  ASSERT_EQ(one.code, 0) << one.out << one.err;
  for (const JobRun& r : Runs(one.out)) EXPECT_EQ(r.thread, 1);
  const std::vector<std::string> a = RtlFiles(dir_ + "/out"), b = RtlFiles(dir_ + "/one");
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i] == b[i]) << "P" << i + 1 << ".RTL differs";
}

TEST_F(VekRastIntegration, TurnedAndScaledSheetsMatchTheRender) {
  const auto job = Vek("vekrast", {"job", "8651", Drawing(), dir_ + "/turned", "--gamma", "0.5", "--rotate", "90",
                                   "--scale", "0.5"});
  ASSERT_EQ(job.code, 0) << job.out << job.err;
  const auto compared = Vek("vekrast", {"compare", dir_ + "/turned"});
  EXPECT_EQ(compared.code, 0) << compared.out << compared.err;
}

// The plain form (8-bit targets, images through dib2cmyk) and the CMYK form
// (10-pixel margins, the device's resolution): planning says so in its
// trace, and both draw the ink where the render has it.
TEST_F(VekRastIntegration, ThePlainAndCmykFormsDrawTheInk) {
  const struct {
    const char* form;
    const char* mode;  // planning's trace lines
    const char* depth;
  } forms[] = {{"1", "出力形態は「プレーン」です\n", "ターゲットビットカウント = 8\n"},
               {"3", "出力形態は「ＣＭＹＫ」です\n", "ターゲット解像度(Pixel / m) = 23641\n"}};
  for (const auto& [form, mode, depth] : forms) {
    const std::string out = dir_ + "/form" + form;
    std::vector<std::string> trace;
    {
      TestMonitor monitor;
      ASSERT_TRUE(monitor.serving());
      const auto job = Vek("vekrast", {"job", "8651", Drawing(), out, "--form", form});
      ASSERT_EQ(job.code, 0) << form << "\n" << job.out << job.err;
      trace = monitor.waitFor(100000, 1000);
    }
    EXPECT_NE(std::find(trace.begin(), trace.end(), mode), trace.end()) << form;
    EXPECT_NE(std::find(trace.begin(), trace.end(), depth), trace.end()) << form;
    // The plain form's images go through the converter (its files are gone
    // with the paste); the CMYK form leaves the conversion to the device.
    const std::regex converted(R"(PASTEIMG: dib2cmyk \d+x\d+ at \d+ pixels/m ended with (-?\d+)\n)");
    int conversions = 0;
    for (const std::string& line : trace) {
      std::smatch m;
      if (!std::regex_match(line, m, converted)) continue;
      ++conversions;
      EXPECT_EQ(m[1], "0") << line;
    }
    if (std::string(form) == "1") EXPECT_GE(conversions, 3) << "the sample's three images";
    else EXPECT_EQ(conversions, 0);
    const auto compared = Vek("vekrast", {"compare", out});
    const std::regex ink(R"((render|raster) ink ([0-9.]+))");
    int found = 0;
    for (std::sregex_iterator it(compared.out.begin(), compared.out.end(), ink), end; it != end; ++it, ++found)
      EXPECT_GE(std::stod((*it)[2]), 0.99) << form << "\n" << compared.out;
    EXPECT_EQ(found, 2) << compared.out << compared.err;
    if (std::string(form) == "3") {
      const std::vector<RtlRaster> cmyk = Rasters(out);
      ASSERT_FALSE(cmyk.empty());
      EXPECT_EQ(cmyk.at(0).dpi, 600);  // 8651's 0.0423 mm step, whole
      // Each CMYK target has 10 pixels more on every side, and the RTL
      // leaves them out: the passes tile the plain form's area (no
      // margins, the same resolution) exactly, without the RGB overlap.
      // Margins kept or cut twice would grow or shrink it by 20 pixels.
      const Box plain = Union(Rasters(dir_ + "/form1"));
      EXPECT_EQ(Union(cmyk), plain);
      long area = 0;
      for (size_t i = 0; i < cmyk.size(); ++i) {
        area += cmyk[i].width * cmyk[i].height;
        for (size_t j = i + 1; j < cmyk.size(); ++j)
          EXPECT_FALSE(Overlap(cmyk[i], cmyk[j])) << "passes " << i + 1 << " and " << j + 1;
      }
      EXPECT_EQ(area, (plain.right - plain.left) * (plain.top - plain.bottom));
    }
  }
}

TEST_F(VekRastIntegration, ATurnOf45DegreesGetsTheRotationBox) {
  // An earlier job's passes in the folder go first: compare would read
  // them as this job's.
  fs::create_directories(dir_ + "/turn45");
  for (const char* name : {"P1.RTL", "P9.RTL"}) std::ofstream(dir_ + "/turn45/" + name) << "earlier";
  const auto job = Vek("vekrast", {"job", "8651", Drawing(), dir_ + "/turn45", "--rotate", "45", "--threads", "1"});
  EXPECT_EQ(job.code, 1) << job.out << job.err;
  EXPECT_NE(job.out.find("pass 1 thread 1 exit 3"), std::string::npos) << job.out;
  EXPECT_NE(job.err.find(U8(u8"９０度毎でなければなりません")), std::string::npos) << job.err;
  EXPECT_TRUE(RtlFiles(dir_ + "/turn45").empty());
  EXPECT_FALSE(fs::exists(dir_ + "/turn45/P9.RTL"));
  EXPECT_NE(job.out.find("deleted 2 RTL files of an earlier job"), std::string::npos) << job.out << job.err;
}

TEST_F(VekRastIntegration, TooLittleDiskGetsTheDiskBox) {
  setenv("VEK_TEST_DISKFREE_MB", "10", 1);
  const auto job = Vek("vekrast", {"job", "8651", Drawing(), dir_ + "/disk", "--threads", "1"});
  unsetenv("VEK_TEST_DISKFREE_MB");
  EXPECT_EQ(job.code, 1) << job.out << job.err;
  EXPECT_NE(job.out.find("exit 3"), std::string::npos) << job.out;
  const std::regex box(U8(u8R"(\[[A-Z]\] ﾄﾞﾗｲﾌﾞの空き容量を増やしてください。[\s\S]*HD残量\[10MB\] 必要容量\[(\d+)MB\])"));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(job.err, m, box)) << job.err;
  EXPECT_GT(std::stol(m[1]), 10);
}

TEST_F(VekRastIntegration, AWrongThreadCountIsNamed) {
  const auto job = Vek("vekrast", {"job", "8651", Drawing(), dir_ + "/none", "--threads", "0"});
  EXPECT_EQ(job.code, 2);
  EXPECT_NE(job.err.find("--threads"), std::string::npos) << job.err;
  EXPECT_FALSE(fs::exists(dir_ + "/none"));
  const auto empty = Vek("vekrast", {"compare", dir_ + "/none"});
  EXPECT_EQ(empty.code, 1);
  EXPECT_NE(empty.err.find("no RTL files"), std::string::npos) << empty.err;
}
