// The converter programs as the CAD document conversion starts them: by the
// kernel's CreateProcess with its exact command lines, and what the suite
// then reads of the drawing (file check, header, manager, reader).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "drawlib/drawing_file_check.h"
#include "maker/drawdb/reader.h"
#include "outside/xchgcad/tests/dxf_fixture.h"
#include "outside/xchgcad/tests/dxf_writer.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/threads.h"
#include "spooler/drawing_head.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
#include "toolframe/nmp/nmp.h"

namespace {

// Runs a command line as the suite does; the exit code, or -1.
int Start(const std::string& command_line) {
  // Root() runs before every start, as in SetUp. The command line is copied into a writable,
  // NUL-terminated buffer because CreateProcess takes a non-const command-line pointer.
  dxftest::Root();
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');
  STARTUPINFO si{};
  PROCESS_INFORMATION pi{};
  // No application name is given, so the program comes from the first token of the command line. A
  // start that fails returns -1, which no test here expects as an exit code.
  if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
    return -1;
  // The wait has no time limit, so a converter that hangs also hangs the test. Both handles are
  // closed whatever code the program returned.
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return static_cast<int>(code);
}

// The tests pass paths such as C:\DOCS\PLAN.DXF to the programs and then read the results through
// RootPath. They rely on those C: paths landing under Dir()/root.
std::string RootPath(const std::string& rel) { return dxftest::Dir() + "/root/" + rel; }

// A default header and three entities: line, circle and text, in that order. The reader test
// expects exactly three records, of kinds 2, 4 and 7, in this same order.
std::string PlanDxf() {
  DxfDoc d;
  DxfWriteHead(&d, DxfFileSpec{});
  d.Section("ENTITIES");
  d.Entity("LINE").P(10, 0, 0, 0).P(11, 200, 100, 0);
  d.Entity("CIRCLE").P(10, 50, 50, 0).D(40, 20);
  d.Entity("TEXT").P(10, 10, 10, 0).D(40, 5).S(1, "PLAN");
  d.End().Eof();
  return d.Ascii(true);
}

class XchgcadIntegration : public ::testing::Test {
 protected:
  // Every test gets the input folder, both output folders and a fresh PLAN.DXF. The standard
  // drawing is deleted first, so any existence check sees only what this test's runs left.
  void SetUp() override {
    dxftest::Root();
    std::filesystem::create_directories(RootPath("DOCS"));
    std::filesystem::create_directories(RootPath("tmp/0/CALLVEK"));
    // The folder name with a blank is used only by the quoted-path run.
    std::filesystem::create_directories(RootPath("tmp/0/CALL VEK"));
    dxftest::WriteFile(RootPath("DOCS/PLAN.DXF"), PlanDxf());
    std::filesystem::remove(RootPath("tmp/0/CALLVEK/1A2B.001"));
  }
  // The program folder and the name are joined with a backslash, giving the same form of path the
  // conversion puts on its command lines.
  static std::string Exe(const char* name) { return Kernel_ProgramFolder() + "\\" + name; }
};

// The file must pass the read/write drawing check before its header is read directly. A header
// that cannot be read stops the helper through ASSERT.
void ExpectPaper(const std::string& drawing, double w, double h) {
  ASSERT_EQ(VekDb_IsDrawingFileRW(drawing.c_str()), 1);
  uint8_t head[kDrawingHeadSize];
  ASSERT_EQ(VekDb_Head_DirectRead(drawing.c_str(), head), 1);
  // Bytes 82 and 114 each start four doubles, expected as 0, 0, w, h. memcpy reads them without
  // assuming alignment in the byte buffer.
  for (int base : {82, 114}) {
    double v[4];
    std::memcpy(v, head + base, sizeof v);
    EXPECT_DOUBLE_EQ(v[0], 0) << base;
    EXPECT_DOUBLE_EQ(v[1], 0) << base;
    EXPECT_DOUBLE_EQ(v[2], w) << base;
    EXPECT_DOUBLE_EQ(v[3], h) << base;
  }
}

TEST_F(XchgcadIntegration, TheConversionsCommandLines) {
  const std::string drw = RootPath("tmp/0/CALLVEK/1A2B.001");
  EXPECT_EQ(Start(Exe("XCHGCAD.EXE") + " /DXF C:\\DOCS\\PLAN.DXF C:\\tmp\\0\\CALLVEK\\1A2B.001 /P04 /D2 /S0.5 /Z0 /L "), 0);
  ExpectPaper(drw, 420, 297);
  // The drawing is removed so that the next run's ExpectPaper cannot pass on this run's file.
  std::filesystem::remove(drw);
  // "Dir" 0 leaves two blanks where /D stood.
  EXPECT_EQ(Start(Exe("XCHGCAD.EXE") + " /DXF C:\\DOCS\\PLAN.DXF C:\\tmp\\0\\CALLVEK\\1A2B.001 /P04  /S0.5 /Z0 /L "), 0);
  ExpectPaper(drw, 420, 297);
  // A quoted drawing path holding a blank.
  EXPECT_EQ(Start(Exe("XCHGCAD.EXE") + " /DXF C:\\DOCS\\PLAN.DXF \"C:\\tmp\\0\\CALL VEK\\1A2B.001\" /P04 /D2 /S0.5 /Z0 /L "), 0);
  ExpectPaper(RootPath("tmp/0/CALL VEK/1A2B.001"), 420, 297);
  // A free paper, height first.
  EXPECT_EQ(Start(Exe("XCHGCAD.EXE") + " /DXF C:\\DOCS\\PLAN.DXF C:\\tmp\\0\\CALLVEK\\1A2B.001 /P297.0,420.0 /S1 /Z0 /L "), 0);
  ExpectPaper(drw, 420, 297);
  // Only the exit code is checked here; the paper of the /P00 drawing is not inspected.
  EXPECT_EQ(Start(Exe("XCHGCAD.EXE") + " /DXF C:\\DOCS\\PLAN.DXF C:\\tmp\\0\\CALLVEK\\1A2B.001 /P00 /S2e-05 /Z1 /L "), 0);
}

TEST_F(XchgcadIntegration, TheManagerOpensItAndTheReaderReadsEveryElement) {
  const std::string drw = RootPath("tmp/0/CALLVEK/1A2B.001");
  ASSERT_EQ(Start(Exe("XCHGCAD.EXE") + " /DXF C:\\DOCS\\PLAN.DXF C:\\tmp\\0\\CALLVEK\\1A2B.001 /P04 /D2 /S0.5 /Z0 /L "), 0);
  DBCB reader{};
  ASSERT_EQ(ODB_OPEN_forREAD(&reader, drw.c_str()), 0);
  ASSERT_EQ(ODB_HEAD(&reader), 0);
  int kinds[3] = {};
  // The buffer size is also the limit given to ODB_GET. ODB_GET must return exactly the length
  // that ODB_REST_RECORD reported for the record.
  std::vector<uint8_t> record(65535);
  int32_t at = 0, length = 0;
  int read = 0;
  while (ODB_RTN(&reader, &at) == 0) {
    ODB_REST_RECORD(&reader, &length);
    ASSERT_EQ(ODB_GET(&reader, record.data(), 65535), length);
    int16_t kind = 0;
    std::memcpy(&kind, record.data(), 2);
    // Any record past the third keeps overwriting slot 2, so the array is never overrun. read
    // still counts every record, so the count check catches extras.
    kinds[read < 3 ? read : 2] = kind;
    ++read;
    ODB_SKP(&reader);
  }
  EXPECT_EQ(read, 3);
  EXPECT_EQ(kinds[0], 2);
  EXPECT_EQ(kinds[1], 4);
  EXPECT_EQ(kinds[2], 7);
  EXPECT_EQ(ODB_CLOSE(&reader), 0);

  // This start-wait setting applies to the DB_OPEN below. It is reset to (-1, 0) at the end, so
  // later tests do not inherit it.
  DbServe_SetStartWait(60, 100);
  DBCB db{};
  ASSERT_EQ(DB_OPEN(&db, drw.c_str()), 0);
  EXPECT_EQ(DB_CLOSE(&db), 0);
  // If the manager pipe opens, the process on its other end gets SIGTERM, so the manager does not
  // outlive the test. If the pipe is not there, nothing is signalled.
  HANDLE pipe = Nmp_Open(kDbManagerPipe);
  if (pipe != INVALID_HANDLE_VALUE) {
    NmpPeer peer{};
    if (Nmp_GetPeer(pipe, &peer) && peer.pid > 0) kill(peer.pid, SIGTERM);
    Nmp_Close(pipe);
  }
  DbServe_SetStartWait(-1, 0);
}

TEST_F(XchgcadIntegration, RefusalsLeaveNoDrawing) {
  const std::string drw = RootPath("tmp/0/CALLVEK/1A2B.001");
  // The same switches are appended to every refused run, so each case differs from a good command
  // line only in the part under test.
  const std::string tail = " /P04 /D2 /S0.5 /Z0 /L ";
  // A CAD path split at a blank arrives as two arguments: refused, not converted.
  dxftest::WriteFile(RootPath("DOCS/MY"), PlanDxf());
  EXPECT_EQ(Start(Exe("XCHGCAD.EXE") + " /DXF C:\\DOCS\\MY PLAN.DXF C:\\tmp\\0\\CALLVEK\\1A2B.001" + tail), 1);
  EXPECT_FALSE(dxftest::Exists(drw));
  // DWG content gives 5 whatever the switch.
  dxftest::WriteFile(RootPath("DOCS/PLAN.DWG"), std::string("AC1032", 6) + std::string(100, '\0'));
  EXPECT_EQ(Start(Exe("XCHGCAD.EXE") + " /DWG C:\\DOCS\\PLAN.DWG C:\\tmp\\0\\CALLVEK\\1A2B.001" + tail), 5);
  EXPECT_FALSE(dxftest::Exists(drw));
  // A failed conversion takes away the drawing an earlier run left there.
  dxftest::WriteFile(drw, "stale");
  dxftest::WriteFile(RootPath("DOCS/BAD.DXF"), "  0\nSECTION\n  2\nENTITIES\nABC\n");
  EXPECT_EQ(Start(Exe("XCHGCAD.EXE") + " /DXF C:\\DOCS\\BAD.DXF C:\\tmp\\0\\CALLVEK\\1A2B.001" + tail), 3);
  EXPECT_FALSE(dxftest::Exists(drw));
  EXPECT_EQ(Start(Exe("XCHGCAD.EXE") + " /DXF C:\\DOCS\\NONE.DXF C:\\tmp\\0\\CALLVEK\\1A2B.001" + tail), 2);
  // /S0 is followed by the tail's own /S0.5, and /P is given twice in the next run. Both command
  // lines end with 1.
  EXPECT_EQ(Start(Exe("XCHGCAD.EXE") + " /DXF C:\\DOCS\\PLAN.DXF C:\\tmp\\0\\CALLVEK\\1A2B.001 /S0" + tail), 1);
  EXPECT_EQ(Start(Exe("XCHGCAD.EXE") + " /DXF C:\\DOCS\\PLAN.DXF C:\\tmp\\0\\CALLVEK\\1A2B.001 /P04 /P05"), 1);
  EXPECT_EQ(Start(Exe("XCHGCAD.EXE") + " /DXF C:\\DOCS\\PLAN.DXF C:\\NOFOLDER\\X\\1A2B.001"), 4);
  // The message names the file and the line.
  progrun::Outcome o = dxftest::Run("xchgcad", {"/DXF", RootPath("DOCS/BAD.DXF"), drw});
  EXPECT_NE(o.err.find("xchgcad: error: " + RootPath("DOCS/BAD.DXF") + " line 5: group code expected, found \"ABC\""),
            std::string::npos)
      << o.err;
}

// A .tuf input ends with 5 and leaves no drawing. A missing .tuf ends with 2, and its message
// names the file, not the format.
TEST_F(XchgcadIntegration, TufFilesAreNotConverted) {
  dxftest::WriteFile(RootPath("DOCS/a.tuf"), "TUF");
  EXPECT_EQ(Start(Exe("TUF2DRW.EXE") + " C:\\DOCS\\a.tuf C:\\tmp\\0\\CALLVEK\\b.001"), 5);
  EXPECT_FALSE(dxftest::Exists(RootPath("tmp/0/CALLVEK/b.001")));
  progrun::Outcome o = dxftest::Run("tuf2drw", {RootPath("DOCS/a.tuf"), "b.001"});
  EXPECT_NE(o.err.find("TUF files are the maker's own format and cannot be converted here"), std::string::npos);
  // A file that is not there is named as missing, not judged by its format.
  o = dxftest::Run("tuf2drw", {RootPath("DOCS/none.tuf"), "b.001"});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("none.tuf"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("does not exist"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("TUF files are"), std::string::npos) << o.err;
}

// The print-setting entries: an R2000 file whose root dictionary names them.
std::string EntriesDxf(const std::string& prn2, const std::string& tprn2, const std::string& prn4) {
  DxfDoc d;
  DxfWriteHead(&d, DxfFileSpec{});
  d.Section("ENTITIES").End();
  d.Section("OBJECTS");
  d.S(0, "DICTIONARY").S(5, "C").S(330, "0").S(100, "AcDbDictionary");
  d.S(3, "QUZVEK_PRN2").S(350, "1A0").S(3, "QUZVEK_TPRN2").S(360, "1A1").S(3, "QUZVEK_PRN4").S(350, "1A2");
  const std::pair<const char*, const std::string*> records[] = {{"1A0", &prn2}, {"1A1", &tprn2}, {"1A2", &prn4}};
  for (const auto& [handle, bytes] : records) {
    d.S(0, "XRECORD").S(5, handle).S(330, "C").S(100, "AcDbXrecord").I(280, 1).I(90, static_cast<int64_t>(bytes->size()));
    for (size_t at = 0; at < bytes->size(); at += 127) d.B(310, bytes->substr(at, 127));
  }
  d.End().Eof();
  return d.Ascii(true);
}

// Byte i is (7i + seed) mod 256. For seed 1 that gives 1, 8, 15 and so on. Because 7 is odd, every
// byte value occurs within 256 bytes, NUL included, so the read-back comparison needs a byte-exact
// copy.
std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return s;
}

TEST_F(XchgcadIntegration, ExchangeEntries) {
  const std::string prn2 = Pattern(2048, 1), tprn2 = Pattern(300, 2), prn4 = Pattern(2000, 3);
  dxftest::WriteFile(RootPath("DOCS/PRN.DXF"), EntriesDxf(prn2, tprn2, prn4));
  const std::string x = RootPath("tmp/0/CALLVEK/x.WF");
  // The exchange file is removed before every run, so an existence check after a failure sees only
  // that run's result.
  auto run = [&](const std::string& entry) {
    std::filesystem::remove(x);
    return Start(Exe("XCHGSTD.EXE") + " /DXF \"C:\\DOCS\\PRN.DXF\" " + entry + " /R \"C:\\tmp\\0\\CALLVEK\\x.WF\"");
  };
  EXPECT_EQ(run("QUZVEK_PRN2"), 0);
  EXPECT_EQ(progrun::ReadFile(x), prn2);
  EXPECT_EQ(run("QUZVEK_TPRN2"), 0);
  EXPECT_EQ(progrun::ReadFile(x), tprn2);
  // No entry of this name is in the dictionary, so the run ends with 7 and no file.
  EXPECT_EQ(run("QUZVEK_PRN3"), 7);
  EXPECT_FALSE(dxftest::Exists(x));
  // PRN4 holds 2000 bytes where PRN2 holds 2048; the run ends with 8 and leaves no file.
  EXPECT_EQ(run("QUZVEK_PRN4"), 8);
  EXPECT_FALSE(dxftest::Exists(x));
  // A stale exchange file of an earlier read never survives a failed one.
  dxftest::WriteFile(x, "stale");
  // Start is called directly because run() would delete the stale file this case depends on.
  EXPECT_EQ(Start(Exe("XCHGSTD.EXE") + " /DXF \"C:\\DOCS\\PRN.DXF\" QUZVEK_PRN3 /R \"C:\\tmp\\0\\CALLVEK\\x.WF\""), 7);
  EXPECT_FALSE(dxftest::Exists(x));
  // R12 files hold no entries; DWG and TUF are not read.
  DxfDoc r12;
  // The R12 file has no OBJECTS section, so the lookup finds no entry and ends with 7.
  DxfWriteHead(&r12, DxfSpec("AC1009", ""));
  r12.Section("ENTITIES").End().Eof();
  dxftest::WriteFile(RootPath("DOCS/R12.DXF"), r12.Ascii());
  EXPECT_EQ(Start(Exe("XCHGSTD.EXE") + " /DXF C:\\DOCS\\R12.DXF QUZVEK_PRN1 /R C:\\tmp\\0\\CALLVEK\\x.WF"), 7);
  dxftest::WriteFile(RootPath("DOCS/PLAN.DWG"), std::string("AC1032", 6) + std::string(100, '\0'));
  EXPECT_EQ(Start(Exe("XCHGSTD.EXE") + " /DWG C:\\DOCS\\PLAN.DWG QUZVEK_PRN1 /R C:\\tmp\\0\\CALLVEK\\x.WF"), 5);
  EXPECT_EQ(Start(Exe("XCHGSTD.EXE") + " /TUF C:\\DOCS\\a.tuf QUZVEK_PRN1 /R C:\\tmp\\0\\CALLVEK\\x.WF"), 5);
  // An exchange file that cannot be written: 4, nothing left behind.
  EXPECT_EQ(Start(Exe("XCHGSTD.EXE") + " /DXF \"C:\\DOCS\\PRN.DXF\" QUZVEK_PRN2 /R C:\\NOFOLDER\\x.WF"), 4);
  EXPECT_FALSE(dxftest::Exists(x));
}

TEST_F(XchgcadIntegration, ADecoyByTheBareNameIsNeverRun) {
  // An "xchgstd" in the current folder and first on PATH that would leave a mark.
  const std::string decoy = dxftest::Dir() + "/decoy";
  std::filesystem::create_directories(decoy);
  const std::string mark = decoy + "/ran";
  for (const char* name : {"xchgstd", "XCHGSTD.EXE"}) {
    dxftest::WriteFile(decoy + "/" + name, "#!/bin/sh\ntouch " + mark + "\nexit 0\n");
    // owner_all makes the scripts executable, so they would run if they were picked.
    std::filesystem::permissions(decoy + "/" + name, std::filesystem::perms::owner_all);
  }
  // PRN.DXF is rewritten here because SetUp does not create it.
  dxftest::WriteFile(RootPath("DOCS/PRN.DXF"), EntriesDxf(Pattern(2048, 1), "", Pattern(2048, 3)));
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  const std::filesystem::path old_cwd = std::filesystem::current_path();
  setenv("PATH", (decoy + ":" + old_path).c_str(), 1);
  std::filesystem::current_path(decoy);
  const int code = Start("XCHGSTD.EXE /DXF C:\\DOCS\\PRN.DXF QUZVEK_PRN3 /R C:\\tmp\\0\\CALLVEK\\x.WF");
  // The working folder and PATH are restored before any expectation, so a failed check cannot
  // leave them changed for later tests.
  std::filesystem::current_path(old_cwd);
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(code, 7);  // the real one: no such entry
  EXPECT_FALSE(dxftest::Exists(mark));
}

}  // namespace
