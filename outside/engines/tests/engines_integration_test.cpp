// The engines run as the spooler starts them, on a root whose only printer
// is the file printer "VEK PDF": what they print is the PDF in its folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docprint/textftf/text_to_ftf.h"
#include "platform/gdi/tests/test_files.h"
#include "maker/devinfo/devinfo_writer.h"
#include "platform/kernel/config.h"
#include "platform/print/devmode.h"
#include "spooler/qdml/qdml_tool.h"
#include "spooler/state/vek_state.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

// The engine programs are found beside the test binary by resolving /proc/self/exe, a path that
// exists only on Linux.
std::string ProgramDir() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }

// Every sheet carries this machine id. The stop flag and the DEVINFO row are set for the same
// number, so they apply to the sheets' machine.
constexpr int kMachine = 4321;

class EnginesIntegration : public ::testing::Test {
 protected:
  // Builds a root under a temporary directory with the folders the two PDF printers write into,
  // plus data, tmp, sheets and vek. VEK_ROOT and VEK_RUNDIR point there, and CUPS_SERVER points at
  // a socket that is never created, so no print system answers. The config is reloaded so these
  // settings take effect in this process.
  void SetUp() override {
    for (const char* sub : {"/run", "/r/print/pdf", "/r/print/other", "/r/tmp", "/r/data", "/r/sheets", "/r/vek"})
      std::filesystem::create_directories(tmp_.path + sub);
    root_ = tmp_.path + "/r";
    setenv("VEK_ROOT", root_.c_str(), 1);
    setenv("VEK_RUNDIR", (tmp_.path + "/run").c_str(), 1);
    setenv("CUPS_SERVER", (tmp_.path + "/no-cups.sock").c_str(), 1);
    WriteConf(true);
    // The default a fresh suite root names: with no print system answering
    // there is no other.
    std::filesystem::create_directories(root_ + "/windows");
    // The default printer entry names VEK PDF. A job with neither a property file nor a machine
    // printer therefore lands in print/pdf, as the printer-choice test checks.
    std::ofstream(root_ + "/windows/win.ini") << "[windows]\r\ndevice=VEK PDF,vekprint,FILE:\r\n";
    Kernel_ConfigReload();
  }
  // Unsets the root variables and reloads, so later tests in this process do not see this root.
  void TearDown() override {
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    Kernel_ConfigReload();
  }
  // Maps drive C to the root, so C:\print\pdf is root/print/pdf. Passing false writes the drive
  // mapping alone, with no printer sections, which is the no-printer case.
  void WriteConf(bool with_printer) const {
    std::ofstream conf(root_ + "/vek.conf");
    conf << "[drives]\nC = .\n";
    if (with_printer)
      conf << "[printer VEK PDF]\ntype = pdf\nfolder = C:\\print\\pdf\nmedia = A3 A4 A5 B4 JIS\n"
              "default-media = A4\nmargins = 5\n"
              "[printer OTHER PDF]\ntype = pdf\nfolder = C:\\print\\other\nmedia = A4\n";
  }
  // A printer property file: the settings of the named printer.
  void WritePropertyFile(const std::string& name, const char* printer) const {
    DEVMODEA dm;
    Prn_DevModeClear(&dm);
    Prn_DevModeSetName(&dm, printer);
    // The property file is the raw bytes of a cleared DEVMODEA that carries only the printer name.
    Write(name, std::string(reinterpret_cast<const char*>(&dm), sizeof dm));
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
  }
  // A print sheet of the kind, named, on A4 (portrait or landscape).
  VekPrintCondition Sheet(int kind, const char* name, int orientation = 1) const {
    VekPrintCondition sheet{};
    sheet.version_first = sheet.version_second = 300;
    sheet.output_code = static_cast<uint16_t>(kind);
    sheet.machine_id = kMachine;
    sheet.copies = 1;
    VekPrn_SetText(&sheet, kVekPrnTextName, name);
    VekPaper_SetSeries(&sheet.paper, kVekPaperKindA, orientation, 4);
    return sheet;
  }
  void WriteSheet(const std::string& name, const VekPrintCondition& sheet) const {
    Write(name, std::string(reinterpret_cast<const char*>(&sheet), sizeof sheet));
  }
  // Spawns the program from ProgramDir with stdout and stderr sent to files, reads both into out_
  // and err_ so each check can show what the engine said, and returns its exit code.
  int Run(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{ProgramDir() + "/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    int code = SpawnProgram(argv, tmp_.path + "/out.txt", tmp_.path + "/err.txt");
    out_ = Slurp(tmp_.path + "/out.txt");
    err_ = Slurp(tmp_.path + "/err.txt");
    return code;
  }
  // Lists every file in root/print/<folder>. The tests count these to see how many jobs each
  // printer produced.
  std::vector<std::string> Pdfs(const char* folder = "pdf") const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/print/" + folder))
      files.push_back(entry.path().string());
    return files;
  }
  // pdfinfo's or pdftotext's output for the one PDF printed.
  std::string Tool(const char* tool, const std::string& pdf) const {
    std::vector<std::string> args{tool, pdf};
    if (std::string(tool) == "pdftotext") args.push_back("-");
    std::string out = tmp_.path + "/tool.txt";
    EXPECT_EQ(SpawnProgram(args, out), 0) << tool << " (poppler-utils) missing?";
    return Slurp(out);
  }

