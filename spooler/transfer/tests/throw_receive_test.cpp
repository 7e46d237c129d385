#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "maker/settings/settings.h"
#include "spooler/transfer/tests/throw_fixture.h"
#include "toolframe/printsheet/sheet_links.h"

namespace {

std::string Pattern(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

TEST_F(ReceptionTest, TwoSheetsTwoRepliesOneJob) {
  WireJob wire;
  wire.Header(kVekSheetDrawing, 3, 2).PrintSheet().File(kThrowDrawing, Pattern(4096, 1)).File(kThrowPenProps, "");
  wire.Header(kVekSheetDrawing, 2, 2, 5, "SECOND").PrintSheet().File(kThrowDrawing, Pattern(4097, 2));
  MemoryStream* stream = nullptr;
  ASSERT_EQ(Receive(wire, &stream), VekThrowResult::kJob);
  EXPECT_EQ(stream->Replies(), 2u);
  ASSERT_EQ(job_->Count(), 2u);
  EXPECT_EQ(Stored(job_->Sheet(0), ".001"), Pattern(4096, 1));
  EXPECT_EQ(Stored(job_->Sheet(0), ".PPP"), "");
  EXPECT_EQ(Stored(job_->Sheet(1), ".001"), Pattern(4097, 2));
  EXPECT_STREQ(job_->Sheet(1)->sheet_name, "SECOND");
  EXPECT_EQ(VekSheet_ReceivedBytes(job_->First()), 2048u + 4096 + 2048 + 4097);
  EXPECT_EQ(VekSheet_Next(job_->Sheet(0)), job_->Sheet(1));
  EXPECT_TRUE(std::filesystem::exists(spool_ + "/" + std::to_string(job_->number) + ".CTL"))
      << "acknowledged only once durable";
  EXPECT_TRUE(reports_.empty());
}

// Each case spoils a valid job; none of them is acknowledged, and nothing
// of it stays in the spool folder.
TEST_F(ReceptionTest, BrokenJobsLeaveNothing) {
  auto valid = [] {
    WireJob w;
    w.Header(kVekSheetDrawing, 2, 1).PrintSheet().File(kThrowDrawing, Pattern(3000, 3));
    return w;
  };
  struct Case {
    const char* name;
    WireJob wire;
  };
  std::vector<Case> cases;
  cases.push_back({"abort first", WireJob().Header(1, 2, 1, -1).PrintSheet().File(2, "x")});
  cases.push_back({"stop from a client", WireJob().Header(1, 2, 1, -2).PrintSheet().File(2, "x")});
  cases.push_back({"no sheets", WireJob().Header(1, 2, 0).PrintSheet().File(2, "x")});
  cases.push_back({"no print sheet first", WireJob().Header(1, 2, 1).File(2, "x").PrintSheet()});
  cases.push_back({"print sheet twice", WireJob().Header(1, 2, 1).PrintSheet().PrintSheet()});
  cases.push_back({"short print sheet", WireJob().Header(1, 1, 1).File(1, std::string(100, 'p'))});
  cases.push_back({"sender stops", WireJob().Header(1, 2, 1).PrintSheet().File(2, "x", "D:\\a", 0, "FILEOUT")});
  cases.push_back({"bad file tag", WireJob().Header(1, 2, 1).PrintSheet().File(2, "x", "D:\\a", 0, "FILEXXX")});
  cases.push_back({"cut inside data", WireJob().Raw(valid().bytes.data(), valid().bytes.size() - 100)});
  WireJob second_abort = valid();
  second_abort.bytes.clear();
  second_abort.Header(1, 1, 2).PrintSheet().Header(1, 1, 2, -1).PrintSheet();
  cases.push_back({"abort in the second header", second_abort});
  {
    WireJob w = valid();
    int32_t size = -1;
    std::memcpy(&w.bytes[2048 + 2048 + 2048 + 8], &size, 4);  // the drawing's size
    cases.push_back({"negative size", w});
  }
  {
    WireJob w = valid();
    std::memset(&w.bytes[18 + 81], 'N', 35);  // a sheet name without its zero
    cases.push_back({"unterminated name", w});
  }
  {
    WireJob w = valid();
    std::memset(&w.bytes[2048 + 12], 'P', 300);  // a sender path without its zero
    cases.push_back({"unterminated path", w});
  }
  {
    WireJob w;
    w.Header(kVekSheetDrawing, 2 + 258, 1).PrintSheet().File(kThrowDrawing, "d");
    for (int i = 0; i < 258; ++i) w.File(kThrowPasted, "i");
    cases.push_back({"258 images", w});
  }
  {
    WireJob w;
    w.Header(kVekSheetCalc, 2 + 29, 1).PrintSheet().File(kThrowCalcRecord, std::string(3072, '\0'));
    for (int i = 0; i < 29; ++i) w.File(kThrowCalcCompanion, "c");
    cases.push_back({"29 calculation companions", w});
  }
  for (Case& c : cases) {
    MemoryStream* stream = nullptr;
    EXPECT_EQ(Receive(c.wire, &stream), VekThrowResult::kDropped) << c.name;
    // Sheets before the last are answered as they come; the last never.
    EXPECT_EQ(stream->Replies(), std::string(c.name) == "abort in the second header" ? 1u : 0u) << c.name;
    EXPECT_EQ(SpoolFiles(), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(VekQueue_CountedJobs(), counted_base_) << c.name;
  }
}

// A disk that fills up under reception: a child whose files may not grow
// past 6000 bytes receives the job, so its drawing (or its save file) cannot
// be written whole. Sheets before the last are answered, the last never, and
// nothing of the job stays.
TEST_F(ReceptionTest, AFullDiskGetsNoLastReply) {
  struct Case {
    const char* name;
    WireJob wire;
    size_t replies;
  } cases[] = {
      {"drawing past the limit",
       WireJob().Header(kVekSheetDrawing, 2, 1).PrintSheet().File(kThrowDrawing, Pattern(20000, 8)), 0},
      {"save file past the limit",  // two sheets: 2 x 4238 bytes of save file
       WireJob()
           .Header(kVekSheetDrawing, 2, 2)
           .PrintSheet()
           .File(kThrowDrawing, Pattern(3000, 9))
           .Header(kVekSheetDrawing, 2, 2)
           .PrintSheet()
           .File(kThrowDrawing, Pattern(3000, 10)),
       1},
  };
  for (const Case& c : cases) {
    const pid_t pid = fork();
    if (pid == 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
      rlimit limit{6000, 6000};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      MemoryStream* stream = nullptr;
      const VekThrowResult result = Receive(c.wire, &stream);
      const bool files_gone = SpoolFiles().empty();
      _exit(result == VekThrowResult::kDropped ? (stream->Replies() == c.replies ? (files_gone ? 0 : 12) : 11) : 10);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name << " (10 kept, 11 wrong replies, 12 files left)";
    EXPECT_EQ(SpoolFiles(), std::vector<std::string>{}) << c.name;
  }
}

TEST_F(ReceptionTest, StopOnlyFromThisProcess) {
  WireJob stop;
  stop.Header(1, 0, 0, -2);
  EXPECT_EQ(Receive(stop, nullptr, true), VekThrowResult::kStop);
  EXPECT_EQ(Receive(stop, nullptr, false), VekThrowResult::kDropped);
  VekThrowHeader untagged{};
  untagged.control = -2;
  EXPECT_EQ(Receive(WireJob().Raw(&untagged, sizeof untagged), nullptr, false), VekThrowResult::kDropped);
}

// A file of an id no sender of the suite uses refuses its job in words,
// empty or not, before or after the sheet's drawing; nothing of it stays.
TEST_F(ReceptionTest, UnknownIdsAreReportedAndRefuseTheJob) {
  struct Case {
    int16_t id;
    size_t size;
    bool before_drawing;
  } cases[] = {{8, 5000, true}, {9, 0, false}, {18, 1, true}, {18, 0, false}, {0, 10, true}, {22, 2049, false},
               {-3, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.id));
    reports_.clear();
    WireJob wire;
    wire.Header(kVekSheetDrawing, 3, 1).PrintSheet();
    if (!c.before_drawing) wire.File(kThrowDrawing, Pattern(10, 6));
    wire.File(c.id, Pattern(c.size, 4));
    if (c.before_drawing) wire.File(kThrowDrawing, Pattern(10, 6));
    MemoryStream* stream = nullptr;
    EXPECT_EQ(Receive(wire, &stream), VekThrowResult::kDropped);
    EXPECT_EQ(stream->Replies(), 0u);
    EXPECT_EQ(reports_, std::vector<std::string>{"ThrowControl sFileID?"});
    EXPECT_EQ(SpoolFiles(), std::vector<std::string>{});
    EXPECT_EQ(VekQueue_CountedJobs(), counted_base_);
  }
}

// A print sheet sent longer than its 2048 bytes is read from its head, its
// further blocks skipped so the files after it arrive whole.
TEST_F(ReceptionTest, ALongerPrintSheetIsReadFromItsHead) {
  VekPrintCondition sheet{};
  sheet.machine_id = 4321;
  sheet.extent_x = 297;
  std::string bytes(reinterpret_cast<const char*>(&sheet), sizeof sheet);
  bytes += Pattern(2049, 7);
  WireJob wire;
  wire.Header(kVekSheetDrawing, 2, 1).File(kThrowPrintSheet, bytes, "D:\\src\\A.PS").File(kThrowDrawing, Pattern(3000, 8));
  ASSERT_EQ(Receive(wire), VekThrowResult::kJob);
  EXPECT_EQ(+job_->First()->print.machine_id, 4321);
  EXPECT_EQ(+job_->First()->print.extent_x, 297);
  EXPECT_EQ(Stored(job_->First(), ".001"), Pattern(3000, 8));
  EXPECT_EQ(Stored(job_->First(), ".PS").size(), 2048u);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ReceptionTest, PastedImagesNumberedFromOne) {
  WireJob wire;
  wire.Header(kVekSheetDrawing, 5, 1).PrintSheet().File(kThrowDrawing, PastedDrawing(root_.dir(), 3));
  for (char c : {'a', 'b', 'c'}) wire.File(kThrowPasted, std::string(50, c));
  ASSERT_EQ(Receive(wire), VekThrowResult::kJob);
  EXPECT_EQ(Stored(job_->First(), ".B1"), std::string(50, 'a'));
  EXPECT_EQ(Stored(job_->First(), ".B3"), std::string(50, 'c'));
  EXPECT_EQ(job_->First()->print.drawing_flag, 4);
  std::string head = Stored(job_->First(), ".001");
  int16_t count = 0;
  std::memcpy(&count, head.data() + 1890, 2);
  EXPECT_EQ(count, 3);
  // The drawing's pasted-image records name the stored images.
  std::string base = job_->First()->drawing_path;
  base = base.substr(0, base.rfind('.'));
  EXPECT_EQ(PastedPaths(job_->First()->drawing_path),
            (std::vector<std::string>{base + ".B1", base + ".B2", base + ".B3"}));
}

TEST_F(ReceptionTest, CabinetCopyTakesNoDataBlocks) {
  std::ofstream(root_.dir() + "/cabinet/1/FORM.001", std::ios::binary) << "cabinet drawing";
  WireJob wire;
  wire.Header(kVekSheetDrawing, 2, 1).PrintSheet().File(kThrowDrawing, "", "C:\\cabinet\\1\\FORM.001");
  // The size says 15 bytes, yet no data block follows.
  int32_t size = 15;
  std::memcpy(&wire.bytes[2048 + 2048 + 8], &size, 4);
  ASSERT_EQ(Receive(wire), VekThrowResult::kJob);
  EXPECT_EQ(Stored(job_->First(), ".001"), "cabinet drawing");
}

// Queued drawings are their owner's alone, whatever the umask: every file
// a job leaves in the spool folder, received, copied or written, is 0600.
TEST_F(ReceptionTest, StoredFilesAreTheOwnersAloneWhateverTheUmask) {
  const mode_t old_umask = ::umask(0);
  std::filesystem::remove_all(root_.dir() + "/spool");
  char spool[MAX_PATH];
  ASSERT_NE(VekIni_GetSpoolDir(101, spool), 0);
  std::ofstream(root_.dir() + "/cabinet/1/FORM.001", std::ios::binary) << "cabinet drawing";
  WireJob wire;
  wire.Header(kVekSheetDrawing, 4, 2).PrintSheet().File(kThrowDrawing, PastedDrawing(root_.dir(), 1));
  wire.File(kThrowPasted, "image").File(kThrowPenProps, "pens");
  wire.Header(kVekSheetDrawing, 2, 2).PrintSheet().File(kThrowDrawing, "", "C:\\cabinet\\1\\FORM.001");
  int32_t size = 15;  // the cabinet copy: the size alone, no data blocks
  std::memcpy(&wire.bytes[wire.bytes.size() - 2048 + 8], &size, 4);
  const VekThrowResult result = Receive(wire);
  ::umask(old_umask);
  ASSERT_EQ(result, VekThrowResult::kJob);
  ASSERT_EQ(Stored(job_->Sheet(1), ".001"), "cabinet drawing");
  auto mode = [](const std::filesystem::path& p) {
    return std::filesystem::status(p).permissions() & std::filesystem::perms::all;
  };
  EXPECT_EQ(mode(spool_), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                              std::filesystem::perms::owner_exec);
  std::vector<std::string> names = SpoolFiles();
  EXPECT_GE(names.size(), 7u);  // two drawings (one copied) and print sheets, image, pens, save file
  for (const std::string& name : names)
    EXPECT_EQ(mode(spool_ + "/" + name), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << name;
}

TEST_F(ReceptionTest, FtfCompanionsGetDistinctNames) {
  WireJob wire;
  wire.Header(kVekSheetFtf, 5, 1).PrintSheet();
  wire.File(kThrowFtf, "#OVERF{\"D:\\o.ovl\"}\r\n#ESCF{\"D:\\a\",1,2}#ESCF{\"D:\\b\",1,2}\r\n");
  wire.File(kThrowFtfOverlay, "over").File(kThrowFtfEscape, "esc1").File(kThrowFtfEscape, "esc2");
  ASSERT_EQ(Receive(wire), VekThrowResult::kJob);
  EXPECT_EQ(Stored(job_->First(), ".E0"), "over");
  EXPECT_EQ(Stored(job_->First(), ".E1"), "esc1");
  EXPECT_EQ(Stored(job_->First(), ".E2"), "esc2");
  std::string ftf = Stored(job_->First(), ".001");
  EXPECT_NE(ftf.find(".E0\"}\r\n#ESCF{\""), std::string::npos) << ftf;
  EXPECT_NE(ftf.find(".E2\",1.000000,2.000000}\r\n"), std::string::npos) << ftf;
}

TEST_F(ReceptionTest, FullListRefusesWithTheOperatorsText) {
  int reserved = 0;
  while (VekQueue_ReserveJob()) ++reserved;
  EXPECT_EQ(reserved + counted_base_, kVekQueueMaxJobs);
  WireJob wire;
  wire.Header(kVekSheetDrawing, 2, 1).PrintSheet().File(kThrowDrawing, "d");
  MemoryStream* stream = nullptr;
  EXPECT_EQ(Receive(wire, &stream), VekThrowResult::kDropped);
  EXPECT_EQ(stream->Replies(), 0u);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("の印刷予約リストが満杯の為"), std::string::npos);
  for (int i = 0; i < reserved; ++i) VekQueue_ReleaseJob();
  EXPECT_EQ(SpoolFiles(), std::vector<std::string>{});
}

// Valid jobs mutated at random: whatever is acknowledged is whole, anything
// else leaves nothing behind, and no stop is honoured from a client.
TEST_F(ReceptionTest, MutatedJobsAreWholeOrGone) {
  std::mt19937 random(3121);
  int rounds = std::getenv("VEK_FUZZ_ROUNDS") ? std::atoi(std::getenv("VEK_FUZZ_ROUNDS")) : 300;
  const int16_t specials[] = {-1, -2, 0, 1, 255, 18, 4, 11};
  const int32_t sizes[] = {-1, 0, 2147483647, 4096, 4097};
  for (int round = 0; round < rounds; ++round) {
    WireJob wire;
    wire.Header(kVekSheetDrawing, 4, 2).PrintSheet().File(kThrowDrawing, Pattern(random() % 9000, 7));
    wire.File(kThrowPasted, "img").File(kThrowPenProps, "ppp");
    wire.Header(kVekSheetDrawing, 2, 2).PrintSheet().File(kThrowDrawing, "two");
    std::string& b = wire.bytes;
    switch (round % 5) {
      case 0:
        for (int i = 1 + random() % 8; i > 0; --i) b[random() % b.size()] ^= char(1 << (random() % 8));
        break;
      case 1:
        b.resize(random() % b.size());
        break;
      case 2: {  // a header field of a block set to a special value
        size_t block = (random() % (b.size() / 2048)) * 2048;
        int16_t v = specials[random() % 8];
        std::memcpy(&b[block + (random() % 2 ? 10 : 312)], &v, 2);
        break;
      }
      case 3: {
        size_t block = (random() % (b.size() / 2048)) * 2048;
        int32_t v = sizes[random() % 5];
        std::memcpy(&b[block + 8], &v, 4);
        break;
      }
      default: {
        uint16_t v = random() % 2 ? 65535 : 0;
        std::memcpy(&b[(random() % 2 ? 152 : 154)], &v, 2);
        break;
      }
    }
    MemoryStream* stream = nullptr;
    VekThrowResult result = Receive(wire, &stream);
    ASSERT_NE(result, VekThrowResult::kStop);
    if (result == VekThrowResult::kJob) {
      ASSERT_GT(stream->Replies(), 0u);
      for (size_t s = 0; s < job_->Count(); ++s)
        ASSERT_NE(Stored(job_->Sheet(s), ".PS"), "<missing>");
      for (auto& name : SpoolFiles()) std::filesystem::remove(spool_ + "/" + name);
    } else {
      ASSERT_EQ(SpoolFiles(), std::vector<std::string>{}) << "round " << round;
    }
    ASSERT_EQ(VekQueue_CountedJobs(), counted_base_);
  }
}

// Blocks a sender never makes: random bytes after a valid start, file ids
// 0..255, tags swapped or the sender's stop tag in any file header. Nothing
// is taken for a stop, a job is acknowledged only whole, and no file appears
// outside the spool folder.
TEST_F(ReceptionTest, RandomBlocksIdsAndTagsAreWholeOrGone) {
  std::mt19937 random(3122);
  int rounds = std::getenv("VEK_FUZZ_ROUNDS") ? std::atoi(std::getenv("VEK_FUZZ_ROUNDS")) : 300;
  // The run folder holds the drawing-database manager's pipe, not files.
  auto outside = [this] {
    std::vector<std::string> paths;
    const std::string run = root_.dir() + "/run";
    for (auto& e : std::filesystem::recursive_directory_iterator(root_.dir())) {
      const std::string path = e.path().string();
      if (path.rfind(spool_, 0) != 0 && path.rfind(run, 0) != 0) paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  };
  const std::vector<std::string> before = outside();
  const char* tags[] = {"HEADINF", "FILEINF", "FILEOUT"};
  for (int round = 0; round < rounds; ++round) {
    WireJob wire;
    wire.Header(kVekSheetDrawing, 4, 1).PrintSheet().File(kThrowDrawing, Pattern(random() % 5000, 11));
    wire.File(kThrowPasted, "img").File(kThrowPenProps, "ppp");
    std::string& b = wire.bytes;
    const size_t blocks = b.size() / 2048;
    const size_t block = (1 + random() % (blocks - 1)) * 2048;  // a block after the job header
    switch (round % 3) {
      case 0: {  // random bytes from there on
        b.resize(block + random() % (3 * 2048));
        for (size_t i = block; i < b.size(); ++i) b[i] = static_cast<char>(random());
        break;
      }
      case 1: {  // any file id
        int16_t id = static_cast<int16_t>(random() % 256);
        std::memcpy(&b[block + 312], &id, 2);
        break;
      }
      default:  // a tag of another block
        std::memcpy(&b[block], tags[random() % 3], 8);
        break;
    }
    MemoryStream* stream = nullptr;
    VekThrowResult result = Receive(wire, &stream);
    ASSERT_NE(result, VekThrowResult::kStop) << "round " << round;
    if (result == VekThrowResult::kJob) {
      ASSERT_EQ(stream->Replies(), 1u) << "round " << round;
      ASSERT_NE(Stored(job_->First(), ".PS"), "<missing>") << "round " << round;
      ASSERT_TRUE(std::filesystem::exists(spool_ + "/" + std::to_string(job_->number) + ".CTL"));
      for (auto& name : SpoolFiles()) std::filesystem::remove(spool_ + "/" + name);
    } else {
      ASSERT_EQ(stream->Replies(), 0u) << "round " << round;
      ASSERT_EQ(SpoolFiles(), std::vector<std::string>{}) << "round " << round;
    }
    ASSERT_EQ(VekQueue_CountedJobs(), counted_base_);
  }
  EXPECT_EQ(outside(), before);
}

}  // namespace
