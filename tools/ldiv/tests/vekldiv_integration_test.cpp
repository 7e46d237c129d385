// vekldiv in a fresh suite root with the real manager, driven by scripts as
// its starter and an operator would: exit codes, the part count, the
// refusals of the fields and buttons, and the frame given back byte for
// byte when the tool ends without dividing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/tests/background_tool.h"
#include "toolframe/tests/beside_monitor.h"
#include "toolframe/tests/manager_process.h"
#include "toolframe/tests/program_root_test.h"

namespace {

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A part list record as the starter reads it.
#pragma pack(push, 1)
struct DivEndRecordView {
  char drawing[133];
  double width, height;
  char print_sheet[100];
};
#pragma pack(pop)
static_assert(sizeof(DivEndRecordView) == 249);

class VekldivIntegration : public ProgramRootTest {
 protected:
  // A frame of machine 102 over a new drawing of the size.
  std::string Frame(const char* name, const char* width, const char* height) {
    EXPECT_EQ(Run("vekframe", {"drawing", dir_, name, width, height}).code, 0);
    const std::string frame = dir_ + "/" + name + ".WF";
    const progrun::Outcome made = Run("vekframe", {"new", frame, "102", dir_ + "/" + name + ".DRW"});
    EXPECT_EQ(+made.code, 0) << made.err;
    return frame;
  }
  progrun::Outcome Tool(const std::string& frame, const std::string& script) {
    return ProgramRootTest::Tool("vekldiv", frame, script);
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

// A snapshot of the tool with the places of monitor points ("monpoint=X:Y"
// steps) in it.
struct Picture {
  TestPng image;
  std::string out;

  bool Read(const std::string& png) { return ReadTestPng(png, &image, TestPngRows::Rgb); }
  std::pair<long, long> Place(const std::string& point) const {
    const std::string key = "monpoint=" + point + "=";
    const size_t at = out.find(key);
    long x = -10, y = -10;
    if (at == std::string::npos || std::sscanf(out.c_str() + at + key.size(), "%ld,%ld", &x, &y) != 2) {
      ADD_FAILURE() << "no place for " << point << "\n" << out;
      return {-10, -10};
    }
    return {x, y};
  }
  std::array<int, 3> Colour(long x, long y) const {
    const uint8_t* p = &image.rows[size_t(y)][size_t(x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  }
  // Pixels of the box between two monitor points whose colour is not the
  // ground's.
  int Drawn(const std::string& corner1, const std::string& corner2, std::array<int, 3> ground) const {
    const auto [x1, y1] = Place(corner1);
    const auto [x2, y2] = Place(corner2);
    int n = 0;
    for (long y = std::max(0L, std::min(y1, y2)); y <= std::min<long>(image.height - 1, std::max(y1, y2)); ++y)
      for (long x = std::max(0L, std::min(x1, x2)); x <= std::min<long>(image.width - 1, std::max(x1, x2)); ++x)
        if (Colour(x, y) != ground) ++n;
    return n;
  }
};

// "monpoint=" steps for the points.
std::string MonPoints(const std::vector<std::string>& points) {
  std::string steps;
  for (const std::string& p : points) steps += ";monpoint=" + p;
  return steps;
}

}  // namespace

TEST_F(VekldivIntegration, TheCommandLineGivesTheStartersCodes) {
  EXPECT_EQ(Run("vekldiv", {}).code, 1);
  EXPECT_EQ(Run("vekldiv", {dir_ + "/NONE.WF"}).code, 0);
  const progrun::Outcome frob = Run("vekldiv", {"--frob"});
  EXPECT_EQ(+frob.code, 2);
  EXPECT_NE(frob.err.find("vekldiv: unknown argument '--frob'"), std::string::npos) << frob.err;
  const progrun::Outcome help = Run("vekldiv", {"--help"});
  EXPECT_EQ(+help.code, 0);
  EXPECT_NE(help.out.find("usage: vekldiv"), std::string::npos);
}

TEST_F(VekldivIntegration, ASizeShowsItsPartsAndEndingWithoutDividingGivesTheFrameBack) {
  struct Case {
    const char* name;
    const char* width;
    const char* height;
    const char* leave;  // how the size is taken: leaving its field, or Enter in it
    const char* end;
  };
  // A portrait sheet is turned while the tool runs and given back as well.
  for (Case c : {Case{"LONG", "1000", "250", "click=14013", "100"}, Case{"LONGE", "1000", "250", "key=enter", "100"},
                 Case{"LONGC", "1000", "250", "click=14013", "close"}, Case{"TALL", "300", "1200", "click=14013", "100"}}) {
    const std::string frame = Frame(c.name, c.width, c.height);
    const std::string given = Bytes(frame);
    const progrun::Outcome run =
        Tool(frame, std::string("type=14012:250;") + c.leave + ";show=14014;" + c.end);
    EXPECT_EQ(+run.code, 100) << c.name << run.err;
    EXPECT_EQ(Bytes(frame), given) << c.name;
    if (std::string(c.name).rfind("LONG", 0) == 0 && std::string(c.name) != "LONGC") {
      EXPECT_NE(run.out.find("14014= 4"), std::string::npos) << c.name << run.out;
    }
  }
}

TEST_F(VekldivIntegration, FieldsAndButtonsRefuseWhatCannotBeDone) {
  const std::string frame = Frame("LONG", "1000", "250");
  struct Case {
    const char* script;
    const char8_t* said;
  };
  for (Case c : {Case{"type=14012:0;click=14013;100", u8"分割線位置が不適当です"},
                 Case{"type=14013:0;click=14012;100", u8"長尺線位置が不適当です"},
                 Case{"type=14012:1000;click=14013;102;100", u8"分割できません"},
                 Case{"type=14012:1000;click=14013;click=14019;100", u8"分割線が有りません"}}) {
    const progrun::Outcome run = Tool(frame, c.script);
    EXPECT_EQ(+run.code, 100) << c.script << run.err;
    EXPECT_NE(run.err.find(U8(c.said)), std::string::npos) << c.script << "\n" << run.err;
  }
  // 分割／直接印刷 takes no press: the step fails and the tool cancels.
  const progrun::Outcome direct = Tool(frame, "101");
  EXPECT_EQ(+direct.code, 100);
  EXPECT_NE(direct.err.find("toolscript: step 1 '101'"), std::string::npos) << direct.err;
}

TEST_F(VekldivIntegration, AStandardSheetGoesIntoTheFieldLastFocused) {
  const std::string frame = Frame("LONG", "1000", "250");
  const std::string a3_landscape = "click=14021;click=2104;click=2116;click=1;";
  const progrun::Outcome size = Tool(frame, "click=14012;" + a3_landscape + "show=14012;100");
  EXPECT_NE(size.out.find("14012=420.000"), std::string::npos) << size.out << size.err;
  const progrun::Outcome line = Tool(frame, "click=14013;" + a3_landscape + "show=14013;100");
  EXPECT_NE(line.out.find("14013=297.000"), std::string::npos) << line.out << line.err;
}

// The dialog stands right of the monitor without covering any of it, its
// controls inside the window: the monitor's last column shows over every
// row of the dialog, on both screens the host lays out for.
TEST_F(VekldivIntegration, TheDialogStandsBesideTheMonitorWithinTheWindow) {
  const std::string frame = Frame("LONG", "1000", "250");
  ExpectBesideMonitorOnScreens(dir_ + "/beside.png", {14001, 14012, 14014, 14019, 14021}, 14001, 14019,
                               [&](const std::string& script) { return Tool(frame, script).out; });
}

// A click measures from the sheet's left edge into the division size, the
// next from its bottom edge into the long-sheet line (within the pixel a
// click lies on).
TEST_F(VekldivIntegration, ClicksOnTheMonitorMeasureTheSizeThenTheLongSheetLine) {
  const std::string frame = Frame("LONG", "1000", "250");
  const progrun::Outcome run =
      Tool(frame, "mon=300:100;show=14012;show=14014;mon=300:100;show=14013;show=14014;100");
  ASSERT_EQ(+run.code, 100) << run.err;
  auto shown = [&](const std::string& key, size_t from = 0) {
    const size_t at = run.out.find(key + "=", from);
    EXPECT_NE(at, std::string::npos) << key << run.out;
    return at == std::string::npos ? -1.0 : std::stod(run.out.substr(at + key.size() + 1));
  };
  EXPECT_NEAR(shown("14012"), 300, 1.5);
  EXPECT_NEAR(shown("14013"), 100, 1.5);
  // 1000 / 300: four parts in one row; a line at 100 below the height of
  // 250 makes two rows.
  const size_t first = run.out.find("14014=");
  EXPECT_EQ(run.out.substr(first, 9), "14014= 4\n") << run.out;
  EXPECT_EQ(run.out.substr(run.out.find("14014=", first + 1), 9), "14014= 8\n") << run.out;
}

TEST_F(VekldivIntegration, LinesMoveToAClickAndTheSpareLineInsertsOne) {
  const std::string frame = Frame("LONG", "1000", "250");
  // A click lies on a pixel of the monitor: the amount is 50 within one.
  const progrun::Outcome moved =
      Tool(frame, "type=14012:250;click=14013;click=14019;mon=250:125;mon=300:125;show=14102;click=1;show=14014;100");
  const size_t at = moved.out.find("14102=");
  ASSERT_NE(at, std::string::npos) << moved.out << moved.err;
  EXPECT_NEAR(std::stod(moved.out.substr(at + 6)), 50.0, 1.5) << moved.out;
  EXPECT_NE(moved.out.find("14014= 4"), std::string::npos) << moved.out;
  // The spare line (at 1.1 L) dragged to 600 makes a fifth part; a move
  // onto the next line is refused.
  const progrun::Outcome inserted =
      Tool(frame, "type=14012:250;click=14013;click=14019;mon=1100:125;mon=600:125;click=1;show=14014;100");
  EXPECT_NE(inserted.out.find("14014= 5"), std::string::npos) << inserted.out << inserted.err;
  const progrun::Outcome refused =
      Tool(frame, "type=14012:250;click=14013;click=14019;mon=250:125;mon=600:125;click=1;100");
  EXPECT_NE(refused.err.find(U8(u8"移動できません")), std::string::npos) << refused.err;
  EXPECT_EQ(+refused.code, 100);
}

// While a sub-dialog works on the table, dialog 14000 stays a window of
// its own with every control greyed; closing the sub-dialog gives them back.
TEST_F(VekldivIntegration, ASubDialogGreysTheMainDialogsControlsUntilItCloses) {
  const std::string frame = Frame("LONG", "1000", "250");
  const std::string open = dir_ + "/open.txt", closed = dir_ + "/closed.txt";
  const progrun::Outcome run = Tool(frame, "type=14012:250;click=14013;click=14020;dump=" + open +
                                               ";click=1;dump=" + closed + ";click=14019;click=14021;100");
  EXPECT_EQ(+run.code, 100) << run.err;
  // 定型ｼｰﾄｻｲｽﾞ under the open 分割線移動 is greyed itself.
  EXPECT_NE(run.err.find("toolscript: step 8 'click=14021': control disabled"), std::string::npos) << run.err;
  auto lines = [](const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = text.find(prefix, at)) != std::string::npos) {
      const size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end - at));
      at = end;
    }
    return out;
  };
  const std::string while_open = Bytes(open), after = Bytes(closed);
  for (const char* id : {"14005", "14009", "14012", "14013", "14015", "14017", "14019", "14020", "14021"}) {
    const std::vector<std::string> found = lines(while_open, std::string("14000.") + id + "=");
    ASSERT_EQ(found.size(), 1u) << id << "\n" << while_open;
    EXPECT_NE(found[0].find("\tdisabled"), std::string::npos) << found[0];
  }
  // The sub-dialog itself is usable, and after it closes nothing is greyed.
  const std::vector<std::string> line_field = lines(while_open, "14200.14201=");
  ASSERT_EQ(line_field.size(), 1u) << while_open;
  EXPECT_EQ(line_field[0].find("\tdisabled"), std::string::npos) << line_field[0];
  EXPECT_FALSE(lines(after, "14000.").empty()) << after;
  for (const std::string& line : lines(after, "14000.")) EXPECT_EQ(line.find("\tdisabled"), std::string::npos) << line;
}