  TempDir tmp_{"vek-engines"};
  std::string root_;
  std::string out_, err_;
};

// Each of the seven engines must answer --help with 0 and its own usage line. Each must end with 2
// when given no argument or an unknown option, and name that option. txtprn also refuses a third
// argument, naming it in quotes.
TEST_F(EnginesIntegration, EveryEngineAnswersHelpAndWrongArguments) {
  for (const char* program : {"txtprn", "cshtprn", "drvvkftf", "prnqdml", "txtprnt", "drvvkftt", "prnqdmlt"}) {
    EXPECT_EQ(Run(program, {"--help"}), 0) << program;
    EXPECT_NE(out_.find(std::string("usage: ") + program), std::string::npos) << out_;
    EXPECT_EQ(Run(program, {}), 2) << program;
    EXPECT_EQ(Run(program, {"--colour"}), 2) << program;
    EXPECT_NE(err_.find("--colour"), std::string::npos) << err_;
  }
  EXPECT_EQ(Run("txtprn", {"a", "b", "c"}), 2);
  EXPECT_NE(err_.find("'c'"), std::string::npos) << err_;
}

// A form feed ends page 1. The 100 numbered lines fill page 2 and run over into page 3, so the PDF
// must have exactly three A4 pages.
TEST_F(EnginesIntegration, TextOfThreePagesGivesAThreePagePdf) {
  // Page 1 ends at a form feed, page 2 runs over its lines into page 3.
  std::string text = "第一頁の行\r\nfirst page\tTAB\r\n\f";
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + " 二頁目\r\n";
  text += std::string("last \x85\x40 byte\r\n");
  Write("data/SAMPLE.TXT", text);
  WriteSheet("tmp/S.WF", Sheet(kVekSheetText, "SAMPLE"));
  Write("tmp/P.WF", "OUTPUT_ID PRINTER\nSHEETFILE C:\\tmp\\S.WF\nTERMINATE\n");
  ASSERT_EQ(Run("txtprn", {"C:\\data\\SAMPLE.TXT", "C:\\tmp\\P.WF"}), 0) << err_;
  ASSERT_EQ(Pdfs().size(), 1u);
  const std::string pdf = Pdfs()[0];
  EXPECT_NE(pdf.find("SAMPLE"), std::string::npos) << pdf;
  std::string info = Tool("pdfinfo", pdf);
  // pdfinfo pads its label with spaces. The match includes that padding and the newline, so 3
  // pages cannot be mistaken for 30.
  EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  std::string words = Tool("pdftotext", pdf);
  // Splits the pdftotext output at each form feed, which ends every page. Text after the last form
  // feed is dropped, so three pages give at least three pieces.
  const std::vector<std::string> pages = [&] {
    std::vector<std::string> out;
    size_t start = 0, ff;
    while ((ff = words.find('\f', start)) != std::string::npos) out.push_back(words.substr(start, ff - start)), start = ff + 1;
    return out;
  }();
  ASSERT_GE(pages.size(), 3u) << words;
  EXPECT_NE(pages[0].find("first page"), std::string::npos) << pages[0];
  EXPECT_EQ(pages[1].find("first page"), std::string::npos);
  EXPECT_NE(pages[1].find("line 1 "), std::string::npos) << pages[1];
  EXPECT_NE(pages[2].find("line 100"), std::string::npos) << pages[2];
  // The last line's byte pair is expected to come out of the PDF text as ・.
  EXPECT_NE(pages[2].find(reinterpret_cast<const char*>(u8"last ・ byte")), std::string::npos) << pages[2];
}

