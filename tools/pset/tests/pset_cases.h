// What vekpset does for its operator, as cases that run on any bench: the
// dialog tests run the tool in this process over the manager's handler and
// a scripted device main program, the integration tests run the program
// with the real manager and device main program. A bench makes frame files
// over its sample drawing (400 x 300, machine 102) and runs the tool on
// them with a script.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawlib/render/monitor_sink.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/kernel/tests/program_run.h"

namespace psetcases {

constexpr size_t kRecord = 3210;

// Boxes and the runner's lines are written in UTF-8.
inline std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

template <typename T>
T At(const std::string& bytes, size_t offset) {
  T value{};
  if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The placement block (1720..1890) against its committed copy: origin,
// angle and scales at 1185, the matrix at 1227, the face at 1375.
inline void ExpectCommitted(const std::string& bytes) {
  EXPECT_EQ(bytes.substr(1720, 42), bytes.substr(1185, 42));
  EXPECT_EQ(bytes.substr(1763, 128), bytes.substr(1227, 128));
  EXPECT_EQ(bytes[1762], bytes[1375]);
}

// The placement a fit left in a record: its method (1355), origin, angle
// (radians) and scales (1720..1752).
inline void ExpectPlacement(const std::string& bytes, int16_t method, double x, double y, double angle, double scale_x,
                            double scale_y) {
  EXPECT_EQ(At<int16_t>(bytes, 1355), method);
  const double want[5] = {x, y, angle, scale_x, scale_y};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(At<double>(bytes, 1720 + 8 * i), want[i], 1e-9) << "record " << 1720 + 8 * i;
}

class Bench {
 public:
  virtual ~Bench() = default;
  // DIR/NAME: two sheets over the sample drawing (one with `one_sheet`),
  // record bytes "OFF=[type:]V" set in each, record 1943 = drawing_kind
  // when it is not -1.
  virtual std::string Frame(const std::string& name, const std::vector<std::string>& sets = {}, int drawing_kind = -1,
                            bool one_sheet = false) = 0;
  // The tool on the frame with the script, as the spooler starts it.
  virtual progrun::Outcome Tool(const std::string& frame, const std::string& script) = 0;
  // Where the frames and the sample drawing lie; the root is DIR/root.
  virtual std::string Dir() const = 0;

  std::string Ini() const { return ReadAll(Dir() + "/root/ini/VEK102.INI"); }
  std::string Mtx() const { return Dir() + "/root/cabinet/2/102.MTX"; }
};

inline void MainDialogFieldsKeepTheirRules(Bench& b) {
  const std::string frame = b.Frame("FIELDS.WF");
  const progrun::Outcome run =
      b.Tool(frame, "type=20003:370;type=20004:25;type=20005:0.01;type=20001:12345;type=20002:-7;show=20003;"
                    "show=20004;show=20005;show=20001;type=20003:-30;key=enter;show=20003;type=20003:720.5;key=enter;"
                    "show=20003;digitize=12.5:7.25;show=20001;show=20002;click=20016;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.out.find("20003=10.00000\n20004=20.00000\n20005=0.05000\n20001=9999.000\n20003=0.00000\n"
                         "20003=0.50000\n20001=12.500\n20002=7.250\n"),
            std::string::npos)
      << run.out;
  const std::string after = ReadAll(frame);
  EXPECT_NEAR(At<double>(after, 1720), 12.5, 1e-9);
  EXPECT_NEAR(At<double>(after, 1728), 7.25, 1e-9);
  EXPECT_NEAR(At<double>(after, 1736), 0.5 * M_PI / 180, 1e-9);
  EXPECT_NEAR(At<double>(after, 1744), 20, 1e-9);
  EXPECT_NEAR(At<double>(after, 1752), 0.05, 1e-9);
  EXPECT_EQ(At<uint8_t>(after, 1762), 2);  // 裏
  ExpectCommitted(after);
}

inline void EnterGoesRoundTheFields(Bench& b) {
  // A minus typed after Enter lands in the field that got the focus.
  // Five times round from the angle comes back to it.
  const progrun::Outcome run = b.Tool(b.Frame("ENTER.WF"), "click=20001;key=enter;key=minus;show=20002;"
                                                           "click=20005;key=enter;key=minus;show=20001;click=20003;"
                                                           "key=enter;key=enter;key=enter;key=enter;key=enter;"
                                                           "key=minus;show=20003;cancel");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("20002=-\n20001=-\n20003=-\n"), std::string::npos) << run.out;
}

