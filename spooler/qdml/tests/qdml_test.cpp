// Page information files, converters by extension, the bitmap header and
// conversions with scripted converter runs (no drawings made).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "drawlib/bmp_files.h"
#include "maker/imagefile/sample_files.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/kernel/named_objects.h"
#include "spooler/printers/printer_queues.h"
#include "spooler/qdml/bmp_info.h"
#include "spooler/qdml/qdml_document.h"
#include "spooler/qdml/qdml_inf.h"
#include "spooler/qdml/tests/qdml_fixture.h"
#include "tools/printerfiles/printer_query.h"

using namespace qdmltest;

namespace {

// Builds a page information file in CRLF lines with every key but LEVEL, so level keeps its
// default; Inf("A", 4, 1) gives SIZE_ID A, SIZE_NO 4, DIR 1, FREE_X 0, FREE_Y 0 and FileType 0.
std::string Inf(const std::string& size_id, int no, int dir, int fx = 0, int fy = 0, int type = 0) {
  return "SIZE_ID " + size_id + "\r\nSIZE_NO " + std::to_string(no) + "\r\nDIR " + std::to_string(dir) +
         "\r\nFREE_X " + std::to_string(fx) + "\r\nFREE_Y " + std::to_string(fy) + "\r\nFileType " +
         std::to_string(type) + "\r\n";
}

// Opens a conversion (ACROVER answering 4) whose converter run looks for
// the named mutex: true when the run found it held and it is free again
// after the open. A second handle of this process opens an existing mutex.
bool OpenHoldingOnlyDuringTheRun(const char* converter, const char* document, const char* mutex) {
  // Probes by creating the same name; GetLastError is read right after CreateMutexA, and the
  // probe's own handle is closed at once so it cannot keep the mutex alive into the next check.
  auto exists = [mutex] {
    HANDLE other = CreateMutexA(nullptr, FALSE, mutex);
    const bool found = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(other);
    return found;
  };
  bool held = false;
  // Every program the conversion starts comes here instead of running; the Acrobat version check
  // gets 4, and any other run samples the mutex while it should be held.
  Script() = [&](const std::string& program, const std::string&) {
    if (program.find("ACROVER") != std::string::npos) return 4;
    held = exists();
    return 0;
  };
  ConvPtr conv(QdmlConv_Open(kMid, converter, document, nullptr));
  // conv is still open here, so !exists() shows the mutex was released when the run ended, not
  // when the conversion closes.
  return conv && held && !exists();
}

void WriteEmf(const std::string& native_path) {
  // The frame is in hundredths of a millimetre, an A4 sheet of 210 x 297 mm.
  RECT frame{0, 0, 21000, 29700};
  HDC dc = CreateEnhMetaFileA(0, native_path.c_str(), &frame, nullptr);
  ASSERT_NE(dc, 0u);
  // The empty metafile is left on disk for the page scan; only the handle is freed.
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
}

// The file name of a suite path.
std::string Name(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

}  // namespace

TEST(QdmlInf, ReadsEachKeyByItsRule) {
  struct Case {
    const char* text;
    QdmlInfRecord want;
  };
  // The fields run series, size_no, dir, free_x, free_y, level, file_type, and level defaults to
  // 99. In the second case LEVEL 0 still yields 99 and DIR 7 reads as 0. In the free cases the
  // wider side gives dir 2 and a square gives dir 1.
  const Case cases[] = {
      {"SIZE_ID A\nSIZE_NO 4\nDIR 1\nFileType 2\n", {kQdmlSeriesA, 4, 1, 0, 0, 99, 2}},
      {"SIZE_ID B\r\nSIZE_NO 5\r\nDIR 7\r\nLEVEL 0\r\n", {kQdmlSeriesB, 5, 0, 0, 0, 99, 0}},
      // A free size takes its orientation from its sides, whatever DIR says.
      {"SIZE_ID F\nDIR 1\nFREE_X 420\nFREE_Y 297\nLEVEL 3\n", {kQdmlSeriesFree, 0, 2, 420, 297, 3, 0}},
      {"SIZE_ID Free\nDIR 2\nFREE_X 100\nFREE_Y 100\n", {kQdmlSeriesFree, 0, 1, 100, 100, 99, 0}},
      // Keys compare with case; unknown ones are skipped.
      {"size_id A\nSIZE_ID X\nCOLOR 1\nFileType 1\n", {0, 0, 0, 0, 0, 99, 1}},
  };
  tftest::ScratchRoot root("vek-qdml-inf");
  const std::string path = root.dir() + "/001.INF";
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary) << c.text;
    QdmlInfRecord got{};
    ASSERT_EQ(QdmlInf_Read(path.c_str(), &got), 1) << c.text;
    // The whole record is compared bytewise, so got starts zeroed, and every field is printed on
    // failure.
    EXPECT_EQ(std::memcmp(&got, &c.want, sizeof got), 0)
        << c.text << " -> " << got.series << " " << got.size_no << " " << got.dir << " " << got.free_x << " "
        << got.free_y << " " << got.level << " " << got.file_type;
  }
  // A missing file returns 0 yet still leaves the defaults in the record, level 99 among them.
  QdmlInfRecord none{};
  EXPECT_EQ(QdmlInf_Read((root.dir() + "/missing.INF").c_str(), &none), 0);
  EXPECT_EQ(none.level, 99);
}

