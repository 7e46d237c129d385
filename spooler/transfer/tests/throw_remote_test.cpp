/*
 * Tests sending print jobs from one spooler to another over a named pipe, and to a YQ folder,
 * against the real reception engine. Each TransferTest writes network and machine configuration,
 * places source files under src_, and builds sheets. ThrowRemote then sends them to a Receiver
 * thread that serves the machine's pipe through a RecordingStream, so a test can check both the
 * bytes on the wire and the job the receiver kept. Hooks for messages, error boxes, sleep, the
 * starter and the YQ clock are installed in SetUp or by a test, and cleared in TearDown. The later
 * ReceptionTest cases feed hand-built WireJob streams straight to the receiver.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <mutex>
#include <thread>

#include "drawlib/device_def_writer.h"
#include "drawlib/paste_records.h"
#include "maker/devinfo/devinfo_writer.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/drivefree/drive_rest.h"
#include "maker/imagefile/sample_files.h"
#include "spooler/transfer/tests/throw_fixture.h"
#include "spooler/transfer/throw_pipe_stream.h"
#include "spooler/transfer/throw_remote.h"
#include "spooler/transfer/throw_cabinet.h"
#include "spooler/transfer/throw_remote_internal.h"
#include "spooler/transfer/throw_sheet.h"
#include "spooler/machine/machine.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_versions.h"
#include "tools/machines/machine_ids.h"
#include "tools/k3s/k3s_files.h"

namespace {

// Kept at namespace scope because the message runner takes a plain function; SetUp clears it so
// each test sees only its own messages.
std::vector<std::string> g_messages;
// Installed as the tool message runner: stores each text and answers 0.
int KeepMessage(const char* text) {
  g_messages.push_back(text);
  return 0;
}

// Bytes of a drawing-like file: a zero header (no images), then a pattern.
std::string RemotePattern(size_t n, char seed) {
  // Bytes below 2048 stay zero and each later byte is the low 8 bits of seed + i * 13; e.g. seed 1
  // gives 1 at index 2048 (26625) and 14 at 2049 (26638). Any n of 2048 or less gives only zeros,
  // so RemotePattern(10, 4) is ten zero bytes.
  std::string s(n, '\0');
  for (size_t i = 2048; i < n; ++i) s[i] = static_cast<char>(seed + i * 13);
  return s;
}

// Records what goes through a stream.
class RecordingStream : public VekThrowStream {
 public:
  explicit RecordingStream(VekThrowStream& inner) : inner_(inner) {}
  // Passes the read through unchanged and keeps a copy of every byte actually returned, which
  // Headers and the tests scan afterwards.
  size_t Read(void* buffer, size_t count) override {
    size_t n = inner_.Read(buffer, count);
    read.append(static_cast<char*>(buffer), n);
    return n;
  }
  bool Write(const void* buffer, size_t count) override {
    // The running count grows by one for each 4 bytes written, so a 4-byte reply counts once. The
    // check runs before the write, so with break_at_reply 2 the second reply is never sent and the
    // pipe is disconnected instead.
    replies += static_cast<int>(count / 4);
    if (replies == break_at_reply) {
      // The connection goes before this reply can be written.
      Nmp_DisConnect(pipe);
      return false;
    }
    return inner_.Write(buffer, count);
  }
  std::string read;
  int replies = 0;
  int break_at_reply = 0;  // 0: never
  // Set by the Receiver thread so a broken write can disconnect its own pipe.
  HANDLE pipe = INVALID_HANDLE_VALUE;

 private:
  VekThrowStream& inner_;
};

// The job pipe of a machine served by the real reception engine, one job.
class Receiver {
 public:
  // The pipe, named by kVekThrowPipePrefix plus the machine id (e.g. the prefix then "101"), is
  // made before the thread starts, so it exists when the sender looks for it. The thread serves
  // one connection and one job, then copies what it saw into the public fields.
  Receiver(int mid, VekThrowReception rx, int break_at_reply = 0) : rx_(std::move(rx)) {
    std::string name = std::string(kVekThrowPipePrefix) + std::to_string(mid);
    pipe_ = Nmp_MakePipe(name.c_str(), PIPE_ACCESS_DUPLEX, 0, 2048);
    thread_ = std::thread([this, break_at_reply] {
      if (!Nmp_Connect(pipe_)) return;
      Nmp_SetTimeout(pipe_, 10000);
      VekThrowPipeStream pipe(pipe_);
      RecordingStream stream(pipe);
      stream.break_at_reply = break_at_reply;
      stream.pipe = pipe_;
      result = VekThrow_ReceiveJob(stream, rx_, false, &job);
      if (job) {
        VekQueue_ReleaseJob();
        job->counted = false;
      }
      // Copied only after the receive ends; tests read these fields after Join, which waits for
      // this thread.
      read = stream.read;
      replies = stream.replies;
      Nmp_DisConnect(pipe_);
    });
  }
  ~Receiver() { Join(); }
  void Join() {
    // Closes the handle before joining, and resets pipe_ so a second Join, such as the
    // destructor's after a test's own, closes nothing twice.
    if (pipe_ != INVALID_HANDLE_VALUE) Nmp_Close(pipe_);
    pipe_ = INVALID_HANDLE_VALUE;
    if (thread_.joinable()) thread_.join();
  }
  // Header blocks seen on the wire.
  std::vector<VekThrowHeader> Headers() const {
    std::vector<VekThrowHeader> out;
    // Steps through whole 2048-byte blocks; a trailing partial block is skipped. The compare
    // covers 8 bytes, the seven letters and the terminating zero, so a read of 4 * 2048 bytes is
    // checked at offsets 0, 2048, 4096 and 6144.
    for (size_t at = 0; at + 2048 <= read.size(); at += 2048)
      if (std::memcmp(read.data() + at, "HEADINF", 8) == 0) {
        VekThrowHeader h;
        std::memcpy(&h, read.data() + at, sizeof h);
        out.push_back(h);
      }
    return out;
  }
  // Stays kClosed when the thread never got a connection.
  VekThrowResult result = VekThrowResult::kClosed;
  std::unique_ptr<VekSheetJob> job;
  std::string read;
  int replies = 0;

 private:
  VekThrowReception rx_;
  HANDLE pipe_;
  std::thread thread_;
};

class TransferTest : public ReceptionTest {
 protected:
  void SetUp() override {
    ReceptionTest::SetUp();
    // Appends to the configuration the fixture already wrote: four computers on network 1, the
    // fourth of the yq kind, and this side named PCB. The reload makes them visible to the code
    // under test.
    std::ofstream(root_.dir() + "/vek.conf", std::ios::app)
        << "[network]\nnetid = 1\n[computers]\n1 = PCA, 2, net\n2 = PCB, 2, net\n3 = PCV, 1, net\n4 = YQ1, 2, yq\n"
        << "[netpipe]\nSELF = PCB\n";
    Kernel_ConfigReload();
    src_ = root_.dir() + "/src";
    std::filesystem::create_directories(src_);
    std::filesystem::create_directories(root_.dir() + "/vek");
    // One machine, id 101 with device class 2, the id every sheet and Receiver in these tests
    // uses.
    VekMachiMachine machine{};
    machine.mid = 101;
    machine.def.common.device_class = 2;
    ASSERT_EQ(VekMachi_WriteFiles((root_.dir() + "/vek").c_str(), &machine, 1), 1);
    g_messages.clear();
    VekTool_SetMsgRunner(KeepMessage);
    // Error boxes are collected instead of shown; tests check boxes_ to see that a failure was
    // told.
    VekThrow_SetErrorBox([this](HWND, const char* text) { boxes_.push_back(text); });
    // Drives 0 and 2 report 5000 MB free, so space checks pass unless a test lowers one; TearDown
    // passes -1 for the same two drives.
    VekApCal_SetDriveRestForTests(0, 5000);
    VekApCal_SetDriveRestForTests(2, 5000);
  }
  void TearDown() override {
    // Every hook a test may install is cleared here, so none outlives its test even after a failed
    // assertion.
    VekTool_SetMsgRunner(nullptr);
    VekThrow_SetErrorBox(nullptr);
    VekThrow_SetSleep(nullptr);
    VekThrow_SetStarter(nullptr);
    VekThrow_SetYqClock(nullptr);
    VekApCal_SetDriveRestForTests(0, -1);
    VekApCal_SetDriveRestForTests(2, -1);
    ReceptionTest::TearDown();
  }
  std::string Src(const std::string& name, const std::string& bytes) {
    std::ofstream(src_ + "/" + name, std::ios::binary) << bytes;
    return "C:\\src\\" + name;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(src_ + "/" + name); }
  // A sheet of the job: drawing name, machine 101, net index, delete flags.
  VekSheetRecord* Sheet(VekSheetJob& job, const std::string& drawing, int net_index) {
    // Count already includes the new sheet, so the first sheet is named S1 and the second S2. Net
    // index and delete-after are set straight in the record bytes through ThrowRemote_Bytes.
    VekSheetRecord* r = job.AddSheet();
    VekSheet_SetDrawingPath(r, drawing.c_str());
    VekSheet_SetSheetName(r, ("S" + std::to_string(job.Count())).c_str());
    r->print.output_code = kVekSheetDrawing;
    r->print.machine_id = 101;
    ThrowRemote_Bytes(r)[kRecNetIndex] = static_cast<uint8_t>(net_index);
    ThrowRemote_Bytes(r)[kRecDeleteAfter] = 1;
    return r;
  }
  // What the operator and the receiver were told, for failure output.
  std::string Told() const {
    std::string all;
    // Joins g_messages, the error boxes and the fixture's reports_ and messages_, one text per
    // line.
    const std::vector<std::string>* lists[] = {&g_messages, &boxes_, &reports_, &messages_};
    for (const std::vector<std::string>* list : lists)
      for (const auto& text : *list) all += text + "\n";
    return all;
  }
  std::string src_;
  std::vector<std::string> boxes_;
};

TEST_F(TransferTest, ThreeSheetsToAnotherComputerThenSourcesGo) {
  VekSheetJob job;
  // Sizes cover an empty file, exactly two 2048-byte blocks, and one byte more.
  const std::string sizes[] = {"", RemotePattern(4096, 1), RemotePattern(4097, 2)};
  for (int i = 0; i < 3; ++i) Sheet(job, Src("D" + std::to_string(i) + ".001", sizes[i]), 2);
  Receiver receiver(101, rx_);
  char prefix[MAX_PATH];
  // With net index 2 the sender reports the prefix of PCB; Told() is printed only if the assertion
  // fails.
  ASSERT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 1) << Told();
  receiver.Join();
  EXPECT_STREQ(prefix, "\\\\PCB");
  auto headers = receiver.Headers();
  ASSERT_EQ(headers.size(), 3u);
  // One header block per sheet, each naming the whole job: three sheets, two files, destination 2.
  for (const auto& h : headers) {
    EXPECT_EQ(h.destination, 2);
    EXPECT_EQ(h.control, 5);
    EXPECT_EQ(h.sheet_count, 3);
    EXPECT_EQ(h.file_count, 2);
  }
  // Three 4-byte reply units in all for the three sheets.
  EXPECT_EQ(receiver.replies, 3);
  ASSERT_EQ(receiver.result, VekThrowResult::kJob);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Stored(receiver.job->Sheet(i), ".001"), sizes[i]);
    EXPECT_FALSE(Exists("D" + std::to_string(i) + ".001")) << "deleted after the final reply";
    // After the send each sender sheet is marked with origin 1.
    EXPECT_EQ(VekSheet_Origin(job.Sheet(i)), 1);
  }
}

TEST_F(TransferTest, WithoutTheFinalReplyTheSourcesStay) {
  VekSheetJob job;
  Sheet(job, Src("A.001", RemotePattern(5000, 3)), 2);
  Sheet(job, Src("B.001", RemotePattern(10, 4)), 2);
  VekThrowReception refusing = rx_;
  // Reception fails at making the job file, which comes after the first sheet's reply.
  refusing.write_job_file = [](VekSheetJob*) { return 0; };  // the receiver cannot make it durable
  Receiver receiver(101, refusing);
  char prefix[MAX_PATH];
  // The sender returns 0 and shows an error box, and no source is deleted.
  EXPECT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 0);
  receiver.Join();
  EXPECT_EQ(receiver.replies, 1) << "the first sheet's reply only";
  EXPECT_TRUE(Exists("A.001"));
  EXPECT_TRUE(Exists("B.001"));
  EXPECT_FALSE(boxes_.empty());
}

// The final reply cannot be written (the receiving spooler is ending and
// has closed its pipe): the sender keeps the job as unsent, so the receiver
// keeps nothing of it either, or it would print twice.
TEST_F(TransferTest, AJobWhoseFinalReplyIsLostIsNotKept) {
  VekSheetJob job;
  Sheet(job, Src("A.001", RemotePattern(5000, 3)), 2);
  Sheet(job, Src("B.001", RemotePattern(10, 4)), 2);
  // break_at_reply 2 breaks the connection at the second reply unit, the final one for this
  // two-sheet job.
  Receiver receiver(101, rx_, 2);
  char prefix[MAX_PATH];
  EXPECT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 0);
  receiver.Join();
  EXPECT_EQ(receiver.result, VekThrowResult::kDropped);
  EXPECT_EQ(receiver.job, nullptr);
  // The message after << is only built when the check fails, so front() is only reached on a
  // non-empty list.
  EXPECT_TRUE(SpoolFiles().empty()) << SpoolFiles().front();
  EXPECT_TRUE(Exists("A.001"));
  EXPECT_TRUE(Exists("B.001"));
}

// The connection breaks in the middle of a file (the other computer's relay
// died): the job fails and every source stays with the sender.
TEST_F(TransferTest, AConnectionBrokenMidTransferKeepsTheSources) {
  VekSheetJob job;
  // A 200000-byte file is far longer than what the peer reads, so the break falls inside its data.
  Sheet(job, Src("A.001", RemotePattern(200000, 5)), 2);
  const std::string name = std::string(kVekThrowPipePrefix) + "101";
  HANDLE pipe = Nmp_MakePipe(name.c_str(), PIPE_ACCESS_DUPLEX, 0, 2048);
  std::thread peer([pipe] {
    if (!Nmp_Connect(pipe)) return;
    Nmp_SetTimeout(pipe, 10000);
    std::vector<char> head(5 * 2048);  // into the drawing's data
    DWORD n = 0;
    // Reads until 5 * 2048 bytes have come or a read fails or returns nothing, then drops the
    // connection without any reply.
    for (size_t got = 0; got < head.size() && Nmp_Read(pipe, head.data() + got, DWORD(head.size() - got), &n) && n;)
      got += n;
    Nmp_DisConnect(pipe);
    Nmp_Close(pipe);
  });
  char prefix[MAX_PATH];
  EXPECT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 0);
  peer.join();
  EXPECT_TRUE(Exists("A.001"));
  EXPECT_FALSE(boxes_.empty()) << "the pipe error is told";
}

TEST_F(TransferTest, OwnNetIdGoesToTheLocalPipe) {
  VekSheetJob job;
  // Net index 1 goes to the local pipe: empty prefix, destination 1 in the header, and the
  // record's net index set back to 0 after the send.
  Sheet(job, Src("A.001", "a"), 1);
  Receiver receiver(101, rx_);
  char prefix[MAX_PATH];
  ASSERT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 1) << Told();
  receiver.Join();
  EXPECT_STREQ(prefix, "");
  ASSERT_EQ(receiver.Headers().size(), 1u);
  EXPECT_EQ(receiver.Headers()[0].destination, 1);
  EXPECT_EQ(ThrowRemote_Bytes(job.First())[kRecNetIndex], 0);
}

TEST_F(TransferTest, ALocalSpoolerThatNeverComesIsTried30Times) {
  std::atomic<int> sleeps{0};
  // Each wait must be 2000 ms; counting them shows how many tries were made.
  VekThrow_SetSleep([&](DWORD ms) {
    EXPECT_EQ(ms, 2000u);
    ++sleeps;
  });
  // The starter reports success for machine 101 but no pipe ever appears, so the sender waits 30
  // times, then returns 0 and keeps the source.
  VekThrow_SetStarter([](long mid) { return mid == 101 ? 1 : 0; });
  VekSheetJob job;
  Sheet(job, Src("A.001", "a"), 0);
  char prefix[MAX_PATH];
  EXPECT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 0);
  EXPECT_EQ(sleeps, 30);
  EXPECT_TRUE(Exists("A.001"));

  // With a starter that reports failure for every machine, the call still returns 0 and the last
  // operator message is the fixed text checked below.
  VekThrow_SetStarter([](long) { return 0; });
  EXPECT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 0);
  ASSERT_FALSE(g_messages.empty());
  EXPECT_EQ(g_messages.back(), "投入先のVEKを起動できません｡VEKを起動しておいてから再実行して下さい｡ ");
}

TEST_F(TransferTest, ThreeHundredMegabytesAgainst250Free) {
  VekApCal_SetDriveRestForTests(2, 250);
  std::string big = Src("BIG.001", "");
  // 300 << 20 is 314572800 bytes, 300 MB, against the 250 MB free just set for drive 2.
  std::filesystem::resize_file(src_ + "/BIG.001", 300u << 20);
  VekSheetJob job;
  Sheet(job, big, 2);
  char prefix[MAX_PATH];
  EXPECT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 0);
  // One message only, naming PCB and the 250 MB left; at 8 MB free a different text is given.
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "投入先ﾄﾞﾗｲﾌﾞ残容量が不足(10MByte以下)する為,投入できません[\\\\PCB]=250MByte");
  VekApCal_SetDriveRestForTests(2, 8);
  EXPECT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 0);
  EXPECT_EQ(g_messages.back(), "投入先ﾄﾞﾗｲﾌﾞ残容量不足(10MByte以下)の為,投入できません[\\\\PCB]=8MByte");
}

TEST_F(TransferTest, ACabinetFileGoesAsItsHeaderOnly) {
  // A file inside the cabinet folder under root_, sent by its C:\cabinet name and with
  // delete-after cleared.
  std::ofstream(root_.dir() + "/cabinet/1/CAB.001", std::ios::binary) << RemotePattern(5000, 5);
  VekSheetJob job;
  Sheet(job, "C:\\cabinet\\1\\CAB.001", 2);
  ThrowRemote_Bytes(job.First())[kRecDeleteAfter] = 0;
  Receiver receiver(101, rx_);
  char prefix[MAX_PATH];
  ASSERT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 1) << Told();
  receiver.Join();
  // Header, print sheet (header and block), drawing header: no data block.
  EXPECT_EQ(receiver.read.size(), 4u * 2048);
  VekThrowFileHeader file;
  std::memcpy(&file, receiver.read.data() + 3 * 2048, sizeof file);
  // The file header still carries the full size, 5000, and the receiver stores all 5000 bytes
  // though none of them crossed the pipe.
  EXPECT_EQ(file.size, 5000);
  ASSERT_EQ(receiver.result, VekThrowResult::kJob);
  EXPECT_EQ(Stored(receiver.job->First(), ".001"), RemotePattern(5000, 5));
}

// A missing BMPF file in the middle: the later images still rewrite their
// own commands, not the one of the missing file.
TEST_F(TransferTest, AMissingMiddleImageLeavesTheLaterOnesBoundRight) {
  // one.bmp and three.bmp are made; two.bmp never is, so the second of the three commands names a
  // missing file.
  ASSERT_EQ(ImgSample_Bmp((src_ + "/one.bmp").c_str(), 8, 8, 24, false, 3780), 0);
  ASSERT_EQ(ImgSample_Bmp((src_ + "/three.bmp").c_str(), 8, 8, 24, false, 3780), 0);
  std::string ftf = Src("F.FTF",
                        "#BMPF{\"C:\\src\\one.bmp\",0,0,ON,0,0,0}\r\n#BMPF{\"C:\\src\\two.bmp\",0,0,ON,0,0,0}\r\n"
                        "#BMPF{\"C:\\src\\three.bmp\",0,0,ON,0,0,0}\r\n");
  VekSheetJob job;
  VekSheetRecord* r = Sheet(job, ftf, 2);
  r->print.output_code = kVekSheetFtf;
  Receiver receiver(101, rx_);
  char prefix[MAX_PATH];
  ASSERT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 1) << Told();
  receiver.Join();
  ASSERT_EQ(receiver.result, VekThrowResult::kJob);
  std::string text = Stored(receiver.job->First(), ".001");
  std::string base = receiver.job->First()->drawing_path;
  base = base.substr(0, base.rfind('.'));
  // Names are numbered by the files that went, not by command position: three.bmp becomes B1,
  // placed after the unchanged two.bmp command.
  EXPECT_NE(text.find(base + ".B0"), std::string::npos) << text;
  EXPECT_NE(text.find("two.bmp"), std::string::npos) << "the missing file's command stays";
  EXPECT_NE(text.find(base + ".B1"), std::string::npos) << text;
  EXPECT_LT(text.find("two.bmp"), text.find(base + ".B1"));
}

// An FTF file with its overlay and escape files, the second escape file
// missing: each file that goes names its command (index + 1 at file-header
// offset 314), so the third command gets the second name and the missing
// file's command stays as it was.
TEST_F(TransferTest, FtfCompanionsNameTheirCommands) {
  std::string ftf = Src("F.FTF",
                        "#OVERF{\"C:\\src\\f.ovl\"}\r\n#ESCF{\"C:\\src\\a.esc\",1,2}\r\n"
                        "#ESCF{\"C:\\src\\b.esc\",3,4}\r\n#ESCF{\"C:\\src\\c.esc\",5,6}\r\n");
  Src("f.ovl", "overlay");
  Src("a.esc", "escape a");
  // b.esc is never written; c.esc at 4097 bytes runs one byte past two blocks.
  Src("c.esc", std::string(4097, 'c'));
  VekSheetJob job;
  Sheet(job, ftf, 2)->print.output_code = kVekSheetFtf;
  Receiver receiver(101, rx_);
  char prefix[MAX_PATH];
  ASSERT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 1) << Told();
  receiver.Join();
  ASSERT_EQ(receiver.result, VekThrowResult::kJob) << Told();
  std::vector<std::pair<int, int>> companions;  // id, index at 314
  // Scans each 2048-byte block for a file header tagged FILEINF with an overlay or escape id,
  // keeping its id and command index.
  for (size_t at = 0; at + 2048 <= receiver.read.size(); at += 2048) {
    VekThrowFileHeader file;
    std::memcpy(&file, receiver.read.data() + at, sizeof file);
    if (std::memcmp(file.tag, "FILEINF", 8) == 0 && (file.file_id == kThrowFtfOverlay || file.file_id == kThrowFtfEscape))
      companions.emplace_back(file.file_id, file.command_index);
  }
  // Indexes count from 1 within each command kind: the overlay is the first OVERF, and the escapes
  // are the first and third ESCF, the second being missing.
  EXPECT_EQ(companions, (std::vector<std::pair<int, int>>{{kThrowFtfOverlay, 1}, {kThrowFtfEscape, 1}, {kThrowFtfEscape, 3}}));
  const VekSheetRecord* got = receiver.job->First();
  EXPECT_EQ(Stored(got, ".E0"), "overlay");
  EXPECT_EQ(Stored(got, ".E1"), "escape a");
  EXPECT_EQ(Stored(got, ".E2"), std::string(4097, 'c'));
  std::string base = got->drawing_path;
  base = base.substr(0, base.rfind('.'));
  // Sent files are renamed E0, E1, E2 in send order, their numeric arguments written with six
  // decimals, and the missing file's line kept byte for byte.
  EXPECT_EQ(Stored(got, ".001"), "#OVERF{\"" + base + ".E0\"}\r\n#ESCF{\"" + base +
                                     ".E1\",1.000000,2.000000}\r\n#ESCF{\"C:\\src\\b.esc\",3,4}\r\n#ESCF{\"" +
                                     base + ".E2\",5.000000,6.000000}\r\n");
  EXPECT_FALSE(Exists("F.FTF")) << "the FTF file goes after the final reply";
  EXPECT_TRUE(Exists("a.esc") && Exists("c.esc") && Exists("f.ovl")) << "companions stay with the sender";
}

// A calculation sheet goes with its paper, its table and its related files;
// the receiver's record names the received copies, each byte for byte.
TEST_F(TransferTest, ACalculationSheetArrivesWithItsReferencesRewritten) {
  // The record holds the paper, table and two related paths at fixed offsets, with count 2;
  // K3sRecStrConv must succeed before the record is written as K.001.
  std::string record(kK3sLongSize, '\0');
  auto put = [&record](int offset, const std::string& path) { std::memcpy(&record[offset], path.data(), path.size()); };
  put(kK3sLongPaper, Src("K.P", "paper bytes"));
  put(kK3sLongTable, Src("K.T", "table bytes"));
  put(kK3sLongPaths, Src("K.T0", "title bytes"));
  put(kK3sLongPaths + kK3sPathSize, Src("K.R1", std::string(4097, 'r')));
  record[kK3sLongCount] = 2;
  ASSERT_EQ(K3sRecStrConv(0, reinterpret_cast<uint8_t*>(record.data())), 1);  // texts as stored
  VekSheetJob job;
  Sheet(job, Src("K.001", record), 2)->print.output_code = kVekSheetCalc;
  Receiver receiver(101, rx_);
  char prefix[MAX_PATH];
  ASSERT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 1) << Told();
  receiver.Join();
  ASSERT_EQ(receiver.result, VekThrowResult::kJob) << Told();
  std::vector<uint8_t> got(kK3sLongSize);
  ASSERT_EQ(GetK3sHeadRec(receiver.job->First()->drawing_path, got.data()), 1);
  // Looks up a received name by its part after the last backslash under spool_, giving "<missing>"
  // so a failed lookup shows in the comparison.
  auto stored = [this](const char* path) {
    std::string name = path;
    std::ifstream in(spool_ + "/" + name.substr(name.rfind('\\') + 1), std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
  };
  EXPECT_EQ(stored(reinterpret_cast<char*>(&got[kK3sLongPaper])), "paper bytes");
  EXPECT_EQ(stored(reinterpret_cast<char*>(&got[kK3sLongTable])), "table bytes");
  EXPECT_EQ(stored(K3s_RelatedPath(got.data(), 0)), "title bytes");
  EXPECT_EQ(stored(K3s_RelatedPath(got.data(), 1)), std::string(4097, 'r'));
  EXPECT_EQ(got[kK3sLongCount], 2);
  EXPECT_TRUE(Exists("K.P")) << "paper and table stay with the sender";
  EXPECT_TRUE(Exists("K.T"));
}

TEST_F(TransferTest, TwelveImagesToAV2ComputerSendTen) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  ASSERT_EQ(ImgSample_Bmp((src_ + "/p.bmp").c_str(), 8, 8, 24, false, 3780), 0);
  // Twelve paste records of kind 20, all naming the same 8x8 bitmap, and the header's paste count
  // set to match.
  for (int i = 0; i < 12; ++i) {
    PasteRecord p{};
    p.kind = 20, p.layer = 1, p.crop_flag = -1;
    std::strcpy(p.path, "C:\\src\\p.bmp");
    DrawDb_Append(&d, reinterpret_cast<const uint8_t*>(&p), sizeof p);
  }
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 12);
  std::string why;
  ASSERT_TRUE(DrawDb_Save(src_ + "/P.001", d, &why)) << why;
  VekSheetJob job;
  VekSheetRecord* r = Sheet(job, "C:\\src\\P.001", 3);
  // Planning for net index 3 keeps 10 pasted files and adds one note; for net index 2 all 12 stay.
  // Nothing is sent by these calls.
  ThrowSheetPlan plan = ThrowRemote_Plan(r, 3, nullptr);
  int pasted = 0;
  for (const auto& f : plan.files) pasted += f.id == kThrowPasted;
  EXPECT_EQ(pasted, 10);
  ASSERT_EQ(plan.notes.size(), 1u);
  EXPECT_EQ(plan.notes[0], "制限を越えたｲﾒｰｼﾞは無視されます net_id=3");
  plan = ThrowRemote_Plan(r, 2, nullptr);
  pasted = 0;
  for (const auto& f : plan.files) pasted += f.id == kThrowPasted;
  EXPECT_EQ(pasted, 12);
}

class YqTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    std::filesystem::create_directories(root_.dir() + "/tmp/system");
    // The YQ clock reads now_, and each sleep advances it by whole seconds, e.g. a 2000 ms wait
    // adds 2; file names come from the clock, starting at 1000.
    VekThrow_SetYqClock([this] { return now_.load(); });
    VekThrow_SetSleep([this](DWORD ms) { now_ += ms / 1000; });
  }
  // The folder under tmp/system for computer YQ1 and the sender PCA.
  std::string Folder() const { return root_.dir() + "/tmp/systemYQ1/PCA"; }
  std::atomic<long> now_{1000};
};

TEST_F(YqTest, TwoDrawingsGiveOneControlFile) {
  VekSheetJob job;
  Sheet(job, Src("A.001", "first"), 4);
  Sheet(job, Src("B.001", "second"), 4);
  char prefix[MAX_PATH];
  ASSERT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 1) << Told();
  // The control file takes the clock value, 1000; the two drawings take 1000 and 1001, each with a
  // 2048-byte PST beside it.
  std::ifstream in(Folder() + "/1000.CTL", std::ios::binary);
  std::string control((std::istreambuf_iterator<char>(in)), {});
  const char* golden =
      "DEV_KIND       2\n"
      "MID            101\n"
      "SYSTEM         0\n"
      "PAPERKIND      0\n"
      "S_NAM          S1\n"
      "COUNT          2\n"
      "SHEETNAME      C:\\tmp\\systemYQ1\\PCA\\1000.001\n"
      "VEKSHEETNAME   C:\\tmp\\systemYQ1\\PCA\\1000.PST\n"
      "SHEETNAME      C:\\tmp\\systemYQ1\\PCA\\1001.001\n"
      "VEKSHEETNAME   C:\\tmp\\systemYQ1\\PCA\\1001.PST\n"
      "EOF            \n";
  EXPECT_EQ(control, golden);
  std::ifstream second(Folder() + "/1001.001", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(second)), {}), "second");
  EXPECT_EQ(std::filesystem::file_size(Folder() + "/1000.PST"), 2048u);
}

// The control file's device class is the machine's as its files hold it
// at each transfer, not as an earlier transfer read it.
TEST_F(YqTest, EachTransferReadsTheDeviceClassAgain) {
  // Machine files are rewritten with class 2, then 5, for the same machine id before each
  // transfer.
  for (int device_class : {2, 5}) {
    VekMachiMachine machine{};
    machine.mid = 101;
    machine.def.common.device_class = static_cast<uint8_t>(device_class);
    ASSERT_EQ(VekMachi_WriteFiles((root_.dir() + "/vek").c_str(), &machine, 1), 1);
    VekSheetJob job;
    Sheet(job, Src("A.001", "first"), 4);
    // Moves the clock 10 seconds so each transfer writes a new control file, and n names the file
    // to read.
    now_ += 10;
    const long n = now_.load();
    ASSERT_EQ(ThrowPrintData2YQ(0, job.First()), 1) << Told();
    std::ifstream in(Folder() + "/" + std::to_string(n) + ".CTL", std::ios::binary);
    std::string control((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(control.substr(0, control.find('\n')), "DEV_KIND       " + std::to_string(device_class));
    // The sheet record also takes the class read at this transfer.
    EXPECT_EQ(+job.First()->device.common.device_class, device_class);
  }
}

// A configured base ending in 表 (its trail byte is 0x5C) keeps its last
// character, with or without a separator after it; only a separator of its
// own is dropped before the computer's name is added.
TEST_F(YqTest, ABaseEndingInATrailByteKeepsIt) {
  std::filesystem::create_directories(root_.dir() + "/yq");
  std::filesystem::create_directories(root_.dir() + "/ini");
  const std::string folder = root_.dir() + reinterpret_cast<const char*>(u8"/yq/表YQ1/PCA");
  for (const char* base : {"C:\\yq\\表", "C:\\yq\\表\\"}) {
    SCOPED_TRACE(base);
    // Each case writes the INI with one form of the base, without or with a trailing backslash.
    std::ofstream(root_.dir() + "/ini/QUZOS2.INI", std::ios::binary) << "[QUZSYS]\r\nYQVEK=" << base << "\r\n";
    VekSheetJob job;
    Sheet(job, Src("A.001", "first"), 4);
    ASSERT_EQ(ThrowPrintData2YQ(0, job.First()), 1) << Told();
    std::string control;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".CTL") {
        std::ifstream in(entry.path(), std::ios::binary);
        control.assign(std::istreambuf_iterator<char>(in), {});
      }
    EXPECT_NE(control.find("SHEETNAME      C:\\yq\\表YQ1\\PCA\\"), std::string::npos) << control;
    // The base and the computer's folder beside it; nothing under a name cut
    // short.
    std::vector<std::string> made;
    // Lists what was made under yq, which must be exactly the base and the base with YQ1 added.
    for (const auto& entry : std::filesystem::directory_iterator(root_.dir() + "/yq"))
      made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    const std::vector<std::string> wanted = {reinterpret_cast<const char*>(u8"表"),
                                             reinterpret_cast<const char*>(u8"表YQ1")};
    EXPECT_EQ(made, wanted);
    // Clears the yq folder so the next case starts empty.
    std::filesystem::remove_all(root_.dir() + "/yq");
    std::filesystem::create_directories(root_.dir() + "/yq");
  }
}

TEST_F(YqTest, AFailedCopyGivesNothing) {
  VekSheetJob job;
  Sheet(job, Src("A.001", "first"), 4);
  // The second sheet names a file that is never made, so its copy fails.
  Sheet(job, "C:\\src\\MISSING.001", 4);
  EXPECT_EQ(ThrowPrintData2YQ(0, job.First()), 0) << Told();
  // The copy already made for the first sheet is removed too, and no control file is written.
  EXPECT_TRUE(std::filesystem::is_empty(Folder())) << "no control file and no copies left";
}

}  // namespace

namespace {

// Sender and receiver take a file for a cabinet file by one rule: inside
// the cabinet folder. Anything else brings its data, and nothing outside
// the cabinet folder is ever copied in by name.
TEST_F(ReceptionTest, OnlyCabinetFolderFilesAreCopiedByName) {
  std::ofstream(root_.dir() + "/cabinet/1/FORM.001", std::ios::binary) << "cabinet drawing";
  // Each case: the path sent in the file header, the data sent with it, and what the receiver must
  // store. A path that only reaches outside through .. keeps its sent bytes, while the real
  // cabinet file, in any letter case, is read from the cabinet folder though no data was sent.
  struct Case {
    const char* path;
    const char* data;
    const char* stored;
  } cases[] = {
      {"C:\\vek.conf", "sent bytes", "sent bytes"},
      {"C:\\cabinet\\1\\..\\..\\vek.conf", "sent too", "sent too"},
      {"C:\\cabinet\\1\\FORM.001", "", "cabinet drawing"},
      {"c:\\CABINET\\1\\form.001", "", "cabinet drawing"},
  };
  for (const Case& c : cases) {
    WireJob wire;
    wire.Header(kVekSheetDrawing, 2, 1).PrintSheet().File(kThrowDrawing, c.data, c.path);
    ASSERT_EQ(Receive(wire), VekThrowResult::kJob) << c.path;
    EXPECT_EQ(Stored(job_->First(), ".001"), c.stored) << c.path;
  }
  // The cabinet folder itself and a sibling whose name only starts with 1 both give kind 0.
  EXPECT_EQ(VekThrow_CabinetKind("C:\\cabinet\\1"), 0);
  EXPECT_EQ(VekThrow_CabinetKind("C:\\cabinet\\1X\\A"), 0);
}

}  // namespace

#include "maker/settings/settings.h"

namespace {

// Model 8551 machines normalise the quality; 8651 and 8653 in the RIP
// engine's version-2 mode (machine 0's switch) take 4.
TEST_F(ReceptionTest, QualityOfModel8551AndTheVersion2Rip) {
  std::filesystem::create_directories(root_.dir() + "/ini");
  // The receiving device's model is 8551 in every case; each case sets the machine id and machine
  // 0's switch.
  rx_.own_device.common.model_code = 8551;
  struct Case {
    int mid;
    bool v2;
    uint8_t sent, stored;
  } cases[] = {{8650, true, 4, 3}, {8650, false, 9, 2}, {8651, true, 1, 4}, {8653, true, 9, 4}, {8653, false, 2, 2}};
  for (const Case& c : cases) {
    ASSERT_TRUE(VekIni_WriteMid_Spl_LomVarV2(c.v2 ? 1 : 0));
    rx_.machine_id = c.mid;
    WireJob wire;
    wire.Header(kVekSheetDrawing, 1, 1);
    std::string sheet(2048, '\0');
    // The quality byte sits at offset 1605 - 1158 = 447 of the sent sheet and is read at 1605 of
    // the stored record; e.g. machine 8651 with the switch on sends 1 and stores 4.
    sheet[1605 - 1158] = static_cast<char>(c.sent);
    wire.File(kThrowPrintSheet, sheet, "D:\\src\\A.PS");
    ASSERT_EQ(Receive(wire), VekThrowResult::kJob);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(job_->First())[1605], c.stored) << c.mid << " " << c.v2;
  }
}

}  // namespace

namespace {

TEST_F(ReceptionTest, DirectSendersGetTheDrawingKindFromTheHeader) {
  std::filesystem::create_directories(root_.dir() + "/vek");
  std::ofstream(root_.dir() + "/vek/DRAWKIND.INI") << "[DRAWKIND]\nIDS=9\n[9]\nNAME=一般図\nKIND=GENERAL\n";
  std::string drawing(4096, '\0');
  // The drawing carries GENERAL at byte 54, matching the KIND given for id 9 in DRAWKIND.INI.
  std::memcpy(&drawing[54], "GENERAL", 7);
  // Control 10 must give id 9 in the stored record's two bytes at 1943; control 5 leaves 0.
  for (int control : {10, 5}) {
    WireJob wire;
    wire.Header(kVekSheetDrawing, 2, 1, control).PrintSheet().File(kThrowDrawing, drawing);
    ASSERT_EQ(Receive(wire), VekThrowResult::kJob);
    int16_t id = 0;
    std::memcpy(&id, reinterpret_cast<uint8_t*>(job_->First()) + 1943, 2);
    EXPECT_EQ(id, control == 10 ? 9 : 0) << control;
  }
}

}  // namespace

// A drawing sent without a sheet of its own arrives with the print
// conditions its author stored in it for the machine's series.
class StoredConditionsIntegration : public TransferTest {};

TEST_F(StoredConditionsIntegration, AQueuedDrawingKeepsItsStoredPaperAndScale) {
  std::filesystem::create_directories(root_.dir() + "/sheets");
  // Machine 101 maps to model 8551, and device table row 602 has the same model; the drawing's
  // stored condition names machine 602.
  const VekDmyPenEntry models[] = {{101, 8551}};
  ASSERT_EQ(VekPrn_DmyPenWrite((root_.dir() + "/sheets/DMY_PEN.BIN").c_str(), models, 1), 1);
  const DevInfRow rows[] = {{602, 8551, 0, 1, 0, 0, "", 0, 1, ""}};
  ASSERT_EQ(DevInf_WriteTable((root_.dir() + "/vek/DEVINFO.INI").c_str(), rows, 1), 1);
  VekPrintCondition stored;
  std::memset(&stored, 0, sizeof stored);
  VekPrn_SheetDefaults(1, &stored);
  stored.machine_id = 602;
  VekPaper_SetSeries(&stored.paper, 3, 1, 2);  // B2 portrait
  stored.scale_selection = 50;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 400, 300);
  // The condition is stored in slot 1 of a drawing framed 400 by 300.
  DrawDb_SetPrintCond(&d, 1, reinterpret_cast<const uint8_t*>(&stored));
  std::string error;
  ASSERT_TRUE(DrawDb_Save("C:\\src\\STORED.DRW", d, &error)) << error;

  VekSheetJob job;
  std::string why;
  // Builds the sheet for machine 101 from the drawing alone, with no sheet file of its own.
  ASSERT_EQ(VekThrow_DrawingSheet(job.AddSheet(), 101, "C:\\src\\STORED.DRW", "", 0, false, &why), 1) << why;
  Receiver receiver(101, rx_);
  char prefix[MAX_PATH];
  ASSERT_EQ(ThrowRemote(0, prefix, job.First(), nullptr), 1) << Told();
  receiver.Join();
  ASSERT_EQ(receiver.result, VekThrowResult::kJob);
  const VekPrintCondition& got = receiver.job->First()->print;
  // The received condition takes machine 101 but keeps the stored paper kind, series, orientation
  // and scale 50.
  EXPECT_EQ(+got.machine_id, 101);
  EXPECT_EQ(+got.paper.paper_kind, 3);
  EXPECT_EQ(+got.paper.size.series.number, 2);
  EXPECT_EQ(+got.paper.size.series.orientation, 1);
  EXPECT_EQ(+got.scale_selection, 50);
  EXPECT_STREQ(got.info1, "ｼｰﾄ内蔵情報");
}