// Sub-kinds 5, 6 and 7 take no calibration: the button is greyed.
inline void SheetsOfSomeSubKindsTakeNoCalibration(Bench& b) {
  for (const char* sub : {"5", "6", "7"}) {
    SCOPED_TRACE(sub);
    const progrun::Outcome run =
        b.Tool(b.Frame(std::string("SUB") + sub + ".WF", {std::string("1718=i16:") + sub}), "click=20010;ok");
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.err.find("toolscript: step 1 'click=20010': control disabled: 20010"), std::string::npos)
        << run.err;
  }
}

inline void EveryRecordGetsTheWorkFieldReset(Bench& b) {
  const std::string frame =
      b.Frame("RESET.WF", {"3165=i16:-3", "2944=2", "1563=i16:15", "2949=f64:7.5", "2957=f64:8.5"});
  // Written back after Cancel too (the exit code tells the starter not to
  // read them).
  ASSERT_EQ(b.Tool(frame, "cancel").code, 0);
  const std::string after = ReadAll(frame);
  ASSERT_EQ(after.size(), 2 * kRecord);
  for (size_t r : {size_t(0), kRecord}) {
    EXPECT_EQ(At<int16_t>(after, r + 3165), 0);
    EXPECT_EQ(At<uint8_t>(after, r + 2944), 1);
    EXPECT_EQ(At<int16_t>(after, r + 1563), 0);
    EXPECT_EQ(At<double>(after, r + 2949), 0.0);
    EXPECT_EQ(At<double>(after, r + 2957), 0.0);
  }
}

inline void ThePreviousPlacementIsOneWholeRecord(Bench& b) {
  // Saved by 設定 with the second sheet current: the file is the first
  // record.
  const std::string saved = b.Frame("SAVE.WF");
  ASSERT_EQ(b.Tool(saved, "type=20001:55;select=200:2;type=20001:66;ok").code, 1);
  ASSERT_EQ(ReadAll(b.Mtx()), ReadAll(saved).substr(0, kRecord));
  const std::string good = ReadAll(b.Mtx());
  EXPECT_NEAR(At<double>(good, 1720), 55, 1e-9);
  // A file one byte short or long is no placement: nothing changes.
  for (size_t size : {kRecord - 1, kRecord + 1}) {
    std::string bytes = good;
    bytes.resize(size, '\0');
    std::ofstream(b.Mtx(), std::ios::binary | std::ios::trunc) << bytes;
    const std::string frame = b.Frame("RECALL.WF");
    const std::string before = ReadAll(frame);
    const progrun::Outcome run = b.Tool(frame, "click=20022;show=20001;ok");
    EXPECT_NE(run.out.find("20001=0.000\n"), std::string::npos) << size << run.out;
    // (1760 is the tool's own mark of a placement it wrote.)
    const std::string after = ReadAll(frame);
    EXPECT_EQ(after.substr(1720, 40), before.substr(1720, 40)) << size;
    EXPECT_EQ(after.substr(1763, 128), before.substr(1763, 128)) << size;
  }
  std::ofstream(b.Mtx(), std::ios::binary | std::ios::trunc) << good;
  const std::string frame = b.Frame("RECALL.WF");
  const progrun::Outcome run = b.Tool(frame, "click=20022;show=20001;ok");
  EXPECT_NE(run.out.find("20001=55.000\n"), std::string::npos) << run.out;
  // Recalled like every other change: written and committed.
  const std::string after = ReadAll(frame);
  EXPECT_NEAR(At<double>(after, 1720), 55, 1e-9);
  ExpectCommitted(after);
}