TEST(QdmlInf, LongLineLendsNothingToTheNextKey) {
  tftest::ScratchRoot root("vek-qdml-inf");
  const std::string path = root.dir() + "/001.INF";
  // A 300-character comment ending in what looks like a key.
  std::ofstream(path, std::ios::binary) << "NOTE " << std::string(249, 'x') << "FileType 1\nSIZE_ID A\n";
  QdmlInfRecord got{};
  ASSERT_EQ(QdmlInf_Read(path.c_str(), &got), 1);
  // The long line is skipped whole, so its tail is not read as a FileType key, while the SIZE_ID
  // on the next line still is.
  EXPECT_EQ(got.file_type, 0);
  EXPECT_EQ(got.series, kQdmlSeriesA);
}

TEST(QdmlDocConverter, ChosenByExtensionWithoutCase) {
  // Only the extension of the last path component counts, compared without case; '.pdf' in a
  // folder name, no dot at all or an extension without a converter such as .txt all give an empty
  // name.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\d\\a.QDF", "DRVQDML1.EXE"}, {"a.csf", "DRVQDML2.EXE"}, {"a.Doc", "OLECONV.EXE"},
      {"a.XLS", "OLECONV.EXE"},         {"a.pdf", "PDFCONV.EXE"},  {"a.txt", ""},
      {"C:\\x.pdf\\a", ""},             {"noext", ""},
  };
  for (const auto& [path, want] : cases) EXPECT_STREQ(QdmlDoc_ConverterFor(path), want) << path;
}

TEST(VekBmpGetInfo, ZeroResolutionGetsTheLibraryDefault) {
  tftest::ScratchRoot root("vek-qdml-bmp");
  // The samples are written with a last argument of 0 and expect 2953 at 24 bits and 11811 at 8
  // and 1 bit.
  const std::pair<int, int32_t> cases[] = {{24, 2953}, {8, 11811}, {1, 11811}};
  for (const auto& [bits, want] : cases) {
    const std::string path = root.dir() + "/b.bmp";
    ASSERT_EQ(ImgSample_Bmp(path.c_str(), 20, 10, bits, false, 0), 0);
    BITMAPINFOHEADER h{};
    ASSERT_EQ(VekBmp_GetInfo(path.c_str(), &h), 0);
    EXPECT_EQ(h.biXPelsPerMeter, want);
    EXPECT_EQ(h.biYPelsPerMeter, want);
  }
  const std::string kept = root.dir() + "/k.bmp";
  // This sample is written with its own resolution; only its width is checked, and a missing file
  // must give a non-zero result.
  ASSERT_EQ(ImgSample_Bmp(kept.c_str(), 20, 10, 24, true, 3780), 0);
  BITMAPINFOHEADER h{};
  ASSERT_EQ(VekBmp_GetInfo(kept.c_str(), &h), 0);
  EXPECT_EQ(h.biWidth, 20);
  EXPECT_NE(VekBmp_GetInfo((root.dir() + "/none.bmp").c_str(), &h), 0);
}