TEST_F(VekldivIntegration, AFailedDivisionSaysWhatFailedAndGivesTheDialogBack) {
  // A folder in the print sheet's place, a file in the work folder's: the
  // job fails, the operator is told what failed where (a box, and the same
  // on standard error) and the dialog is usable again.
  struct Case {
    const char* name;
    const char* in_the_way;
    bool folder;
    const char* told;
  };
  for (Case c : {Case{"LONG", "LONG.PS", true, "cannot write the print sheet "},
                 Case{"LONGW", "LDIVWORK", false, "cannot make the work folder "}}) {
    const std::string frame = Frame(c.name, "1000", "250");
    const std::string tmp = dir_ + "/r/tmp/102";
    std::filesystem::create_directories(tmp);
    if (c.folder)
      std::filesystem::create_directories(tmp + "/" + c.in_the_way);
    else
      std::ofstream(tmp + "/" + c.in_the_way) << "x";
    const std::string given = Bytes(frame);
    const progrun::Outcome run = Tool(frame, "type=14012:250;click=14013;102;wait=14012;wait=100;show=14014;100");
    EXPECT_EQ(+run.code, 100) << c.in_the_way << run.err;
    EXPECT_NE(run.out.find("14014= 4"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(Bytes(frame), given);
    // The box, and standard error (CP932, whose Japanese is not compared).
    const std::string box = U8(u8"長尺分割できませんでした: ") + c.told;
    const size_t at = run.err.find(box);
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::string line = run.err.substr(at, run.err.find('\n', at) - at);
    EXPECT_NE(line.find(c.in_the_way), std::string::npos) << line;
    if (!c.folder) {
      // The reason follows the path.
      const size_t path_end = line.find(std::string(c.in_the_way) + ": ");
      ASSERT_NE(path_end, std::string::npos) << line;
      EXPECT_GT(line.size(), path_end + std::strlen(c.in_the_way) + 3) << line;
    }
    const size_t said = run.err.find("vekldiv: ");
    ASSERT_NE(said, std::string::npos) << run.err;
    EXPECT_NE(run.err.substr(said, run.err.find('\n', said) - said).find(c.told), std::string::npos) << run.err;
    std::filesystem::remove_all(tmp + "/" + c.in_the_way);
  }
}

TEST_F(VekldivIntegration, BendPointsAreSetInOrderDownTheLine) {
  const std::string frame = Frame("LONG", "1000", "250");
  const std::string bend = "type=14012:250;click=14013;click=14020;type=14201:2;key=enter;mon=520:200;click=14203;mon=480:100;";
  struct Case {
    const char* rest;
    const char8_t* said;
  };
  for (Case c : {Case{"click=14205;click=1;100", u8"折点は順番に指示してください"},
                 Case{"mon=480:150;click=1;100", u8"折点位置が無効です"},
                 Case{"mon=800:50;click=1;100", u8"折点位置が無効です"},
                 Case{"click=14206;click=14213;click=1;100", u8"折点は順番に指示してください"}}) {
    const progrun::Outcome run = Tool(frame, bend + c.rest);
    EXPECT_EQ(+run.code, 100) << c.rest << run.err;
    EXPECT_NE(run.err.find(U8(c.said)), std::string::npos) << c.rest << "\n" << run.err;
  }
  // Set in order, the two bends take no refusal.
  const progrun::Outcome clean = Tool(frame, bend + "click=1;show=14014;100");
  EXPECT_EQ(clean.err.find("MessageBox"), std::string::npos) << clean.err;
  EXPECT_NE(clean.out.find("14014= 4"), std::string::npos) << clean.out;
}

namespace {

std::vector<DivEndRecordView> ReadEnd(const std::string& path) {
  std::vector<DivEndRecordView> out;
  std::ifstream in(path, std::ios::binary);
  DivEndRecordView r{};
  while (in.read(reinterpret_cast<char*>(&r), sizeof r)) out.push_back(r);
  return out;
}

}  // namespace

TEST_F(VekldivIntegration, ALongSheetIsDividedIntoPartsTheStarterReadsFromTheList) {
  const std::string frame = Frame("LONG", "1000", "250");
  const std::string png = dir_ + "/ldiv.png";
  // Where the division lines lie in the picture: every tenth of the height
  // on each, and a point clear of lines and labels.
  std::string points;
  for (int x : {250, 500, 750})
    for (int k = 0; k <= 10; ++k) points += ";monpoint=" + std::to_string(x) + ":" + std::to_string(25 * k);
  points += ";monpoint=440:210";
  const progrun::Outcome run =
      Tool(frame, "type=14012:250;click=14013;show=14014;snapshot=" + png + points + ";102");
  ASSERT_EQ(run.code, 102) << run.err;
  EXPECT_NE(run.out.find("14014= 4"), std::string::npos);
  TestPng image;
  ASSERT_TRUE(ReadTestPng(png, &image, TestPngRows::Rgb));
  EXPECT_EQ(image.width, 1280);
  EXPECT_EQ(image.height, 1024);
  auto place = [&](const std::string& point) {
    const std::string key = "monpoint=" + point + "=";
    const size_t at = run.out.find(key);
    long x = -10, y = -10;
    EXPECT_NE(at, std::string::npos) << key << run.out;
    if (at != std::string::npos) { EXPECT_EQ(std::sscanf(run.out.c_str() + at + key.size(), "%ld,%ld", &x, &y), 2); }
    return std::make_pair(x, y);
  };
  const auto [gx, gy] = place("440:210");
  ASSERT_TRUE(gx >= 1 && gy >= 1 && gx + 1 < image.width && gy + 1 < image.height);
  auto colour = [&](long x, long y) {
    const uint8_t* p = &image.rows[size_t(y)][size_t(x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const std::array<int, 3> ground = colour(gx, gy);
  // Anything drawn within one pixel of x between the rows y1 and y2.
  auto drawn = [&](long x, long y1, long y2) {
    for (long y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
      for (long dx = -1; dx <= 1; ++dx)
        if (x + dx >= 0 && y >= 0 && x + dx < image.width && y < image.height && colour(x + dx, y) != ground)
          return true;
    return false;
  };
  EXPECT_FALSE(drawn(gx, gy - 1, gy + 1)) << "clear of the lines";
  // The lines are dashed: each tenth of the height holds a dash.
  for (int x : {250, 500, 750})
    for (int k = 0; k < 10; ++k) {
      const std::string from = std::to_string(x) + ":" + std::to_string(25 * k);
      const std::string to = std::to_string(x) + ":" + std::to_string(25 * (k + 1));
      const auto [x1, y1] = place(from);
      const auto [x2, y2] = place(to);
      EXPECT_EQ(x1, x2) << from;
      EXPECT_TRUE(drawn(x1, y1, y2)) << from << " to " << to << " at x " << x1 << ", rows " << y1 << ".." << y2;
    }
  const std::vector<DivEndRecordView> parts = ReadEnd(dir_ + "/r/tmp/102/LONG.END");
  ASSERT_EQ(parts.size(), 4u);
  for (const DivEndRecordView& p : parts) {
    EXPECT_NEAR(+p.width, 250, 1e-6);
    EXPECT_NEAR(+p.height, 250, 1e-6);
  }
  for (int i = 1; i <= 4; ++i) {
    const std::string part = dir_ + "/r/tmp/102/LONG_P0" + std::to_string(i) + ".001";
    const progrun::Outcome check = Run("vekdb", {"check", part});
    EXPECT_EQ(+check.code, 0) << part << check.out << check.err;
  }
  // The second part holds the sample's texts of its span.
  const progrun::Outcome dump = Run("vekdb", {"dump", dir_ + "/r/tmp/102/LONG_P02.001"});
  EXPECT_NE(dump.out.find("text \"300\""), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("text \"400\""), std::string::npos);
  const progrun::Outcome show = Run("vekframe", {"show", frame});
  EXPECT_NE(show.out.find("sub-kind 3"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("LONG.DRW"), std::string::npos) << show.out;
}

TEST_F(VekldivIntegration, APortraitSheetsPartsComeBackUpright) {
  const std::string frame = Frame("TALL", "300", "1200");
  const progrun::Outcome run = Tool(frame, "type=14012:400;click=14013;102");
  ASSERT_EQ(run.code, 102) << run.err;
  const std::vector<DivEndRecordView> parts = ReadEnd(dir_ + "/r/tmp/102/TATEYOKO.END");
  ASSERT_EQ(parts.size(), 3u);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string name = parts[i].drawing;
    EXPECT_NE(name.find("TYC0000" + std::to_string(i + 1) + ".001"), std::string::npos) << name;
    EXPECT_NEAR(+parts[i].width, 300, 1e-6);
    EXPECT_NEAR(+parts[i].height, 400, 1e-6);
  }
  bool left = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_ + "/r/tmp"))
    if (entry.path().filename() == "TATEYOKO.CHG") left = true;
  EXPECT_FALSE(left);
  const progrun::Outcome show = Run("vekframe", {"show", frame});
  EXPECT_NE(show.out.find("TALL.DRW"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("frame 300 1200"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("sub-kind 3"), std::string::npos) << show.out;
}

TEST_F(VekldivIntegration, MovedAndBentLinesShapeTheParts) {
  const std::string frame = Frame("LONG", "1000", "250");
  // Line 1 moved by 50 typed: parts of 300, 200, 250 and 250.
  const progrun::Outcome moved =
      Tool(frame, "type=14012:250;click=14013;click=14019;type=14101:1;key=enter;type=14102:50;key=enter;click=1;102");
  ASSERT_EQ(moved.code, 102) << moved.err;
  std::vector<double> widths;
  for (const DivEndRecordView& p : ReadEnd(dir_ + "/r/tmp/102/LONG.END")) widths.push_back(p.width);
  EXPECT_EQ(widths, (std::vector<double>{300, 200, 250, 250}));

  // 10 typed names no line in use (the spare line is chosen by a click):
  // the move controls stay greyed, so no amount can be typed.
  const progrun::Outcome typed = Tool(Frame("TYPED", "1000", "250"),
                                      "type=14012:250;click=14013;click=14019;type=14101:10;key=enter;type=14102:-125");
  EXPECT_NE(typed.err.find("control disabled: 14102"), std::string::npos) << typed.err;

  // Moved by a click at 300: the click lies on a pixel of the monitor (about
  // 1.5 mm here), whose place rounded to 2 decimals is where the line goes.
  // The amount shown is the one the parts get.
  const std::string clicked_frame = Frame("CLICK", "1000", "250");
  const progrun::Outcome clicked =
      Tool(clicked_frame, "type=14012:250;click=14013;click=14019;mon=250:125;mon=300:125;show=14102;click=1;102");
  ASSERT_EQ(clicked.code, 102) << clicked.err;
  const size_t at = clicked.out.find("14102=");
  ASSERT_NE(at, std::string::npos) << clicked.out;
  const double amount = std::stod(clicked.out.substr(at + 6));
  EXPECT_NEAR(amount, 50, 1.5);
  EXPECT_NEAR(amount * 100, std::round(amount * 100), 1e-6);  // two decimals
  std::vector<double> clicked_widths;
  for (const DivEndRecordView& p : ReadEnd(dir_ + "/r/tmp/102/CLICK.END")) clicked_widths.push_back(p.width);
  ASSERT_EQ(clicked_widths.size(), 4u);
  EXPECT_NEAR(clicked_widths[0], 250 + amount, 1e-6);
  EXPECT_NEAR(clicked_widths[1], 250 - amount, 1e-6);
  EXPECT_NEAR(clicked_widths[2], 250, 1e-6);
  EXPECT_NEAR(clicked_widths[3], 250, 1e-6);

  // With the figure monitor on, the placed drawing is shown and a bend
  // point snaps to the crossing of its grid lines at (400, 125): part 3
  // reaches back to 400 exactly, where a plain click lies on a pixel.
  for (const bool figure : {true, false}) {
    const std::string name = figure ? "SNAP" : "PLAIN";
    const std::string snap_frame = Frame(name.c_str(), "1000", "250");
    const progrun::Outcome snapped =
        Tool(snap_frame, std::string(figure ? "click=14017;" : "") +
                             "type=14012:250;click=14013;click=14020;type=14201:2;key=enter;mon=401:126;click=1;102");
    ASSERT_EQ(snapped.code, 102) << snapped.err;
    const std::vector<DivEndRecordView> snapped_parts = ReadEnd(dir_ + "/r/tmp/102/" + name + ".END");
    ASSERT_EQ(snapped_parts.size(), 4u);
    EXPECT_NEAR(+snapped_parts[1].width, 250, 1e-6);
    EXPECT_NEAR(+snapped_parts[2].width, 350, figure ? 1e-6 : 1.5) << name;
  }

  // Line 2 bent through (520, 200) and (480, 100): parts 2 and 3 each 270
  // wide (within the pixel a click lies on), the grid line at 500 split.
  const std::string bent_frame = Frame("BENT", "1000", "250");
  const progrun::Outcome bent = Tool(bent_frame,
                                     "type=14012:250;click=14013;click=14020;type=14201:2;key=enter;mon=520:200;"
                                     "click=14203;mon=480:100;click=1;102");
  ASSERT_EQ(bent.code, 102) << bent.err;
  const std::vector<DivEndRecordView> parts = ReadEnd(dir_ + "/r/tmp/102/BENT.END");
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_NEAR(+parts[1].width, 270, 1.5);
  EXPECT_NEAR(+parts[2].width, 270, 1.5);
  for (int i : {1, 2}) {
    const progrun::Outcome dump = Run("vekdb", {"dump", parts[i].drawing});
    EXPECT_EQ(Run("vekdb", {"check", parts[i].drawing}).code, 0);
    EXPECT_NE(dump.out.find("kind 2 (line)"), std::string::npos) << dump.out;
  }
}

// The long-sheet line carries "長　尺　線" along it from the sheet's left
// edge, the spare line "分割予備線" up its left side: on 1000 x 250 a fifth
// of the diagonal is 206, in characters of 41 just above the line at 275
// and just left of the one at 1100.
TEST_F(VekldivIntegration, TheLongSheetAndSpareLinesShowTheirTitles) {
  const std::string frame = Frame("LONG", "1000", "250");
  const std::string png = dir_ + "/titles.png";
  const progrun::Outcome run =
      Tool(frame, "type=14012:250;click=14013;snapshot=" + png +
                      MonPoints({"20:289", "200:324", "1052:5", "1087:200", "20:340", "200:375", "440:210"}) + ";100");
  ASSERT_EQ(+run.code, 100) << run.err;
  Picture picture{{}, run.out};
  ASSERT_TRUE(picture.Read(png));
  const auto [gx, gy] = picture.Place("440:210");
  const std::array<int, 3> ground = picture.Colour(gx, gy);
  EXPECT_GT(picture.Drawn("20:289", "200:324", ground), 40) << "長　尺　線";
  EXPECT_GT(picture.Drawn("1052:5", "1087:200", ground), 40) << "分割予備線";
  EXPECT_EQ(picture.Drawn("20:340", "200:375", ground), 0) << "above the title";
}

// A division writes the placement shown (turned by 90°: the origin at the
// sheet's height) into the record and commits it.
TEST_F(VekldivIntegration, ADivisionWritesAndCommitsThePlacementItStartedWith) {
  const std::string frame = Frame("LONG", "1000", "250");
  const progrun::Outcome run = Tool(frame, "type=14012:250;click=14013;click=14010;102");
  ASSERT_EQ(run.code, 102) << run.err;
  const progrun::Outcome show = Run("vekframe", {"show", frame});
  EXPECT_NE(show.out.find("sub-kind 3, method "), std::string::npos) << show.out;
  EXPECT_NE(show.out.find(", 1760 = 1, face 1\n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("origin 250 0\n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("angle 90\n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("committed = working"), std::string::npos) << show.out;
}

// The monitor made anew (図形モニタ 有り) after the division lines were
// drawn on the one before keeps every figure of the drawing: its grid lines
// at every tenth, looked at away from the division lines and labels, and
// the small white numbers along its foot ("0" to "900": a dozen white
// pixels each where the sheet's edge alone gives three).
TEST_F(VekldivIntegration, AMonitorMadeAnewKeepsEveryFigureOfTheDrawing) {
  const std::string frame = Frame("LONG", "1000", "250");
  const std::string png = dir_ + "/anew.png";
  std::vector<std::string> grid, numbers;
  for (int x : {100, 200, 300, 400, 600, 700, 800, 900}) grid.push_back(std::to_string(x) + ":200");
  for (int y = 25; y <= 225; y += 25) grid.push_back("60:" + std::to_string(y));
  for (int x = 0; x <= 900; x += 100) numbers.push_back(std::to_string(x + 2) + ":3");
  std::vector<std::string> points = grid;
  points.insert(points.end(), numbers.begin(), numbers.end());
  points.push_back("440:210");
  const progrun::Outcome run =
      Tool(frame, "type=14012:250;click=14013;click=14017;snapshot=" + png + MonPoints(points) + ";100");
  ASSERT_EQ(+run.code, 100) << run.err;
  Picture picture{{}, run.out};
  ASSERT_TRUE(picture.Read(png));
  const auto [gx, gy] = picture.Place("440:210");
  const std::array<int, 3> ground = picture.Colour(gx, gy);
  auto near = [&](const std::string& point, long reach, auto is) {
    const auto [x, y] = picture.Place(point);
    int n = 0;
    for (long dy = -reach; dy <= reach; ++dy)
      for (long dx = -reach; dx <= reach; ++dx)
        if (is(picture.Colour(x + dx, y + dy))) ++n;
    return n;
  };
  for (const std::string& point : grid)
    EXPECT_GT(near(point, 1, [&](std::array<int, 3> c) { return c != ground; }), 0) << "the grid line at " << point;
  const std::array<int, 3> white{255, 255, 255};
  for (const std::string& point : numbers)
    EXPECT_GT(near(point, 2, [&](std::array<int, 3> c) { return c == white; }), 6) << "the number at " << point;
}

// An insertion left pending (挿入, then the dialog closed or another line
// chosen) takes its empty slot with it: the division runs with the bend
// that was set, line 2 through (520, 200).
TEST_F(VekldivIntegration, AnInsertionLeftPendingDoesNotStopTheDivision) {
  const std::string frame = Frame("LONG", "1000", "250");
  const std::string pending =
      "type=14012:250;click=14013;click=14020;type=14201:2;key=enter;mon=520:200;click=14202;click=14214;";
  for (const char* leave : {"click=1;", "type=14201:1;key=enter;click=1;"}) {
    const progrun::Outcome run = Tool(frame, pending + leave + "102;wait=14012;100");
    ASSERT_EQ(run.code, 102) << leave << run.err;
    const std::vector<DivEndRecordView> parts = ReadEnd(dir_ + "/r/tmp/102/LONG.END");
    ASSERT_EQ(parts.size(), 4u) << leave;
    EXPECT_NEAR(+parts[1].width, 270, 1.5) << leave;
    EXPECT_NEAR(+parts[2].width, 250, 1e-6) << leave;
  }
}

namespace {

// Monotonic milliseconds (<chrono> does not build for the CP932 text).
long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Waits for the condition, looking every few milliseconds until the limit.
template <class Condition>
bool WaitFor(Condition condition, long long limit_ms) {
  const long long end = NowMs() + limit_ms;
  while (!condition()) {
    if (NowMs() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The names whose bytes differ between two such lists, or that only one
// holds.
std::vector<std::string> Changed(const std::map<std::string, std::string>& a,
                                 const std::map<std::string, std::string>& b) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : a)
    if (!b.count(name) || b.at(name) != bytes) out.push_back(name);
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) out.push_back(name);
  return out;
}

}  // namespace

// The manager killed while the cutting program works through ten parts of
// a drawing of 2,000 figures: the tool says so and ends as cancelled within
// seconds, and the parts and the list of the division before are there
// byte for byte.
TEST_F(VekldivIntegration, AManagerKilledMidDivisionEndsTheToolAndLeavesTheEarlierParts) {
  ASSERT_TRUE(tftest::BigDrawing(dir_ + "/BIG.DRW", 1000, 250, 2000));
  const std::string frame = dir_ + "/BIG.WF";
  const progrun::Outcome made = Run("vekframe", {"new", frame, "102", dir_ + "/BIG.DRW"});
  ASSERT_EQ(made.code, 0) << made.err;
  const std::string script = "type=14012:100;click=14013;102";
  const progrun::Outcome earlier = Tool(frame, script);
  ASSERT_EQ(earlier.code, 102) << earlier.err;
  const std::string tmp = dir_ + "/r/tmp/102";
  const std::map<std::string, std::string> before = tftest::FolderFiles(tmp);
  ASSERT_EQ(before.count("BIG.END"), 1u);
  ASSERT_EQ(before.count("BIG_P10.001"), 1u);
  const int32_t manager = tftest::ManagerPid();
  ASSERT_GT(manager, 0);

  setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
  tftest::BackgroundProgram tool("vekldiv", {frame}, dir_);
  unsetenv("VEK_TOOLSCRIPT");
  ASSERT_TRUE(tool.started());
  // The first part of ten written (aside, or in the earlier one's place):
  // the cutting is under way.
  auto under_way = [&] {
    return std::filesystem::exists(tmp + "/LDIVWORK/BIG_P01.001") || Bytes(tmp + "/BIG_P01.001") != before.at("BIG_P01.001");
  };
  ASSERT_TRUE(WaitFor([&] { return under_way() || tool.Ended(); }, 120000));
  ASSERT_FALSE(tool.Ended()) << tool.code() << tool.err();
  ASSERT_EQ(kill(manager, SIGKILL), 0);
  EXPECT_TRUE(WaitFor([&] { return tool.Ended(); }, 10000)) << "still running 10 s on";
  EXPECT_EQ(tool.code(), 100) << tool.err();
  const std::string err = tool.err();
  EXPECT_NE(err.find(U8(u8"図面データベースの管理プログラムが終了したため、長尺分割を中止します。")), std::string::npos)
      << err;
  EXPECT_NE(err.find("veklseat: the drawing-database manager ended while the part"), std::string::npos) << err;
  EXPECT_EQ(Changed(before, tftest::FolderFiles(tmp)), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(tmp + "/LDIVWORK"));
}

// The cutter works for its division alone: a division killed while it cuts
// takes it along at once, so nothing writes into the work folder that the
// next division clears.
TEST_F(VekldivIntegration, ADivisionKilledTakesItsCutterWithIt) {
  ASSERT_TRUE(tftest::BigDrawing(dir_ + "/BIG.DRW", 1000, 250, 2000));
  const std::string frame = dir_ + "/BIG.WF";
  const progrun::Outcome made = Run("vekframe", {"new", frame, "102", dir_ + "/BIG.DRW"});
  ASSERT_EQ(made.code, 0) << made.err;
  // The cutter, orphaned, becomes this process's child: its end is seen.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  setenv("VEK_TOOLSCRIPT", "type=14012:100;click=14013;102", 1);
  tftest::BackgroundProgram tool("vekldiv", {frame}, dir_);
  unsetenv("VEK_TOOLSCRIPT");
  ASSERT_TRUE(tool.started());
  // The cutter that vekldiv started, by its parent.
  auto cutter = [&]() -> pid_t {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string stat = progrun::ReadFile(entry.path().string() + "/stat");
      const size_t close = stat.rfind(')');
      int parent = 0;
      if (stat.find("(veklseat)") != std::string::npos && close != std::string::npos &&
          std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent) == 1 && parent == tool.pid())
        return static_cast<pid_t>(std::stol(name));
    }
    return 0;
  };
  pid_t seat = 0;
  ASSERT_TRUE(WaitFor([&] { return (seat = cutter()) > 0 || tool.Ended(); }, 120000));
  ASSERT_GT(seat, 0) << tool.code() << tool.err();
  ASSERT_EQ(kill(tool.pid(), SIGKILL), 0);
  // It is this process's once vekldiv's end has handed it over.
  int status = 0;
  const bool reaped = WaitFor([&] { return waitpid(seat, &status, WNOHANG) == seat; }, 10000);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_TRUE(reaped);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}
