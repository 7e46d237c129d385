// The golden page script printed by drvvkprn to the file printer: one PDF
// of two pages (A4 then A3, both landscape) whose text and pixels hold; a
// sheet too long to be held at once still makes one page.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "driver/printout/tests/golden_pages.h"
#include "driver/printout/tests/image_page.h"
#include "driver/printout/tests/script_sections.h"
#include "driver/printout/tests/stage_root.h"

class GoldenIntegration : public StageRoot {
 protected:
  // A page's size in pixels at 72 dpi and its ink: pixels not white, and of
  // those the coloured ones.
  struct Ink {
    int width = 0, height = 0;
    long ink = 0, colour = 0;
  };
  std::vector<Ink> InkOf(const std::string& pdf) {
    std::vector<Ink> pages;
    std::filesystem::remove_all(dir_ + "/ink");
    std::filesystem::create_directories(dir_ + "/ink");
    if (Tool("/usr/bin/pdftoppm", {"-r", "72", "-png", pdf, dir_ + "/ink/p"}).code != 0) return pages;
    for (int n = 1;; ++n) {
      GoldenImage image;
      if (!Golden_LoadPng(dir_ + "/ink/p-" + std::to_string(n) + ".png", &image)) break;
      Ink ink;
      ink.width = image.width, ink.height = image.height;
      for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        const int low = std::min({image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]});
        const int high = std::max({image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]});
        if (low < 192) ++ink.ink;
        if (high - low > 64) ++ink.colour;
      }
      pages.push_back(ink);
    }
    return pages;
  }
  // A script printed by drvvkprn: the run, and the pages of the PDF it made
  // (none without one).
  struct Printed {
    progrun::Outcome run;
    std::vector<Ink> pages;
  };
  Printed Print(const std::string& script) {
    for (const std::string& pdf : Files("print/pdf")) std::filesystem::remove(pdf);
    const std::string path = dir_ + "/ink.pmp";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << script;
    Printed printed;
    printed.run = Run("drvvkprn", {path});
    const std::vector<std::string> pdfs = Files("print/pdf");
    if (pdfs.size() == 1) printed.pages = InkOf(pdfs[0]);
    return printed;
  }
};