TEST_F(QdmlTest, ConvertedPagesSkipOtherTypesAndEmptySizes) {
  // Simulates a converter run by writing what a converter leaves in the meta folder: one INF per
  // section and its EMF pages, named by section stem and then page number.
  Script() = [this](const std::string&, const std::string&) {
    WriteMeta("001.INF", Inf("A", 4, 1));
    WriteEmf(MetaDir() + "/00100001.EMF");
    WriteEmf(MetaDir() + "/00100002.EMF");
    WriteMeta("002.INF", Inf("A", 4, 1, 0, 0, 1));  // another type: no page, search goes on
    WriteEmf(MetaDir() + "/00200001.EMF");
    WriteMeta("003.INF", Inf("X", 4, 1));            // no such paper: 0 x 0
    WriteEmf(MetaDir() + "/00300001.EMF");
    WriteMeta("004.INF", Inf("B", 4, 2, 0, 0, 2));
    WriteEmf(MetaDir() + "/00400001.EMF");
    WriteMeta("005.INF", Inf("F", 0, 0, 0, 120));  // free size of no width
    WriteEmf(MetaDir() + "/00500001.EMF");
    return 0;
  };
  // code starts at 1 so the check below proves that the open wrote 0 on success.
  int code = 1;
  ConvPtr conv(QdmlConv_Open(kMid, "DRVQDML1.EXE", "C:\\docs\\a.qdf", &code));
  ASSERT_TRUE(conv);
  EXPECT_EQ(code, 0);
  // Only sections 001 and 004 give pages: 002 has another file type, 003 names no known paper so
  // its size is 0 x 0, and 005 is a free size of width 0; the scan goes on past each of them.
  ASSERT_EQ(conv->pages.size(), 3u);
  EXPECT_EQ(Name(conv->pages[0].path), "00100001.EMF");
  EXPECT_EQ(Name(conv->pages[1].path), "00100002.EMF");
  EXPECT_EQ(Name(conv->pages[2].path), "00400001.EMF");
  EXPECT_EQ(conv->pages[0].width, 210);
  EXPECT_EQ(conv->pages[0].height, 297);
  // Section 004 has DIR 2, so its longer side runs across: 364 x 257, where DIR 1 gave A4 as 210 x
  // 297.
  EXPECT_EQ(conv->pages[2].width, 364);
  EXPECT_EQ(conv->pages[2].height, 257);
  char path[kQdmlPathSize];
  int w = 0, h = 0;
  EXPECT_EQ(QdmlConv_GetPage(conv.get(), 3, path, &w, &h), 1);
  EXPECT_EQ(Name(path), "00400001.EMF");
  // Pages are numbered from 1; a number past the last page returns 0 and empties the path buffer.
  EXPECT_EQ(QdmlConv_GetPage(conv.get(), 4, path, &w, &h), 0);
  EXPECT_STREQ(path, "");

  // The parameter file the converter read.
  std::ifstream prm(MetaDir() + "/QDML.PRM");
  std::string first;
  std::getline(prm, first);
  EXPECT_EQ(first, "QDML C:\\docs\\a.qdf\r");  // written in text mode
  // Exactly one program ran, because a QDF conversion makes no version check.
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0].program, "DRVQDML1.EXE");
}

TEST_F(QdmlTest, ParameterFileNamesTheEmfPrinterAndItsDriver) {
  AddEmfPrinter();
  std::string prm;
  // The parameter file is read inside the run, as the converter would see it, and the run's
  // argument is that file's path.
  Script() = [&](const std::string&, const std::string& argument) {
    std::ifstream in(MetaDir() + "/QDML.PRM", std::ios::binary);
    prm.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(Name(argument), "QDML.PRM");
    return 0;
  };
  ConvPtr conv(QdmlConv_Open(kMid, "DRVQDML2.EXE", "C:\\d\\b.csf", nullptr));
  ASSERT_TRUE(conv);
  EXPECT_NE(prm.find("QDML C:\\d\\b.csf\r\n"), std::string::npos) << prm;
  EXPECT_NE(prm.find("\\qdmlmeta\\001.INF\r\n"), std::string::npos) << prm;
  EXPECT_NE(prm.find("\\qdmlmeta\\00100001.EMF\r\n"), std::string::npos) << prm;
  EXPECT_NE(prm.find("PRTNAME VEK-EMF\r\nDRIVER [VEK-EMF]\r\nMONOCHROME 0\r\n"), std::string::npos) << prm;
}

