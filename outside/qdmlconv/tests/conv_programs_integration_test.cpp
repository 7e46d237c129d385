// The converter programs on parameter files in a scratch root, as the
// spooler starts them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "maker/imagefile/imagefile.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/tests/scratch_root.h"

// Given to the spawned programs as their environment.
extern char** environ;

namespace {

// A PDF of the given page sizes (points), each with a black square of a
// quarter of its width at its centre.
std::string MinimalPdf(const std::vector<std::pair<int, int>>& sizes) {
  // Objects are numbered in push order: catalog 1, page tree 2, page i at 3 + 2i and its content
  // stream at 4 + 2i.
  std::vector<std::string> objects;
  std::string kids;
  const int n = static_cast<int>(sizes.size());
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  for (int i = 0; i < n; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
  for (int i = 0; i < n; ++i) {
    const auto [w, h] = sizes[i];
    // The square's side is a quarter of the width. It is centred with integer division, so an odd
    // remainder shifts it left or down by a point.
    const int side = w / 4;
    const std::string content = "0 0 0 rg " + std::to_string((w - side) / 2) + " " + std::to_string((h - side) / 2) +
                                " " + std::to_string(side) + " " + std::to_string(side) + " re f\n";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(w) + " " + std::to_string(h) +
                      "] /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
    // /Length is the byte count of the content between "stream\n" and "endstream".
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Each object's byte offset is recorded before it is appended, for the xref table.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // Entry 0 is the free-list head that every xref table starts with.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    // Each xref entry is 20 bytes: a 10-digit offset, a 5-digit generation, 'n' and a space plus
    // newline.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  // /Size counts entry 0 too, so it is one more than the objects.
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

class ConvProgramsIntegration : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(Meta()); }

  std::string Meta() const { return root_.dir() + "/meta"; }
  std::string Read(const std::string& native) const { return progrun::ReadFile(native); }
  void Write(const std::string& native, const std::string& bytes) const {
    std::ofstream(native, std::ios::binary) << bytes;
  }
  // QDML.PRM naming the document (suite path) and the meta folder.
  std::string Prm(const std::string& document) const {
    // Both the PRM and its METAFILE line name C:\meta, the folder Meta() reads back. So the
    // converters write their pages beside QDML.PRM.
    Write(Meta() + "/QDML.PRM", "QDML " + document + "\r\nMETAINF C:\\meta\\001.INF\r\nMETAFILE C:\\meta\\00100001.EMF\r\n"
                                "PRTNAME \r\nMONOCHROME 0\r\n");
    return "C:\\meta\\QDML.PRM";
  }
  int Run(const char* program, const std::vector<std::string>& args) {
    Kernel_ConfigReload();
    const progrun::Outcome out = progrun::Run(program, args, root_.dir(), environ);
    return out.code;
  }
  std::vector<std::string> MetaNames() const {
    std::vector<std::string> names;
    // Names are sorted so that the comparisons do not depend on directory order.
    for (const auto& e : std::filesystem::directory_iterator(Meta())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // vek.conf of the scratch root with these lines added.
  void Configure(const std::string& lines) const {
    // Each call replaces vek.conf whole, mapping drive C to the scratch root.
    std::ofstream(root_.dir() + "/vek.conf") << "[drives]\nC = .\n" << lines;
  }

  tftest::ScratchRoot root_{"vek-qdmlconv"};
};

}  // namespace

TEST_F(ConvProgramsIntegration, TextDocumentBecomesEmfPagesWithTheirInf) {
  std::string text;
  // At 60 lines a page, 130 lines fill pages 1 to 3. The form feed starts page 4, which holds the
  // 200-column line, so there are four pages.
  for (int i = 1; i <= 130; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += "\f" + std::string(200, 'w') + "\r\n";
  Write(root_.dir() + "/doc.qdf", text);
  ASSERT_EQ(Run("drvqdml1", {Prm("C:\\doc.qdf")}), 0);
  EXPECT_EQ(MetaNames(), (std::vector<std::string>{"001.INF", "00100001.EMF", "002.INF", "00200001.EMF", "003.INF",
                                                   "00300001.EMF", "004.INF", "00400001.EMF", "QDML.PRM"}));
  EXPECT_EQ(Read(Meta() + "/003.INF"), "SIZE_ID A\r\nSIZE_NO 4\r\nDIR 1\r\nFREE_X 210\r\nFREE_Y 297\r\nFileType 0\r\n");
  ENHMETAHEADER header{};
  HENHMETAFILE emf = GetEnhMetaFileA((Meta() + "/00100001.EMF").c_str());
  ASSERT_NE(emf, 0u);
  GetEnhMetaFileHeader(emf, sizeof header, &header);
  DeleteEnhMetaFile(emf);
  EXPECT_EQ(header.rclFrame.right, 21000);
  EXPECT_EQ(header.rclFrame.bottom, 29700);

  // The second line ends in a byte the layout rejects, so the document is unreadable: exit 2 and
  // no page left.
  Write(root_.dir() + "/bad.csf", "ok\r\n\x81\x0d\n");
  std::filesystem::remove_all(Meta());
  std::filesystem::create_directories(Meta());
  EXPECT_EQ(Run("drvqdml2", {Prm("C:\\bad.csf")}), 2);
  EXPECT_EQ(MetaNames(), std::vector<std::string>{"QDML.PRM"});
  EXPECT_EQ(Run("drvqdml2", {Prm("C:\\missing.csf")}), 2);
  // A parameter file that does not exist exits 1. An option instead of a file exits 2, from
  // Kernel_BadArgument.
  EXPECT_EQ(Run("drvqdml1", {"C:\\meta\\NONE.PRM"}), 1);
  EXPECT_EQ(Run("drvqdml1", {"--bogus"}), 2);
}

TEST_F(ConvProgramsIntegration, PdfPagesAsDisplayedAt300Dpi) {
  // A4 portrait and A5 landscape in points.
  Write(root_.dir() + "/two.pdf", MinimalPdf({{595, 842}, {595, 420}}));
  ASSERT_EQ(Run("pdfconv", {Prm("C:\\two.pdf")}), 0);
  EXPECT_EQ(MetaNames(),
            (std::vector<std::string>{"001.INF", "00100001.PNG", "002.INF", "00200001.PNG", "QDML.PRM"}));
  EXPECT_EQ(Read(Meta() + "/002.INF"), "SIZE_ID A\r\nSIZE_NO 5\r\nDIR 2\r\nFREE_X 210\r\nFREE_Y 148\r\nFileType 0\r\n");
  int32_t w = 0, h = 0, bits = 0, x_ppm = 0, y_ppm = 0;
  ASSERT_EQ(GetImageFileInfo((Meta() + "/00100001.PNG").c_str(), &w, &h, &bits, &x_ppm, &y_ppm), 0);
  // 595 / 72 x 300 = 2479.2, hence 2480; 842 / 72 x 300 = 3508.3, hence 3509.
  EXPECT_EQ(w, 2480);  // 595 x 842 points at 300 dpi, rounded up
  EXPECT_EQ(h, 3509);
  EXPECT_EQ(bits, 24);
  // 300 dpi is 11811 pixels a metre (300 / 0.0254).
  EXPECT_EQ(x_ppm, 11811);

  Write(root_.dir() + "/damaged.pdf", "%PDF-1.4\nthis is no PDF at all\n");
  std::filesystem::remove_all(Meta());
  std::filesystem::create_directories(Meta());
  // Exit code -1 is seen by the parent as 255.
  EXPECT_EQ(Run("pdfconv", {Prm("C:\\damaged.pdf")}), 255);  // -1
  EXPECT_EQ(MetaNames(), std::vector<std::string>{"QDML.PRM"});
}

TEST_F(ConvProgramsIntegration, OfficeProgramMakesThePdfWithinItsTime) {
  // The fake office program is built beside the converters.
  const std::string fake = Kernel_ProgramFolder() + "/qdmlconv-fakeoffice";
  const std::string log = root_.dir() + "/office-argv.txt";
  Write(root_.dir() + "/prepared.pdf", MinimalPdf({{595, 842}}));
  Write(root_.dir() + "/letter.doc", "not really a document");
  // These variables steer the fake office program: where it logs its argv and which PDF it hands
  // back.
  setenv("QDMLTEST_OFFICE_LOG", log.c_str(), 1);
  setenv("QDMLTEST_OFFICE_PDF", (root_.dir() + "/prepared.pdf").c_str(), 1);
  Configure("[converters]\noffice = " + fake + "\noffice_seconds = 2\n");
  ASSERT_EQ(Run("oleconv", {Prm("C:\\letter.doc")}), 0);
  EXPECT_EQ(MetaNames(), (std::vector<std::string>{"001.INF", "00100001.PNG", "QDML.PRM"}));
  std::vector<std::string> argv;
  std::istringstream in(Read(log));
  for (std::string line; std::getline(in, line);) argv.push_back(line);
  // The office program gets a profile option, four fixed options and "--outdir" with its folder,
  // then the document path.
  ASSERT_EQ(argv.size(), 9u);
  EXPECT_EQ(argv[0], fake);
  EXPECT_EQ(argv[1], "-env:UserInstallation=file://" + root_.dir() + "/run/soffice-profile");
  EXPECT_EQ(std::vector<std::string>(argv.begin() + 2, argv.begin() + 7),
            (std::vector<std::string>{"--headless", "--norestore", "--convert-to", "pdf", "--outdir"}));
  // The output folder is private to the run, under the metafile folder, and begins with
  // "~office-".
  EXPECT_EQ(argv[7].rfind(Meta() + "/~office-", 0), 0u) << argv[7];
  EXPECT_EQ(argv[8], root_.dir() + "/letter.doc");
  EXPECT_FALSE(std::filesystem::exists(argv[7]));  // the private folder is gone

  // Killed at the time limit: not converted.
  setenv("QDMLTEST_OFFICE_SLEEP", "30", 1);
  // The fake sleeps 30 s against a 2 s limit. Finishing well under 20 s shows it was killed rather
  // than waited for.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run("oleconv", {Prm("C:\\letter.doc")}), 2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  unsetenv("QDMLTEST_OFFICE_SLEEP");
  unsetenv("QDMLTEST_OFFICE_LOG");
  unsetenv("QDMLTEST_OFFICE_PDF");

  // No office program: 7.
  Configure("[converters]\noffice = " + root_.dir() + "/no-such-office\n");
  // An office program that does not exist exits 7.
  EXPECT_EQ(Run("oleconv", {Prm("C:\\letter.doc")}), 7);
}

TEST_F(ConvProgramsIntegration, AcroverSeesPdfconvBesideIt) {
  // In the program folder PDFCONV sits beside ACROVER, so the answer is 4.
  EXPECT_EQ(Run("acrover", {"C:\\cabrun\\ACROVER.EXE"}), 4);
  const std::filesystem::path alone = root_.dir() + "/alone";
  std::filesystem::create_directories(alone);
  std::filesystem::copy_file(Kernel_ProgramFolder() + "/acrover", alone / "acrover");
  const progrun::Outcome out = [&] {
    const std::string program = (alone / "acrover").string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    progrun::Outcome o;
    // Spawned directly from the copy, so its own folder is "alone", where no PDFCONV is found.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return o;
    int status = 0;
    waitpid(pid, &status, 0);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
  }();
  EXPECT_EQ(out.code, 0);
}

TEST_F(ConvProgramsIntegration, NativeProgramsOnlyByAbsolutePath) {
  // A bare name, a relative path and an absolute path to nothing each give no handle.
  EXPECT_EQ(Kernel_StartNativeProgram("pdfinfo", {"pdfinfo", "-v"}), 0u);
  EXPECT_EQ(Kernel_StartNativeProgram("./pdfinfo", {"pdfinfo", "-v"}), 0u);
  EXPECT_EQ(Kernel_StartNativeProgram(root_.dir() + "/none", {"none"}), 0u);
  const std::string out = root_.dir() + "/echo.txt";
  HANDLE p = Kernel_StartNativeProgram("/bin/echo", {"echo", "a b", "c"}, out);
  ASSERT_NE(p, 0u);
  EXPECT_EQ(WaitForSingleObject(p, 10000), WAIT_OBJECT_0);
  CloseHandle(p);
  // The argument "a b" reaches echo as one argument, and echo joins all its arguments with single
  // blanks.
  EXPECT_EQ(Read(out), "a b c\n");
}