// Prints pages 2..3 of a three-page text with numbering starting at 5. The first printed page is
// numbered 5 and the second 6, each shown as "- 5 -" from the "-" prefix and suffix. The first
// printed page must also carry the top title and a date containing 年.
TEST_F(EnginesIntegration, APageRangeWithNumbersDateAndTitle) {
  std::string text;
  for (int page = 1; page <= 3; ++page) text += "body of page " + std::to_string(page) + "\r\n\f";
  Write("data/RANGE.TXT", text);
  VekPrintCondition sheet = Sheet(kVekSheetText, "RANGE");
  VekPrnBlockPages& b = sheet.block.body.pages;
  sheet.page_range_flag = 2;
  b.all_pages = 0, b.range_first = 2, b.range_last = 3;
  b.page_number_on = 1, b.page_number_vertical = 2, b.page_number_horizontal = 2, b.first_page_number = 5;
  std::strcpy(b.page_prefix, "-");
  std::strcpy(b.page_suffix, "-");
  b.top_title_on = 1, b.top_title_horizontal = 1;
  std::strcpy(b.top_title, "TITLE LINE");
  b.date_on = 1, b.date_form = 1, b.date_vertical = 1, b.date_horizontal = 3;
  WriteSheet("tmp/S.WF", sheet);
  Write("tmp/P.WF", "OUTPUT_ID PRINTER\nSHEETFILE C:\\tmp\\S.WF\nTERMINATE\n");
  ASSERT_EQ(Run("txtprn", {"C:\\data\\RANGE.TXT", "C:\\tmp\\P.WF"}), 0) << err_;
  ASSERT_EQ(Pdfs().size(), 1u);
  EXPECT_NE(Tool("pdfinfo", Pdfs()[0]).find("Pages:           2\n"), std::string::npos);
  const std::string words = Tool("pdftotext", Pdfs()[0]);
  const size_t second = words.find('\f');
  ASSERT_NE(second, std::string::npos) << words;
  // Everything from the first form feed on, that form feed included, counts as the second page.
  const std::string first_page = words.substr(0, second), second_page = words.substr(second);
  EXPECT_EQ(words.find("body of page 1"), std::string::npos) << words;
  EXPECT_NE(first_page.find("body of page 2"), std::string::npos) << first_page;
  EXPECT_NE(first_page.find("- 5 -"), std::string::npos) << first_page;
  EXPECT_NE(first_page.find("TITLE LINE"), std::string::npos) << first_page;
  EXPECT_NE(first_page.find(reinterpret_cast<const char*>(u8"年")), std::string::npos) << first_page;
  EXPECT_NE(second_page.find("body of page 3"), std::string::npos) << second_page;
  EXPECT_NE(second_page.find("- 6 -"), std::string::npos) << second_page;
}