TEST_F(QdmlTest, DriverLineFallsBackOnTheFirstLocalPrinterOrIsLeftOut) {
  struct Case {
    const char* queue;  // the one installed printer, none when empty
    const char* tail;   // the parameter file from PRTNAME on
  };
  const Case cases[] = {
      {"Office", "PRTNAME VEK-EMF\r\nDRIVER [Office]\r\nMONOCHROME 0\r\n"},  // converter printer not installed
      {"", "PRTNAME VEK-EMF\r\nMONOCHROME 0\r\n"},                           // no printer at all
  };
  for (const Case& c : cases) {
    // A fresh queue backend for each case keeps the previous case's printers out; the EMF entry
    // then names VEK-EMF, which neither case installs.
    Prn_SetQueueBackend(fake_ = std::make_shared<PrnFakeQueues>());
    if (*c.queue) fake_->AddQueue(c.queue, {"iso_a4_210x297mm"});
    SetEmfPrinter("VEK-EMF");
    std::string prm;
    Script() = [&](const std::string&, const std::string&) {
      std::ifstream in(MetaDir() + "/QDML.PRM", std::ios::binary);
      prm.assign(std::istreambuf_iterator<char>(in), {});
      return 0;
    };
    ConvPtr conv(QdmlConv_Open(kMid, "DRVQDML1.EXE", "C:\\d\\a.qdf", nullptr));
    ASSERT_TRUE(conv);
    // Only the tail from PRTNAME on is compared, since the lines before it hold the folder's
    // paths.
    const size_t at = prm.find("PRTNAME ");
    ASSERT_NE(at, std::string::npos) << prm;
    EXPECT_EQ(prm.substr(at), c.tail) << c.queue;
  }
}

TEST_F(QdmlTest, OfficeRunsOneAtATimeUnderTheirMutex) {
  // Here, as with PDFCONV below, the mutex name joins QDML_ and the converter's stem.
  EXPECT_TRUE(OpenHoldingOnlyDuringTheRun("OLECONV.EXE", "a.doc", "QDML_OLECONV"));
  // Only PDF runs ask the version checker.
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0].program, "OLECONV.EXE");
}

TEST_F(QdmlTest, FreeSizePagesOfPdfTakeTheEmfPrintersPaper) {
  AddEmfPrinter();  // A4, A3, A5
  // Runs one conversion whose script writes three free-size sections of 200 x 140, 290 x 410 and
  // 600 x 800 mm and returns each page's width and height; a failed open gives an empty list.
  auto pages = [&](const char* converter, const char* document) {
    Script() = [this](const std::string& program, const std::string&) {
      if (program.find("ACROVER") != std::string::npos) return 4;
      const int sizes[][2] = {{200, 140}, {290, 410}, {600, 800}};
      for (int p = 1; p <= 3; ++p) {
        char stem[16];
        std::snprintf(stem, sizeof stem, "%03d", p);
        WriteMeta(std::string(stem) + ".INF", Inf("F", 0, 0, sizes[p - 1][0], sizes[p - 1][1]));
        WriteEmf(MetaDir() + "/" + stem + "00001.EMF");
      }
      return 0;
    };
    ConvPtr conv(QdmlConv_Open(kMid, converter, document, nullptr));
    std::vector<std::pair<int, int>> out;
    if (conv)
      for (const QdmlPage& page : conv->pages) out.emplace_back(page.width, page.height);
    return out;
  };
  // The paper that holds the page less 1 mm a side, turned when only so it
  // holds it; a page larger than every paper takes the largest.
  EXPECT_EQ(pages("PDFCONV.EXE", "a.pdf"), (std::vector<std::pair<int, int>>{{210, 148}, {297, 420}, {297, 420}}));
  // Other converters keep the size they wrote.
  EXPECT_EQ(pages("DRVQDML1.EXE", "a.qdf"), (std::vector<std::pair<int, int>>{{200, 140}, {290, 410}, {600, 800}}));
}