inline void TheFrameTwoPointFitWaitsForAllFourCorners(Bench& b) {
  std::filesystem::remove(b.Dir() + "/root/ini/VEK102.INI");
  const std::string frame = b.Frame("WAIT.WF");
  const std::string before = ReadAll(frame);
  const progrun::Outcome run =
      b.Tool(frame, "click=20006;type=21303:10;type=21304:20;type=21305:410;type=21301:0;show=21307;"
                    "type=21306:320;type=21301:0;show=21307;show=21311;type=21301:4;type=21302:0;show=21307;"
                    "click=2;wait=20006;click=20006;type=21301:5;click=1;wait=20006;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  // Nothing until the fourth coordinate; then the fit, and again with an
  // offset changed: the fit shown and taken is always the one of the
  // offsets shown.
  EXPECT_NE(run.out.find("21307=0.000\n21307=10.000\n21311=1.000000\n21307=6.000\n"), std::string::npos) << run.out;
  // 設定 without a fit wrote the offsets, and 取消 kept the fit out.
  EXPECT_NE(b.Ini().find("213_OffX=5.000000"), std::string::npos) << b.Ini();
  EXPECT_NE(b.Ini().find("213_OffY"), std::string::npos) << b.Ini();
  EXPECT_EQ(At<int16_t>(ReadAll(frame), 1355), At<int16_t>(before, 1355));
}

// A calibration accepted ends the tool with its sheared matrix; opened
// again, its corners shown on the device and closed with 設定, the sheet
// keeps it: nothing rebuilt its matrix from the values.
inline void ACalibrationEndsTheToolWithItsShearedMatrix(Bench& b) {
  const std::string frame = b.Frame("CALIB.WF");
  const progrun::Outcome run = b.Tool(frame, "click=20010;digitize=300:50;digitize=100:50;digitize=250:200;"
                                             "show=21616;show=21613;show=21615;msgbox=ok;click=1");
  ASSERT_EQ(run.code, 1) << run.err;
  for (const char* line : {"21616=45.00000\n", "21613=0.500000\n", "21615=0.500000\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  const std::string after = ReadAll(frame);
  EXPECT_EQ(At<int16_t>(after, 1355), 6);
  EXPECT_EQ(At<int16_t>(after, 1760), 2);
  EXPECT_EQ(At<int16_t>(after, 1225), 2);  // committed
  const double rows[16] = {0.5, 0, 0, 0, 0.5, 0.5, 0, 0, 0, 0, 1, 0, 100, 50, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(At<double>(after, 1763 + 8 * i), rows[i], 1e-9) << i;
  ExpectCommitted(after);
  EXPECT_NE(b.Ini().find("216_OffX"), std::string::npos);

  const std::string again = b.Dir() + "/CALIB2.WF";
  std::filesystem::copy_file(frame, again, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(b.Tool(again, "click=20019;click=23201;click=2;wait=20019;ok").code, 1);
  EXPECT_EQ(ReadAll(again).substr(1720, 171), after.substr(1720, 171));
}

inline void ADeclinedCalibrationStoresNothing(Bench& b) {
  std::filesystem::remove(b.Dir() + "/root/ini/VEK102.INI");
  const std::string frame = b.Frame("DECLINE.WF");
  const std::string before = ReadAll(frame);
  const progrun::Outcome run =
      b.Tool(frame, "click=20010;digitize=300:50;digitize=100:50;digitize=250:200;msgbox=cancel;click=1;click=2;"
                    "wait=20010;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  // The placement is the one read (1760 is the tool's own mark of it).
  const std::string after = ReadAll(frame);
  EXPECT_EQ(At<int16_t>(after, 1355), At<int16_t>(before, 1355));
  EXPECT_EQ(after.substr(1720, 40), before.substr(1720, 40));
  EXPECT_EQ(after.substr(1763, 128), before.substr(1763, 128));
  EXPECT_EQ(b.Ini().find("216_Off"), std::string::npos);
}

// A zero frame (the spooler's record of an empty list) and corners on one
// line: refused before anything is computed or stored.
inline void ACalibrationWithoutAPlacementIsRefused(Bench& b) {
  struct Case {
    std::string frame;
    const char* points;
  };
  const Case cases[] = {
      {b.Frame("BLANK.WF", {"118=f64:0", "126=f64:0"}, -1, true), "digitize=300:50;digitize=100:50;digitize=250:200"},
      {b.Frame("LINE.WF"), "digitize=300:50;digitize=100:50;digitize=0:50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    const std::string before = ReadAll(c.frame);
    const progrun::Outcome run =
        b.Tool(c.frame, std::string("click=20010;") + c.points + ";show=21617;msgbox=ok;click=1;wait=20010;cancel");
    // 設定 without a fit closes the dialog and the tool goes on.
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find(U8(u8"計算できません")), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("21617=0.000\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find(U8(u8"キャリブレーション合わせは")), std::string::npos);
    const std::string after = ReadAll(c.frame);
    EXPECT_EQ(At<int16_t>(after, 1355), At<int16_t>(before, 1355));
    EXPECT_EQ(after.substr(1763, 128), before.substr(1763, 128));
  }
}

// The angle correction on the vertical axis, the direction point straight
// right of the origin: 270 degrees, the offset taken off the origin, the
// sheet's own scales kept.
inline void TheAngleCorrectionKeepsTheScales(Bench& b) {
  const std::string frame = b.Frame("ANGLE.WF");
  ASSERT_EQ(b.Tool(frame, "type=20004:2;type=20005:3;ok").code, 1);
  const progrun::Outcome run =
      b.Tool(frame, "click=20009;click=21501;type=21503:5;type=21504:5;click=21505;digitize=100:50;digitize=200:50;"
                    "show=21511;click=1;wait=20009;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.out.find("21511=270.00000\n"), std::string::npos) << run.out;
  ExpectPlacement(ReadAll(frame), 5, 95, 45, 1.5 * M_PI, 2, 3);
  EXPECT_NE(b.Ini().find("215_OffX=5.000000"), std::string::npos);
}

// The arbitrary two-point fit in the drawing system: device points read,
// sheet points typed; (0, 0) and (100, 0) on (50, 50) and (50, 150) fit at
// 90 degrees and scale 1.
inline void TheDrawingSystemFitTakesTypedAndReadPoints(Bench& b) {
  const std::string frame = b.Frame("ANY.WF");
  const progrun::Outcome run =
      b.Tool(frame, "click=20008;click=21401;digitize=50:50;digitize=50:150;type=21405:0;type=21406:0;type=21407:100;"
                    "type=21408:0;click=21401;show=21413;show=21414;click=1;wait=20008;ok");
  ASSERT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.out.find("21413=90.00000\n21414=1.000000\n"), std::string::npos) << run.out;
  ExpectPlacement(ReadAll(frame), 8, 50, 50, M_PI / 2, 1, 1);
}

// The pixels in which two pictures of the host differ left of column
// `right` (all of them when it is -1); -1 when the pictures cannot be read.
inline long PixelsThatDiffer(const std::string& a, const std::string& b, long right = -1) {
  TestPng one, two;
  if (!ReadTestPng(a, &one, TestPngRows::Rgb) || !ReadTestPng(b, &two, TestPngRows::Rgb)) return -1;
  if (one.width != two.width || one.height != two.height) return -1;
  const long width = right < 0 ? one.width : std::min<long>(right, one.width);
  long count = 0;
  for (long y = 0; y < one.height; ++y)
    for (long x = 0; x < width; ++x)
      count += std::memcmp(&one.rows[size_t(y)][size_t(x) * 3], &two.rows[size_t(y)][size_t(x) * 3], 3) != 0;
  return count;
}

// Sheet points picked on the drawing: survey metres with 4 decimals,
// drawing millimetres with 3. While a point is picked the monitor shows the
// drawing alone; once the dialog closes the machine frame with the sheets'
// frames is back as it was, and the drawing's drafts are gone.
inline void PickedSheetPointsShowTheirSystemsDecimals(Bench& b) {
  const std::string survey = b.Frame("SURVEY.WF", {}, 2, true);
  const std::string before = b.Dir() + "/any-before.png", during = b.Dir() + "/any-during.png",
                    after = b.Dir() + "/any-after.png";
  const progrun::Outcome picked =
      b.Tool(survey, "snapshot=" + before + ";click=20007;click=21409;click=21405;mon=100:100;show=21405;snapshot=" +
                         during + ";click=2;wait=20007;snapshot=" + after +
                         ";click=20008;click=21409;click=21405;mon=100:100;show=21405;click=2;wait=20008;ok");
  ASSERT_EQ(picked.code, 1) << picked.err;
  const size_t first = picked.out.find("21405="), second = picked.out.find("21405=", first + 1);
  ASSERT_NE(second, std::string::npos) << picked.out;
  auto decimals = [&](size_t at) {
    const size_t dot = picked.out.find('.', at), end = picked.out.find('\n', at);
    return end - dot - 1;
  };
  EXPECT_EQ(decimals(first), 4u) << picked.out;
  EXPECT_EQ(decimals(second), 3u) << picked.out;
  EXPECT_GT(PixelsThatDiffer(before, during), 0);
  EXPECT_EQ(PixelsThatDiffer(before, after), 0);
  EXPECT_FALSE(std::filesystem::exists(b.Dir() + "/SAMPLE.Z01"));
  EXPECT_FALSE(std::filesystem::exists(b.Dir() + "/SAMPLE.D01"));
}

// The sample placed 800 mm in: its right part lies beyond the area of
// 1189 mm. The check holds the check drawing open while it moves figures
// into a temporary drawing of its own.
inline void TheFigureCheckListsWhatCrossesTheDevicesEdge(Bench& b) {
  const std::string before = b.Dir() + "/figure-before.png", during = b.Dir() + "/figure-during.png",
                    after = b.Dir() + "/figure-after.png";
  const progrun::Outcome beyond =
      b.Tool(b.Frame("FIG1.WF"), "type=20001:800;type=20002:0;place=20011;snapshot=" + before + ";click=20020;click=1;show=23302;snapshot=" +
                                     during + ";click=2;wait=20020;snapshot=" + after + ";ok");
  ASSERT_EQ(beyond.code, 1) << beyond.err;
  EXPECT_NE(beyond.out.find(U8(u8" 線分\n")), std::string::npos) << beyond.out;
  EXPECT_NE(beyond.err.find(U8(u8"個の図形がリミットオーバーします")), std::string::npos) << beyond.err;
  // The orientation monitor, left of the main dialog (whose Y field took
  // its value after the first picture), is back as it was once the check
  // has closed.
  const size_t at = beyond.out.find("place=20011=");
  ASSERT_NE(at, std::string::npos) << beyond.out;
  const long dialog = std::atol(beyond.out.c_str() + at + 12);
  EXPECT_GT(PixelsThatDiffer(before, during, dialog), 0);
  EXPECT_EQ(PixelsThatDiffer(before, after, dialog), 0);
  const progrun::Outcome inside =
      b.Tool(b.Frame("FIG2.WF"), "type=20001:100;type=20002:100;click=20020;click=1;wait=20020;ok");
  ASSERT_EQ(inside.code, 1) << inside.err;
  EXPECT_NE(inside.err.find(U8(u8"リミットオーバーは発生しません")), std::string::npos) << inside.err;
  // The check's drawing is gone with the dialog.
  EXPECT_FALSE(std::filesystem::exists(b.Dir() + "/SAMPLE.L01"));
}

// The colour drawn within one pixel of a place of the picture (black when
// nothing is).
inline std::array<int, 3> ColourNear(const TestPng& image, long x, long y) {
  for (long dy = -1; dy <= 1; ++dy)
    for (long dx = -1; dx <= 1; ++dx) {
      if (x + dx < 0 || y + dy < 0 || x + dx >= image.width || y + dy >= image.height) continue;
      const uint8_t* p = &image.rows[size_t(y + dy)][size_t(x + dx) * 3];
      if (p[0] || p[1] || p[2]) return {p[0], p[1], p[2]};
    }
  return {0, 0, 0};
}

// The monitor's colour of a pen number, as a picture's pixel holds it.
inline std::array<int, 3> PenColour(int pen) {
  const int32_t rgb = MonDraw_IndexColour(pen);
  return {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
}

// A change of the origin redraws the current frame where it now lies, and
// choosing another sheet swaps the pens of the current and the other frame.
inline void ChoosingAnotherSheetMarksItsFrameAsCurrent(Bench& b) {
  const std::string before = b.Dir() + "/before.png", after = b.Dir() + "/after.png";
  // Sheet 1 moved right, clear of sheet 2; each frame's right edge half way
  // up is read in both pictures.
  const progrun::Outcome run =
      b.Tool(b.Frame("SHEETS.WF"), "type=20001:500;type=20002:0;snapshot=" + before + ";select=200:2;snapshot=" + after +
                                   ";monpoint=900:150;monpoint=400:150;cancel");
  ASSERT_EQ(run.code, 0) << run.err;
  long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const size_t at1 = run.out.find("monpoint=900:150="), at2 = run.out.find("monpoint=400:150=");
  ASSERT_NE(at1, std::string::npos);
  ASSERT_NE(at2, std::string::npos);
  ASSERT_EQ(std::sscanf(run.out.c_str() + at1 + 17, "%ld,%ld", &x1, &y1), 2);
  ASSERT_EQ(std::sscanf(run.out.c_str() + at2 + 17, "%ld,%ld", &x2, &y2), 2);
  TestPng first, second;
  ASSERT_TRUE(ReadTestPng(before, &first, TestPngRows::Rgb));
  ASSERT_TRUE(ReadTestPng(after, &second, TestPngRows::Rgb));
  // The current sheet's frame is drawn with pen 1, the others with pen 6,
  // in the monitor's colours of those pen numbers; the pens change places
  // with the choice.
  const std::array<int, 3> pen1 = PenColour(1), pen6 = PenColour(6);
  EXPECT_EQ(ColourNear(first, x1, y1), pen1);
  EXPECT_EQ(ColourNear(first, x2, y2), pen6);
  EXPECT_EQ(ColourNear(second, x1, y1), pen6);
  EXPECT_EQ(ColourNear(second, x2, y2), pen1);
}

}  // namespace psetcases