// Each case must end with 1, say something on stderr and print nothing. The cases are: a parameter
// file that does not exist, one without TERMINATE, a drawing sheet given to the text engine, a
// sheet path that does not exist, a sheet named as the property file, and a text that does not
// exist.
TEST_F(EnginesIntegration, BadOrMissingParametersPrintNothing) {
  Write("data/A.TXT", "text\r\n");
  WriteSheet("tmp/S.WF", Sheet(kVekSheetText, "A"));
  WriteSheet("tmp/D.WF", Sheet(kVekSheetDrawing, "A"));
  Write("tmp/BROKEN.WF", "OUTPUT_ID PRINTER\nSHEETFILE C:\\tmp\\S.WF\n");
  Write("tmp/DRAWING.WF", "OUTPUT_ID PRINTER\nSHEETFILE C:\\tmp\\D.WF\nTERMINATE\n");
  Write("tmp/NOSHEET.WF", "OUTPUT_ID PRINTER\nSHEETFILE C:\\tmp\\NONE.WF\nTERMINATE\n");
  Write("tmp/BADPPT.WF", "OUTPUT_ID PRINTER\nSHEETFILE C:\\tmp\\S.WF\nPROPERTYFILE C:\\tmp\\S.WF\nTERMINATE\n");
  Write("tmp/GOOD.WF", "OUTPUT_ID PRINTER\nSHEETFILE C:\\tmp\\S.WF\nTERMINATE\n");
  struct Case {
    const char* text;
    const char* param;
  };
  for (Case c : {Case{"C:\\data\\A.TXT", "C:\\tmp\\MISSING.WF"}, Case{"C:\\data\\A.TXT", "C:\\tmp\\BROKEN.WF"},
                 Case{"C:\\data\\A.TXT", "C:\\tmp\\DRAWING.WF"}, Case{"C:\\data\\A.TXT", "C:\\tmp\\NOSHEET.WF"},
                 Case{"C:\\data\\A.TXT", "C:\\tmp\\BADPPT.WF"}, Case{"C:\\data\\NONE.TXT", "C:\\tmp\\GOOD.WF"}}) {
    EXPECT_EQ(Run("txtprn", {c.text, c.param}), 1) << c.param;
    EXPECT_FALSE(err_.empty()) << c.param;
  }
  EXPECT_EQ(Run("txtprn", {"C:\\data\\A.TXT", "C:\\tmp\\MISSING.WF"}), 1);
  EXPECT_NE(err_.find("C:\\tmp\\MISSING.WF"), std::string::npos) << err_;  // the path as given
  EXPECT_EQ(Run("cshtprn", {"C:\\tmp\\MISSING.WF"}), 1);
  EXPECT_EQ(Run("drvvkftf", {"C:\\tmp\\MISSING.WF"}), 1);
  EXPECT_EQ(Run("drvvkftf", {"C:\\tmp\\S.WF"}), 1);  // a print sheet is no sheet record
  EXPECT_EQ(Run("prnqdml", {"C:\\tmp\\BROKEN.WF"}), 1);
  // None of the refused runs leaves a PDF behind.
  EXPECT_TRUE(Pdfs().empty());
}

// The stop flag is set from this test process before the engine starts, and the spawned engine
// sees it: exit 2, "stopped" on stderr, and no PDF. Clearing the flag lets the same job print
// once.
TEST_F(EnginesIntegration, NoPrinterOrAStopPrintsNothingAndEndsWithTwo) {
  Write("data/A.TXT", "text\r\n");
  WriteSheet("tmp/S.WF", Sheet(kVekSheetText, "A"));
  Write("tmp/P.WF", "OUTPUT_ID PRINTER\nSHEETFILE C:\\tmp\\S.WF\nTERMINATE\n");

  // The operator's stop, set in the machine's slot before the engine starts.
  ASSERT_EQ(VekState_StopGetInit(), 1);
  ASSERT_LT(VekState_ClaimSlot(kMachine), VEKSTATE_SLOTS);
  ASSERT_EQ(VekState_StopSet(kMachine, 1), 1);
  EXPECT_EQ(Run("txtprn", {"C:\\data\\A.TXT", "C:\\tmp\\P.WF"}), 2);
  EXPECT_NE(err_.find("stopped"), std::string::npos) << err_;
  EXPECT_TRUE(Pdfs().empty());
  VekState_StopSet(kMachine, 0);
  EXPECT_EQ(Run("txtprn", {"C:\\data\\A.TXT", "C:\\tmp\\P.WF"}), 0) << err_;
  EXPECT_EQ(Pdfs().size(), 1u);
  VekState_StopGetTerm();

  // The config is rewritten with no printer sections. The engine, started afresh, then finds no
  // printer and ends with 2, and the count stays at the one PDF from before.
  WriteConf(false);
  EXPECT_EQ(Run("txtprn", {"C:\\data\\A.TXT", "C:\\tmp\\P.WF"}), 2);
  EXPECT_NE(err_.find("no printer"), std::string::npos) << err_;
  EXPECT_EQ(Pdfs().size(), 1u);
}