TEST_F(QdmlTest, SecondDocumentOfTheMachineIsRefused) {
  ConvPtr first(QdmlConv_Open(kMid, "DRVQDML1.EXE", "a.qdf", nullptr));
  ASSERT_TRUE(first);
  int code = 0;
  // The first conversion stays open for the whole test and keeps machine kMid busy, so the refused
  // open returns null with kQdmlMachineBusy.
  EXPECT_EQ(QdmlConv_Open(kMid, "DRVQDML1.EXE", "b.qdf", &code), nullptr);
  EXPECT_EQ(code, kQdmlMachineBusy);
  // The refused open leaves the first one's folder alone.
  EXPECT_TRUE(MetaHas("QDML.PRM"));
  // The lock is per machine number, so kMid + 1 opens while kMid is still busy.
  ConvPtr other(QdmlConv_Open(kMid + 1, "DRVQDML1.EXE", "b.qdf", &code));
  EXPECT_TRUE(other);
  // An empty document reports kQdmlNoInput even while kMid is busy, so that check comes before the
  // busy one.
  EXPECT_EQ(QdmlConv_Open(kMid, "DRVQDML1.EXE", "", &code), nullptr);
  EXPECT_EQ(code, kQdmlNoInput);
}

TEST_F(QdmlTest, ImagePagesAreNamedAndMadeWhenAskedFor) {
  const std::string tif = Native("three.tif");
  ASSERT_EQ(ImgSample_BilevelTiff(tif.c_str(), 827, 1169, 3, 100), 0);
  // An empty converter name takes the pages from the image file itself, and no program runs.
  ConvPtr conv(QdmlConv_Open(kMid, "", tif.c_str(), nullptr));
  ASSERT_TRUE(conv);
  EXPECT_EQ(conv->image_page_count, 3);
  ASSERT_EQ(conv->pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Name(conv->pages[i].path), "0010000" + std::to_string(i + 1) + ".BMP");
    EXPECT_EQ(conv->pages[i].width, 210);
    EXPECT_EQ(conv->pages[i].height, 296);
  }
  // At open the bitmaps are only named; none is on disk until a page is asked for.
  EXPECT_FALSE(MetaHas("00100001.BMP"));
  EXPECT_TRUE(Runs().empty());
  char path[kQdmlPathSize];
  int w = 0, h = 0;
  // Asking for page 2 writes only 00100002.BMP and leaves page 1 unmade; closing the conversion
  // then removes the whole meta folder.
  ASSERT_EQ(QdmlConv_GetPage(conv.get(), 2, path, &w, &h), 1);
  EXPECT_TRUE(MetaHas("00100002.BMP"));
  EXPECT_FALSE(MetaHas("00100001.BMP"));
  conv.reset();
  EXPECT_FALSE(std::filesystem::exists(MetaDir()));
}

TEST_F(QdmlTest, StalePageImageOfAnEarlierRunIsNotPrinted) {
  // A killed spooler left another document's first page.
  std::filesystem::create_directories(MetaDir());
  // The leftover bitmap has page 1's name but is 30 x 30, so a width of 200 shows that the page
  // was rewritten from the PNG rather than reused.
  ASSERT_EQ(ImgSample_Bmp((MetaDir() + "/00100001.BMP").c_str(), 30, 30, 24, false, 11811), 0);
  const std::string png = Native("page.png");
  ASSERT_EQ(ImgSample_Png(png.c_str(), 200, 100, 3937), 0);
  ConvPtr conv(QdmlConv_Open(kMid, "", png.c_str(), nullptr));
  ASSERT_TRUE(conv);
  char path[kQdmlPathSize];
  int w = 0, h = 0;
  ASSERT_EQ(QdmlConv_GetPage(conv.get(), 1, path, &w, &h), 1);
  BITMAPINFOHEADER header{};
  ASSERT_EQ(Bmp_ReadInfoHeader(path, &header), 0);
  EXPECT_EQ(header.biWidth, 200);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 25);
}