TEST_F(GoldenIntegration, GoldenScriptMakesOneTwoPagePdf) {
  auto run = Run("drvvkprn", {PRINTOUT_TESTDATA "/golden.pmp"});
  ASSERT_EQ(run.code, 0) << run.err;
  std::vector<std::string> pdfs = Files("print/pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string pdf = pdfs[0];
  auto info = Tool("/usr/bin/pdfinfo", {"-f", "1", "-l", "2", pdf});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("1 size:  841.89 x 595.276 pts"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("2 size:  1190.55 x 841.89 pts"), std::string::npos) << info.out;
  auto text = Tool("/usr/bin/pdftotext", {pdf, "-"});
  EXPECT_NE(text.out.find(reinterpret_cast<const char*>(u8"印刷テスト")), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(reinterpret_cast<const char*>(u8"２ページ目")), std::string::npos) << text.out;
  ASSERT_EQ(Tool("/usr/bin/pdftoppm", {"-r", "72", "-png", pdf, dir_ + "/page"}).code, 0);
  for (int page = 1; page <= 2; ++page) {
    GoldenImage got, want;
    ASSERT_TRUE(Golden_LoadPng(dir_ + "/page-" + std::to_string(page) + ".png", &got));
    const std::string golden = Golden_Png(page);
    if (std::getenv("PRINTOUT_WRITE_GOLDEN")) std::filesystem::copy_file(
        dir_ + "/page-" + std::to_string(page) + ".png", golden, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(Golden_LoadPng(golden, &want)) << golden;
    EXPECT_LE(Golden_Differing(got, want), 0.01) << "page " << page;
  }
}

TEST_F(GoldenIntegration, ProgramArguments) {
  auto help = Run("drvvkprn", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: drvvkprn"), std::string::npos);
  auto wrong = Run("drvvkprt", {"a", "b"});
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.err.find("'b'"), std::string::npos);
  EXPECT_EQ(Run("drvvkprn", {"--verbose"}).code, 2);
  EXPECT_EQ(Run("drvvkprn", {}).code, 0);
  EXPECT_TRUE(Files("print/pdf").empty());
}

// A script the stage cannot read or that is no page script puts nothing out
// and fails naming the file and the fault (exit 0 told the plot driver the
// sheet was put out).
TEST_F(GoldenIntegration, UnreadableOrDamagedScriptFailsNamingTheFile) {
  const std::string golden = progrun::ReadFile(PRINTOUT_TESTDATA "/golden.pmp");
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    const char* words;
  };
  const Case cases[] = {
      {"missing.pmp", "", "cannot read"},
      {"garbage.pmp", "%PDF-1.4 not a script\r\n", ":1: not a page script"},
      {"cut.pmp", golden.substr(0, golden.size() / 2), "not a page script"},
      {"lf.pmp", "DRVVKPRN_START\n", ":1: not a page script: the script ends without DRVVKPRN_END"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/" + c.name;
    if (!c.bytes.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
    for (const char* program : {"drvvkprn", "drvvkprt"}) {
      auto run = Run(program, {path});
      EXPECT_EQ(run.code, 4) << program;
      EXPECT_NE(run.err.find(std::string(program) + ": "), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.name), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
    }
  }
  EXPECT_TRUE(Files("print/pdf").empty());
}

// Scripts of other makers than the plot driver, which the stage reads as
// they stand: each prints (exit 0, its PDF), and pagescript-check takes it,
// with a warning where the stage passes a line over or reads it otherwise.
TEST_F(GoldenIntegration, ScriptsOfOtherMakersPrintAsTheyStand) {
  std::filesystem::create_directories(root_ + "/data");
  ASSERT_TRUE(WriteTestBmp(root_ + "/data/pic.bmp", {{0xFF0000, 0x00FF00}, {0x0000FF, 0}}, 24));
  const std::string draft = prntest::DraftSection("0 0 0 0 35\r\n2 1000 1000 20000 1000\r\n");
  const std::string plain = "DRVVKPRN_START\r\n" + prntest::InitSection() + draft + "DRVVKPRN_END\r\n";
  auto with = [&plain](const std::string& from, const std::string& to) {
    std::string s = plain;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  std::string lf = plain;
  for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
  std::string image = prntest::ImageSection("FILENAME = [C:\\data\\pic.bmp]\r\nOFFSET_EX = 2000\r\nOFFSET_EY = 2000\r\n"
                                            "CLR_2_FLG = 1\r\n");
  image.insert(image.find("GO_IMAGE"), "CLR_2_METHOD = 1\r\n");
  struct Case {
    const char* name;
    std::string script;
    bool warned;
    int pages;
  };
  const Case cases[] = {
      {"LF line ends", lf, false, 1},
      {"unknown key", with("MONOCHROME = 0\r\n", "MONOCHROME = 0\r\nCOLOUR_PROFILE = 3\r\n"), true, 1},
      {"unknown record code", with("2 1000", "12 1 2 3\r\n2 1000"), true, 1},
      {"line type 7", with("2 1000", "-2 7 100 100 0\r\n2 1000"), true, 1},
      {"record -50", with("2 1000", "-50 1 2 3 4\r\n2 1000"), true, 1},
      {"second BIND_POS", with("BIND_POS = 0\r\n", "BIND_POS = 0\r\nBIND_POS = 2\r\n"), true, 1},
      {"second BIND_SIZE, which the stage never uses", with("BIND_SIZE = 0\r\n", "BIND_SIZE = 0\r\nBIND_SIZE = 5\r\n"),
       false, 1},
      {"property file unbracketed", with("PROPERTY_FILE = []", "PROPERTY_FILE = xABCx"), true, 1},
      {"page size in blanks",
       with("DRVVKPRN_END", "DRVVKPRN_PAGE_SIZE_CHG = 420 ,\t297\r\nDRVVKPRN_PAGE_CHANGE\r\n" + draft + "DRVVKPRN_END"),
       false, 2},
      {"line before the start", "; page 1\r\n" + plain, true, 1},
      {"empty line after the end", plain + "\r\n", true, 1},
      {"two-colour method", with(draft, image + draft), false, 1},
  };
  // Each page holds the one line, as the plain script's page does; the
  // pasted image adds its own.
  const Printed reference = Print(plain);
  ASSERT_EQ(reference.pages.size(), 1u) << reference.run.err;
  const long line_ink = reference.pages[0].ink;
  ASSERT_GT(line_ink, 200);
  std::vector<std::string> before = Files("print/pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/other.pmp";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.script;
    auto check = Run("pagescript-check", {path});
    EXPECT_EQ(check.code, 0) << check.err;
    EXPECT_EQ(check.err.find(": warning: ") != std::string::npos, c.warned) << check.err;
    auto run = Run("drvvkprn", {path});
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<std::string> pdfs = Files("print/pdf");
    ASSERT_EQ(pdfs.size(), before.size() + 1);
    std::string made;
    for (const std::string& pdf : pdfs)
      if (std::find(before.begin(), before.end(), pdf) == before.end()) made = pdf;
    before = pdfs;
    auto info = Tool("/usr/bin/pdfinfo", {"-f", "1", "-l", "2", made});
    EXPECT_NE(info.out.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos) << info.out;
    if (c.pages == 2) {
      EXPECT_NE(info.out.find("2 size:  1190.55 x 841.89 pts"), std::string::npos) << info.out;
    }
    const std::vector<Ink> pages = InkOf(made);
    ASSERT_EQ(pages.size(), size_t(c.pages));
    for (const Ink& page : pages) {
      if (c.script.find("GO_IMAGE") != std::string::npos)
        EXPECT_GT(page.ink, line_ink);
      else
        EXPECT_EQ(page.ink, line_ink);
    }
  }
}

// Lines written otherwise than the plot driver writes them, read as the
// stage scans them: each case prints the ink of the line the plot driver
// would have written for it (the same page, the same pixels), and what is
// passed over is told on standard error. What would print wrong data is
// refused: nothing is put out.
TEST_F(GoldenIntegration, ScriptsReadAsTheStageScansThemPrintTheirInk) {
  const std::string line = "2 1000 1000 20000 1000\r\n";
  auto script = [](const std::string& keys, const std::string& records) {
    return "DRVVKPRN_START\r\n" + prntest::InitSection(keys) + prntest::DraftSection(records) + "DRVVKPRN_END\r\n";
  };
  auto edit = [](std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  const std::string plain = script("", "0 0 0 0 35\r\n" + line);
  const std::string red = script("", "0 255 0 0 35\r\n" + line);
  const std::string red_mono = script("MONOCHROME = 1\r\n", "0 255 0 0 35\r\n" + line);
  // A filled square 40 mm wide, its left edge at x (1/100 mm).
  auto square = [](int x) {
    auto p = [x](int dx, int y) { return std::to_string(x + dx) + " " + std::to_string(y); };
    return "16 " + p(2000, 5000) + " 3000 ST\r\n2 " + p(0, 3000) + " " + p(4000, 3000) + "\r\n2 " + p(4000, 3000) +
           " " + p(4000, 7000) + "\r\n2 " + p(4000, 7000) + " " + p(0, 7000) + "\r\n2 " + p(0, 7000) + " " +
           p(0, 3000) + "\r\n16 0 0 0 ED\r\n";
  };
  const std::string solid = "-3 0 0 0 1 100 0.000000 0 0\r\n", half = "-3 0 0 0 1 50 0.000000 0 0\r\n";
  const std::string hatch = "-3 0 0 0 2 100 0.785398 300 25\r\n";
  const std::string text = "-4 500 700\r\n7 1000 9000 9000 9000 0.000000 [ABC]\r\n";
  struct Case {
    const char* name;
    std::string script;
    std::string as;  // what the plot driver writes for it; empty: refused
    bool told;       // a warning on standard error
  };
  const Case cases[] = {
      {"a tab between fields", edit(plain, line, "2\t1000 1000 20000 1000\r\n"), plain, false},
      {"a leading blank", edit(plain, line, " " + line), plain, false},
      {"two blanks between fields", edit(plain, line, "2  1000  1000 20000  1000\r\n"), plain, false},
      {"words with trailing blanks", edit(edit(plain, "GO_DRAFT\r\n", "GO_DRAFT \r\n"), "DRVVKPRN_START", "DRVVKPRN_START\t"), plain, false},
      {"a key with a leading blank", edit(red_mono, "MONOCHROME = 1", " MONOCHROME = 1"), red_mono, false},
      {"a flag other than 1", edit(red_mono, "MONOCHROME = 1", "MONOCHROME = 2"), red_mono, false},
      {"signs, leading zeros and reals", edit(edit(plain, line, "+2 01000 1000.0 +20000 01000\r\n"), "PAPER_Y = 210", "PAPER_Y = +0210"), plain, false},
      {"an integer key as a real", edit(plain, "COPIES = 1", "COPIES = 1.0"), plain, false},
      {"extra trailing fields", edit(plain, line, "2 1000 1000 20000 1000 7 7\r\n"), plain, true},
      {"the last line without its line end", plain.substr(0, plain.size() - 2), plain, false},
      {"the driver's solid line type", edit(plain, line, "-2 0 0.000000 0.000000 0.000000\r\n" + line), plain, false},
      {"a dashed line type in tabs", edit(plain, line, "-2\t1 300\t0 0\r\n" + line), edit(plain, line, "-2 1 300 0 0\r\n" + line), false},
      {"a pen width below zero", edit(plain, "0 0 0 0 35", "0 0 0 0 -200"), edit(plain, "0 0 0 0 35", "0 0 0 0 200"), false},
      {"a text angle of 0", edit(plain, line, line + edit(text, "0.000000", "0")), edit(plain, line, line + text), false},
      {"text bits it does not know", edit(plain, line, line + "-41 17\r\n-42 9\r\n" + text),
       edit(plain, line, line + "-41 1\r\n-42 1\r\n" + text), false},
      {"arc direction 0", edit(plain, line, line + "33 15000 10000 10000 10000 10000 15000 0\r\n"),
       edit(plain, line, line + "33 15000 10000 10000 10000 10000 15000 2\r\n"), false},
      {"two faces after one -3", edit(plain, line, line + solid + square(0) + square(10000)),
       edit(plain, line, line + solid + square(0) + solid + square(10000)), false},
      {"paint kind 4", edit(plain, line, line + "-3 0 0 0 4 100 0.000000 0 0\r\n" + square(0)), plain, false},
      {"a density over 100", edit(plain, line, line + half + square(0) + hatch + square(10000) + edit(half, " 50 ", " 150 ") + square(20000)),
       edit(plain, line, line + half + square(0) + hatch + square(10000) + half + square(20000)), false},
      {"keys the stage never uses", edit(plain, "MIRROR = 0", "MIRROR = 9\r\nSCALE_X = 1"), plain, false},
      {"colour 300", edit(plain, "0 0 0 0 35", "0 300 0 0 35"), "", false},
      {"a broken character", edit(plain, line, line + "-10 [\x82 ]\r\n"), "", false},
      {"a CR inside a line", edit(plain, line, "2 1000 1000\r20000 1000\r\n"), "", false},
      {"a framing error", edit(plain, "FINISH_DRAFT\r\n", ""), "", false},
  };
  std::map<std::string, Printed> written;  // the plot driver's scripts, each printed once
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Printed got = Print(c.script);
    if (c.as.empty()) {
      EXPECT_EQ(got.run.code, 4) << got.run.err;
      EXPECT_TRUE(got.pages.empty());
      continue;
    }
    ASSERT_EQ(got.run.code, 0) << got.run.err;
    EXPECT_EQ(got.run.err.find(": warning: ") != std::string::npos, c.told) << got.run.err;
    if (!written.count(c.as)) written[c.as] = Print(c.as);
    const Printed& want = written[c.as];
    ASSERT_EQ(want.run.code, 0) << want.run.err;
    ASSERT_EQ(got.pages.size(), 1u);
    ASSERT_EQ(want.pages.size(), 1u);
    EXPECT_GT(want.pages[0].ink, 200);
    EXPECT_EQ(got.pages[0].width, want.pages[0].width);
    EXPECT_EQ(got.pages[0].height, want.pages[0].height);
    EXPECT_EQ(got.pages[0].ink, want.pages[0].ink);
    EXPECT_EQ(got.pages[0].colour, want.pages[0].colour);
  }
  // What the cases stand on: the red line has colour and the monochrome
  // one none; each other form the plot driver writes adds to the line's
  // ink or takes from it.
  EXPECT_GT(Print(red).pages.at(0).colour, 100);
  EXPECT_EQ(written.at(red_mono).pages.at(0).colour, 0);
  const long line_ink = written.at(plain).pages.at(0).ink;
  for (const auto& [as, printed] : written)
    if (as != plain && as != red_mono) {
      EXPECT_NE(printed.pages.at(0).ink, line_ink) << as;
    }
}

// Figures reaching billions of units past the page print in moments what
// the same figures ending just past the page print: faces filled solid, in
// a density and hatched, dashed lines, and the outlines fuzzing found.
TEST_F(GoldenIntegration, FiguresFarPastThePagePrintWhatIsOnIt) {
  const std::string far = "2147483647";
  // A face from x 2000 to 6000, from y 3000 up to `top`.
  auto face = [](const std::string& fill, const std::string& top) {
    return fill + "16 4000 5000 0 ST\r\n2 2000 3000 6000 3000\r\n2 6000 3000 6000 " + top + "\r\n2 6000 " + top +
           " 2000 " + top + "\r\n2 2000 " + top + " 2000 3000\r\n16 0 0 0 ED\r\n";
  };
  // A dashed line along y 8000 from `start` to x 20000; -1000000000 (the
  // stage's bound) and -400 are whole periods of both pitches apart.
  auto dashed = [](int pitch, const std::string& start) {
    return "0 0 0 0 35\r\n-2 1 " + std::to_string(pitch) + " 0 0\r\n2 " + start + " 8000 20000 8000\r\n";
  };
  // The outline fuzzing found: a figure out to y = -(2^31 - 1) and back, a
  // triangular hole.
  auto found = [](const std::string& first) {
    return "-3 245 229 207 1 100 0.000000 0 0\r\n16 0 3660 0 ST\r\n2 " + first + "\r\n2 28310 -2147483647 0 3660\r\n"
           "16 0 0 0 HS\r\n2 2831 6491 5662 6491\r\n2 5662 6491 5662 9322\r\n2 5662 9322 2831 6491\r\n"
           "16 0 0 0 HE\r\n16 0 0 0 ED\r\n";
  };
  auto paint = [](const std::string& records) {
    return "PAINT_SECTION_START\r\nCMS_FILENAME = []\r\nCMS_GAMMUT = 0\r\nGO_PAINT\r\n" + records +
           "FINISH_PAINT\r\nPAINT_SECTION_END\r\n";
  };
  struct Case {
    const char* name;
    std::string section;  // with the far numbers
    std::string near;     // the same ending just past the page
    bool ink;             // the page has ink
  };
  const std::string solid = "-3 0 0 0 1 100 0.000000 0 0\r\n", half = "-3 200 0 0 1 50 0.000000 0 0\r\n";
  const std::string hatch = "-3 0 0 0 2 100 0.785398 1 25\r\n";
  const Case cases[] = {
      {"a solid face up past the page", prntest::DraftSection(face(solid, far)),
       prntest::DraftSection(face(solid, "30000")), true},
      {"a face in a density down past the page", prntest::DraftSection(face(half, "-" + far)),
       prntest::DraftSection(face(half, "-30000")), true},
      {"a hatched face past the page", prntest::DraftSection(face(hatch, far)),
       prntest::DraftSection(face(hatch, "30000")), true},
      {"a dashed line from far left, fine pitch", prntest::DraftSection(dashed(2, "-" + far)),
       prntest::DraftSection(dashed(2, "-400")), true},
      {"a dashed line from far left", prntest::DraftSection(dashed(300, "-" + far)),
       prntest::DraftSection(dashed(300, "-400")), true},
      {"the outline found first", paint(found("0 3660 28310 -2147483647")), paint(found("0 3660 28310 -30000")),
       false},
      {"the outline found second", paint(found("0 2147483647 28310 3660")), paint(found("0 30000 28310 3660")),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Printed got = Print("DRVVKPRN_START\r\n" + prntest::InitSection() + c.section + "DRVVKPRN_END\r\n");
    const Printed want = Print("DRVVKPRN_START\r\n" + prntest::InitSection() + c.near + "DRVVKPRN_END\r\n");
    ASSERT_EQ(got.run.code, 0) << got.run.err;
    ASSERT_EQ(want.run.code, 0) << want.run.err;
    ASSERT_EQ(got.pages.size(), 1u);
    ASSERT_EQ(want.pages.size(), 1u);
    EXPECT_EQ(want.pages[0].ink > 200, c.ink) << want.pages[0].ink;
    EXPECT_EQ(got.pages[0].ink, want.pages[0].ink);
    EXPECT_EQ(got.pages[0].colour, want.pages[0].colour);
  }
}

// A text stretched past what a font can be set to (here 100 times its
// height of 283 mm) is drawn as outlines: the page prints with the texts
// around it. The fuzzed "AB" lies wholly right of the page; a "B" set far
// left lays its stem over it.
TEST_F(GoldenIntegration, TextStretchedPastWhatAFontTakesPrintsItsOutlines) {
  const std::string around = "0 0 0 0 35\r\n2 2000 3000 20000 3000\r\n-4 250 350\r\n7 2000 12000 8000 12000 0.0 [AB]\r\n";
  const std::string stretched = "-4 16777216 28296\r\n";
  auto print = [&](const std::string& records) {
    return Print("DRVVKPRN_START\r\n" + prntest::InitSection() + prntest::DraftSection(records) + "DRVVKPRN_END\r\n");
  };
  const Printed plain = print(around);
  const Printed found = print(stretched + "7 1000 10000 20000 10000 0.0 [AB]\r\n" + around);
  const Printed far_left = print(stretched + "7 -300000 10000 20000 10000 0.0 [B]\r\n" + around);
  for (const Printed* p : {&plain, &found, &far_left}) {
    ASSERT_EQ(p->run.code, 0) << p->run.err;
    ASSERT_EQ(p->pages.size(), 1u);
  }
  EXPECT_GT(plain.pages[0].ink, 200);
  EXPECT_EQ(found.pages[0].ink, plain.pages[0].ink);
  EXPECT_GT(far_left.pages[0].ink, plain.pages[0].ink + 10000) << plain.pages[0].ink;
}

// pagescript-check and the stage take and refuse the same scripts: damaged
// copies of the golden script through both programs.
TEST_F(GoldenIntegration, StageAndCheckerAgreeOnDamagedScripts) {
  const std::string golden = progrun::ReadFile(PRINTOUT_TESTDATA "/golden.pmp");
  std::mt19937 random(1213);
  int accepted = 0, refused = 0;
  for (int n = 0; n < 30; ++n) {
    std::string s = golden;
    const size_t at = random() % s.size();
    switch (n % 5) {
      case 0: s[at] = "0 -[]\r\n9."[random() % 10]; break;
      case 1: s.erase(at, 1); break;
      case 2: s.insert(at, 1, s[at]); break;
      case 3: s[at] = static_cast<char>(s[at] ^ 1); break;
      default: s.resize(at); break;
    }
    const std::string path = dir_ + "/m" + std::to_string(n) + ".pmp";
    std::ofstream(path, std::ios::binary) << s;
    auto check = Run("pagescript-check", {path});
    auto stage = Run("drvvkprn", {path});
    ASSERT_TRUE(check.code == 0 || check.code == 1) << check.err;
    EXPECT_EQ(stage.code, check.code == 0 ? 0 : 4) << "mutation " << n << "\n" << check.err << stage.err;
    (check.code == 0 ? accepted : refused)++;
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(Files("print/pdf").size(), size_t(accepted));
}

// A sheet of more figures than the printer holds at once is still one page
// of its size with all its text, however its drawing was handed over.
TEST_F(GoldenIntegration, LongSheetIsOnePageWithAllItsText) {
  std::string records = "-4 250 350\r\n";
  char line[96];
  for (int i = 0; i < 24000; ++i) {
    const long x = (i * 7919L) % 28000, y = (i * 104729L) % 19000;
    if (i % 400 == 399) {
      std::snprintf(line, sizeof line, "7 %ld %ld %ld %ld 0.000000 [L-%d]\r\n", x, y, x + 1000, y, i / 400);
    } else {
      std::snprintf(line, sizeof line, "2 %ld %ld %ld %ld\r\n", x, y, x + 1500, y + 730);
    }
    records += line;
  }
  const std::string path = dir_ + "/long.pmp";
  std::ofstream(path, std::ios::binary) << "DRVVKPRN_START\r\n"
                                        << prntest::InitSection("PAPER_X = 420\r\nPAPER_Y = 297\r\n")
                                        << prntest::DraftSection(records) << "DRVVKPRN_END\r\n";
  auto run = Run("drvvkprn", {path});
  ASSERT_EQ(run.code, 0) << run.err;
  std::vector<std::string> pdfs = Files("print/pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  auto info = Tool("/usr/bin/pdfinfo", {"-f", "1", "-l", "1", pdfs[0]});
  EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("1 size:  1190.55 x 841.89 pts"), std::string::npos) << info.out;
  // The labels in drawing order (the stage puts a text's characters apart).
  auto text = Tool("/usr/bin/pdftotext", {"-raw", pdfs[0], "-"});
  std::string drawn, labels;
  for (char c : text.out)
    if (c != ' ') drawn += c;
  for (int n = 0; n < 60; ++n) labels += "L-" + std::to_string(n) + "\n";
  EXPECT_NE(drawn.find(labels), std::string::npos) << drawn;
}

// A page that cannot be ended (the file it goes into may not grow: a full
// disk) fails the sheet in words, the cause and the file named, and puts
// out nothing: the run is never reported as printed.
TEST_F(GoldenIntegration, APageThatCannotBeWrittenFailsTheSheet) {
  std::string records = "0 0 0 0 35\r\n";
  char line[96];
  for (int i = 0; i < 40000; ++i) {
    const long x = (i * 7919L) % 28000, y = (i * 104729L) % 19000;
    std::snprintf(line, sizeof line, "2 %ld %ld %ld %ld\r\n", x, y, x + 1500, y + 730);
    records += line;
  }
  const std::string path = dir_ + "/big.pmp";
  std::ofstream(path, std::ios::binary) << "DRVVKPRN_START\r\n" << prntest::InitSection()
                                        << prntest::DraftSection(records) << "DRVVKPRN_PAGE_CHANGE\r\n"
                                        << prntest::DraftSection("2 1000 1000 20000 1000\r\n") << "DRVVKPRN_END\r\n";
  // Files of the stage may not grow past 200 KB; the first page is larger.
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 200 * 1024;
  signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  auto run = Run("drvvkprn", {path});
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.err.find(reinterpret_cast<const char*>(u8"印刷できませんでした (")), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(".pdf"), std::string::npos) << run.err;
  EXPECT_TRUE(Files("print/pdf").empty());
}