// Printer choice is checked in turn: the printer named in the property file; an error when that
// printer is not configured; the win.ini default when there is no property file; and the machine's
// DEVINFO printer when one is set.
TEST_F(EnginesIntegration, PrinterOfThePropertyFileElseTheMachineElseTheDefault) {
  Write("data/A.TXT", "text\r\n");
  WriteSheet("tmp/S.WF", Sheet(kVekSheetText, "A"));
  WritePropertyFile("data/A.PPT", "OTHER PDF");
  WritePropertyFile("data/GONE.PPT", "GONE PDF");
  Write("tmp/P.WF", "OUTPUT_ID PRINTER\nSHEETFILE C:\\tmp\\S.WF\nPROPERTYFILE C:\\data\\A.PPT\nTERMINATE\n");
  ASSERT_EQ(Run("txtprn", {"C:\\data\\A.TXT", "C:\\tmp\\P.WF"}), 0) << err_;
  EXPECT_EQ(Pdfs("other").size(), 1u);
  EXPECT_TRUE(Pdfs().empty());
  // A printer the operator chose that is not installed: nothing goes elsewhere.
  Write("tmp/P.WF", "OUTPUT_ID PRINTER\nSHEETFILE C:\\tmp\\S.WF\nPROPERTYFILE C:\\data\\GONE.PPT\nTERMINATE\n");
  EXPECT_EQ(Run("txtprn", {"C:\\data\\A.TXT", "C:\\tmp\\P.WF"}), 2);
  EXPECT_NE(err_.find("GONE PDF"), std::string::npos) << err_;
  // Without a property file: the default printer.
  Write("tmp/P.WF", "OUTPUT_ID PRINTER\nSHEETFILE C:\\tmp\\S.WF\nTERMINATE\n");
  ASSERT_EQ(Run("txtprn", {"C:\\data\\A.TXT", "C:\\tmp\\P.WF"}), 0) << err_;
  EXPECT_EQ(Pdfs("other").size(), 1u);
  EXPECT_EQ(Pdfs().size(), 1u);
  // The machine's own printer.
  const DevInfRow row{kMachine, 0, 1, 2, 1, 0, nullptr, 0, 0, "OTHER PDF"};
  ASSERT_EQ(DevInf_WriteTable("C:\\vek\\DEVINFO.INI", &row, 1), 1);
  ASSERT_EQ(Run("txtprn", {"C:\\data\\A.TXT", "C:\\tmp\\P.WF"}), 0) << err_;
  // print/other gets its second PDF while print/pdf stays at one, so the machine's row wins over
  // the default.
  EXPECT_EQ(Pdfs("other").size(), 2u);
  EXPECT_EQ(Pdfs().size(), 1u);
}

// With /PMP:, drvvkftf writes the page script to the named path instead of printing. Four pages
// give three DRVVKPRN_PAGE_CHANGE lines and one DRVVKPRN_END, pagescript-check accepts the script,
// and a script path in a folder that does not exist ends with 2.
TEST_F(EnginesIntegration, FtfPageScriptOfAFourPageTextIsWrittenNotPrinted) {
  VekPrintCondition text_sheet = Sheet(kVekSheetText, "F4");
  ASSERT_EQ(MkPdf_TextToFtf(DOCPRINT_TESTDATA "/four.txt", &text_sheet, (root_ + "/data/F4.FTF").c_str()), 1);
  VekSheetRecord record{};
  std::strcpy(record.drawing_path, "C:\\data\\F4.FTF");
  std::strcpy(record.sheet_name, "F4");
  record.print = Sheet(kVekSheetFtf, "F4");
  Write("tmp/F4.WF", std::string(reinterpret_cast<const char*>(&record), sizeof record));
  ASSERT_EQ(Run("drvvkftf", {"C:\\tmp\\F4.WF", "/PMP:C:\\tmp\\F4.PMP"}), 0) << err_;
  const std::string script = Slurp(root_ + "/tmp/F4.PMP");
  int changes = 0, ends = 0;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    // A trailing carriage return is dropped before comparing, so CR LF and LF scripts count alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    changes += line == "DRVVKPRN_PAGE_CHANGE";
    ends += line == "DRVVKPRN_END";
  }
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(ends, 1);
  // The text's "#" arrives as one "#" again.
  EXPECT_NE(script.find("[#1 \x82\xcc"), std::string::npos);
  EXPECT_EQ(Run("pagescript-check", {"C:\\tmp\\F4.PMP"}), 0) << out_ << err_;
  EXPECT_TRUE(Pdfs().empty());
  EXPECT_EQ(Run("drvvkftf", {"C:\\tmp\\F4.WF", "/PMP:C:\\no\\such\\folder\\F4.PMP"}), 2);
}