TEST_F(QdmlTest, ZeroResolutionBitmapPageGetsOneFromItsPaper) {
  Script() = [this](const std::string&, const std::string&) {
    WriteMeta("001.INF", Inf("A", 4, 1));
    // The script's exit code is the sample writer's result, so a failed write also fails the
    // converter run.
    return ImgSample_Bmp((MetaDir() + "/00100001.BMP").c_str(), 2480, 3508, 1, false, 0);
  };
  ConvPtr conv(QdmlConv_Open(kMid, "DRVQDML1.EXE", "a.qdf", nullptr));
  ASSERT_TRUE(conv);
  ASSERT_EQ(conv->pages.size(), 1u);
  char path[kQdmlPathSize];
  int w = 0, h = 0;
  ASSERT_EQ(QdmlConv_GetPage(conv.get(), 1, path, &w, &h), 1);
  BITMAPINFOHEADER header{};
  ASSERT_EQ(Bmp_ReadInfoHeader(path, &header), 0);
  EXPECT_EQ(header.biXPelsPerMeter, 11811);
  EXPECT_EQ(header.biYPelsPerMeter, 11811);
}

TEST_F(QdmlTest, OtherPageImagesBecomeTheBitmapOfTheirStem) {
  Script() = [this](const std::string&, const std::string&) {
    WriteMeta("001.INF", Inf("A", 5, 2));
    return ImgSample_Png((MetaDir() + "/00100001.PNG").c_str(), 210, 148, 1000);
  };
  ConvPtr conv(QdmlConv_Open(kMid, "DRVQDML1.EXE", "a.qdf", nullptr));
  ASSERT_TRUE(conv);
  ASSERT_EQ(conv->pages.size(), 1u);
  EXPECT_EQ(Name(conv->pages[0].path), "00100001.PNG");
  char path[kQdmlPathSize];
  int w = 0, h = 0;
  ASSERT_EQ(QdmlConv_GetPage(conv.get(), 1, path, &w, &h), 1);
  // GetPage turns the PNG into a bitmap of the same stem and reports the section's A5 size with
  // DIR 2, 210 x 148.
  EXPECT_EQ(Name(path), "00100001.BMP");
  EXPECT_EQ(w, 210);
  EXPECT_EQ(h, 148);
}

TEST_F(QdmlTest, FailuresTellTheOperatorWhy) {
  struct Case {
    const char* document;
    int acrover;       // ACROVER's exit code
    int converter;     // the converter's code
    bool emf_printer;  // PRNDRV.INI names an installed EMF printer
    bool emf_entry;
    std::vector<std::string> texts;  // boxes, in order
  };
  // The common prefix of the box that names a converter and the error code it returned; each case
  // appends its own code.
  const std::string generic = "ﾄﾞﾗｲﾊﾞ名[PDFCONV.EXE]が、エラーコード[";
  // ACROVER 0 gives the Acrobat box and 999, and ACROVER 9 first adds a box quoting its code. A
  // missing EMF entry gives 998, and an entry for an uninstalled printer gives 997. A PDF code of
  // -1 and an Office code of 7 have texts of their own, and other codes get the generic box.
  const Case cases[] = {
      {"a.pdf", 0, 0, true, true, {"PDF印刷には、Adobe Acrobat 4.0 以上が必要です", generic + "999]を返しました"}},
      {"a.pdf", 9, 0, true, true,
       {"ACROVER.EXEから、コード [9]が返されました。バージョンチェックを実行できません",
        "PDF印刷には、Adobe Acrobat 4.0 以上が必要です", generic + "999]を返しました"}},
      {"a.pdf", 4, 0, false, false,
       {"EMFｺﾝﾊﾞｰﾄ用のプリンタドライバ指定項目が見つかりません", generic + "998]を返しました"}},
      {"a.pdf", 4, 0, false, true,
       {"EMFｺﾝﾊﾞｰﾄ用のプリンタドライバが見つかりません", generic + "997]を返しました"}},
      {"a.PDF", 4, -1, true, true,
       {"ＰＤＦの印刷に失敗しました。\nＰＤＦの印刷には Adobe Acrobat 4.0(R) が必要です\n"}},
      {"a.doc", 4, 7, true, true, {"Microsoft Word / Microsoft Excel がインストールされていません"}},
      {"a.xls", 4, 3, true, true, {"ﾄﾞﾗｲﾊﾞ名[OLECONV.EXE]が、エラーコード[3]を返しました"}},
      {"a.qdf", 4, -1, true, true, {"ﾄﾞﾗｲﾊﾞ名[DRVQDML1.EXE]が、エラーコード[-1]を返しました"}},
  };
  for (const Case& c : cases) {
    // The boxes, the queue backend and the EMF entry are reset for every case, so each case's
    // boxes stand alone.
    Boxes().clear();
    Prn_SetQueueBackend(fake_ = std::make_shared<PrnFakeQueues>());
    if (c.emf_printer) AddEmfPrinter();
    SetEmfPrinter(c.emf_entry ? "VEK-EMF" : "");
    Script() = [&c](const std::string& program, const std::string&) {
      return program.find("ACROVER.EXE") != std::string::npos ? c.acrover : c.converter;
    };
    // Every case fails to open; its boxes are compared in order, and each one must be OK-only,
    // stop-icon and system-modal.
    EXPECT_EQ(QdmlDoc_Open(kMid, c.document), nullptr) << c.document << " " << c.acrover;
    std::vector<std::string> texts;
    for (const Box& box : Boxes()) {
      texts.push_back(box.text);
      EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL));
    }
    EXPECT_EQ(texts, c.texts) << c.document << " " << c.acrover << " " << c.converter;
  }
}

TEST_F(QdmlTest, PdfRunsHoldTheirMutexAndSetTheEmfPrinterAside) {
  AddEmfPrinter();
  // A stray job of an earlier run waits on the paused printer.
  ASSERT_EQ(VekSpool_PrinterControl("VEK-EMF", PRINTER_CONTROL_PAUSE), 0);
  DWORD error = 0;
  auto stray = fake_->StartJob(*Prn_FindPrinter("VEK-EMF"), "stray", {}, &error);
  ASSERT_TRUE(stray);
  ASSERT_EQ(stray->Finish(), 0u);
  ASSERT_EQ(VekSpool_PrinterControl("VEK-EMF", PRINTER_CONTROL_RESUME), 0);
  EXPECT_TRUE(OpenHoldingOnlyDuringTheRun("PDFCONV.EXE", "a.pdf", "QDML_PDFCONV"));
  ASSERT_EQ(Runs().size(), 2u);
  // The version checker runs from the cabrun folder and gets its own quoted path as its only
  // argument.
  EXPECT_NE(Runs()[0].program.find("\\cabrun\\ACROVER.EXE"), std::string::npos) << Runs()[0].program;
  EXPECT_EQ(Runs()[0].argument, "\"" + Runs()[0].program + "\"");
  // Set aside: paused, the stray job purged, printed jobs kept listed.
  EXPECT_EQ(VekSpool_PrinterStatus("VEK-EMF") & PRINTER_STATUS_PAUSED, DWORD{PRINTER_STATUS_PAUSED});
  // The stray job is still listed, but only as canceled.
  ASSERT_EQ(fake_->AllJobs().size(), 1u);
  EXPECT_EQ(fake_->AllJobs()[0].state, "canceled");
  PRINTER_INFO_2A* info = nullptr;
  ASSERT_EQ(VekPrn_GetPrinterInfo2("VEK-EMF", &info), 0);
  EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
  std::free(info);
}

TEST_F(QdmlTest, UnknownExtensionFailsToStartAnEmptyDriver) {
  // Without the hook the converter really starts; the empty name that .txt maps to fails with code
  // -9447, shown in the generic box under the 文書解析 caption.
  QdmlConv_SetRunHook(nullptr);
  EXPECT_EQ(QdmlDoc_Open(kMid, "C:\\d\\notes.txt"), nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "ﾄﾞﾗｲﾊﾞ名[]が、エラーコード[-9447]を返しました");
  EXPECT_EQ(Boxes()[0].caption, "文書解析");
}