TEST_F(EnginesIntegration, StandInsPrintASummaryPageAndDocumentsTheirOwnPages) {
  // A calculation sheet's record file: the long form, its name length-prefixed.
  std::string k3s(3072, '\0');
  // A zeroed 3072-byte file with the name KEISAN at offset 4, right after its length byte 6.
  k3s.replace(4, 7, "\x06" "KEISAN");
  Write("data/A.K3S", k3s);
  WriteSheet("tmp/C.WF", Sheet(kVekSheetCalc, "KEISAN", 2));
  Write("tmp/C.PRM", "PRINTFLG PRINTER\nSHEETID 2\nK3S C:\\data\\A.K3S\nSHEETREC C:\\tmp\\C.WF\nEOF\n");
  ASSERT_EQ(Run("cshtprn", {"C:\\tmp\\C.PRM"}), 0) << err_;
  // A sheet to view is listed on standard output, not printed.
  Write("tmp/V.PRM", "PRINTFLG VIEW\nSHEETID 2\nK3S C:\\data\\A.K3S\nSHEETREC C:\\tmp\\C.WF\nEOF\n");
  // PRINTFLG VIEW writes the listing to standard output, and the PDF count stays at one.
  ASSERT_EQ(Run("cshtprn", {"C:\\tmp\\V.PRM"}), 0) << err_;
  EXPECT_NE(out_.find("PRINTFLG VIEW"), std::string::npos) << out_;
  EXPECT_EQ(Pdfs().size(), 1u);

  // An FTF sheet record and its file.
  Write("data/B.FTF", "#TITLE{\"FTF TITLE\"}\r\n#PAPERSIZE{A4}\r\nbody\r\n");
  VekSheetRecord record{};
  std::strcpy(record.drawing_path, "C:\\data\\B.FTF");
  std::strcpy(record.sheet_name, "B");
  record.print = Sheet(kVekSheetFtf, "B");
  Write("tmp/F.WF", std::string(reinterpret_cast<const char*>(&record), sizeof record));
  ASSERT_EQ(Run("drvvkftf", {"C:\\tmp\\F.WF"}), 0) << err_;

  // A many-page image document without a converter: its own pages.
  const char* failed = nullptr;
  ASSERT_EQ(QdmlTool_WriteSamples((root_ + "/data").c_str(), &failed), 1) << (failed ? failed : "");
  WriteSheet("tmp/Q.WF", Sheet(kVekSheetDocument, "D"));
  // There is no DRVNAME, so the image document prints from its own pages.
  Write("tmp/Q.PRM", "PSHEET C:\\tmp\\Q.WF\nQDMLNAME C:\\data\\three.tif\n");
  ASSERT_EQ(Run("prnqdml", {"C:\\tmp\\Q.PRM"}), 0) << err_;

  // There are three PDFs: the calculation sheet's summary, the FTF's page and the three-page image
  // document. That gives two one-page PDFs and one three-page PDF.
  auto pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 3u);
  std::string all;
  int one_page = 0, three_pages = 0;
  for (const std::string& pdf : pdfs) {
    const std::string info = Tool("pdfinfo", pdf);
    one_page += info.find("Pages:           1\n") != std::string::npos;
    three_pages += info.find("Pages:           3\n") != std::string::npos;
    all += Tool("pdftotext", pdf);
  }
  EXPECT_EQ(one_page, 2);
  EXPECT_EQ(three_pages, 1);
  // The FTF engine prints the FTF's own text.
  for (const char* line : {"ENGINE CSHTPRN", "SHEET KEISAN", "K3S C:\\data\\A.K3S", "NAME KEISAN", "body"})
    EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;

  // D.PDF holds only a PDF header line.
  Write("data/D.PDF", "%PDF-1.4\n");

  // Files that are not what the parameter file says print nothing.
  Write("tmp/Q.PRM", "PSHEET C:\\tmp\\Q.WF\nDRVNAME OLECONV.EXE\nQDMLNAME C:\\data\\D.PDF\n");
  EXPECT_EQ(Run("prnqdml", {"C:\\tmp\\Q.PRM"}), 1);
  Write("tmp/Q.PRM", "PSHEET C:\\tmp\\Q.WF\nQDMLNAME C:\\data\\D.PDF\n");
  EXPECT_EQ(Run("prnqdml", {"C:\\tmp\\Q.PRM"}), 1);
  // A calculation record shorter than the long form is refused, and so is an FTF sheet whose file
  // is gone. The PDF count stays at three.
  Write("data/A.K3S", "short");
  EXPECT_EQ(Run("cshtprn", {"C:\\tmp\\C.PRM"}), 1);
  std::filesystem::remove(root_ + "/data/B.FTF");
  EXPECT_EQ(Run("drvvkftf", {"C:\\tmp\\F.WF"}), 1);
  EXPECT_EQ(Pdfs().size(), 3u);
}

}  // namespace
