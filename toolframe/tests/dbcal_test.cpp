#include "toolframe/dbcal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <memory>
#include <iterator>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "platform/user/msgbox.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal_copy_requests.h"
#include "toolframe/tests/fake_dbman.h"
#include "toolframe/tests/db_test_root.h"

namespace {

using F = FakeDbMan;

// What the display list was told, for the monitor-drawing tests.
struct DisplayLog {
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> prms;
  std::vector<std::pair<int16_t, int>> atrs;
  std::vector<int32_t> deleted;
  std::vector<std::pair<int32_t, int32_t>> colours;
};
DisplayLog* g_log = nullptr;

const DbDisplayOps kRecordingOps = {
    [](int32_t e, const uint8_t* d, int n) { g_log->prms.push_back({e, std::vector<uint8_t>(d, d + n)}); },
    [](int16_t number, int kind, const uint8_t*, int) { g_log->atrs.push_back({number, kind}); },
    [](int32_t e) { g_log->deleted.push_back(e); },
    [](int32_t e, int32_t c) { g_log->colours.push_back({e, c}); },
};

class DbcalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    DbDisplay_SetOps(&kRecordingOps);
    DbServe_SetStartWait(-1, 0);
  }
  void TearDown() override {
    DbDisplay_SetOps(nullptr);
    g_log = nullptr;
  }
  std::string Native(const char* name) { return root_.dir() + "/" + name; }

  DbTestRoot root_;
  DisplayLog log_;
};

// A manager holding one header block, answering the open and the header
// requests the defaults of a new drawing use.
struct HeaderManager {
  uint8_t block[2048] = {};
  std::string item_a;
  F::Handler handler() {
    return [this](const DbcalRequest& in) {
      DbcalRequest out = in;
      switch (in.code) {
        case -109: F::Set<int32_t>(out, 550, 0); out.dbcb.position = 1; break;
        case 83: item_a.assign(reinterpret_cast<const char*>(&in) + 291, reinterpret_cast<const uint8_t*>(&in)[290]); break;
        case 64: F::Set<uint16_t>(out, 385, 1); break;
        case 121: {
          int at = F::Get<int16_t>(in, 290), n = F::Get<uint16_t>(in, 292);
          std::memcpy(reinterpret_cast<uint8_t*>(&out) + 294, block + at, n);
          break;
        }
        case 122: {
          int at = F::Get<int16_t>(in, 290), n = F::Get<uint16_t>(in, 292);
          std::memcpy(block + at, reinterpret_cast<const uint8_t*>(&in) + 294, n);
          break;
        }
        case 2: F::Set<int32_t>(out, 294, 0); break;
      }
      return std::vector<DbcalRequest>{out};
    };
  }
};

TEST_F(DbcalTest, OpenOfNewDrawingWritesDefaults) {
  HeaderManager manager;
  F fake(manager.handler());
  ASSERT_TRUE(fake.ok());
  DBCB dbcb{};
  std::string path = Native("new.drw");
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  EXPECT_EQ(dbcb.position, 1);
  EXPECT_EQ(manager.item_a, "ＫＯＲベース    ");
  auto word = [&](int at) { int16_t v; std::memcpy(&v, manager.block + at, 2); return v; };
  EXPECT_EQ(word(512), 1);
  EXPECT_EQ(word(514), 1);
  EXPECT_EQ(word(8), 1);
  for (int at = 1024; at <= 1054; at += 2) EXPECT_EQ(word(at), -1) << at;
  EXPECT_EQ(word(1104), -1);
  double arrow;
  std::memcpy(&arrow, manager.block + 896, 8);
  EXPECT_DOUBLE_EQ(arrow, 0.261799);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(manager.block) + 930, 2), "×");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(manager.block) + 818, 20), std::string(20, ' '));
  auto codes = fake.codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 62), 1);  // coordinate system 1 defined
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 24), 1);  // made current
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
  EXPECT_EQ(dbcb.position, 0);
}

TEST_F(DbcalTest, OpenSendsPathAndTagAndWritesNoDefaultsForExistingOrMonitor) {
  HeaderManager manager;
  F fake(manager.handler());
  struct Case {
    const char* path;
    const char* sent;
  } cases[] = {{"*", "*"}, {"c:/vek.conf", "C:/vek.conf"}, {"/tmp", "/tmp"}, {"c:", "c:"}};
  for (const auto& c : cases) {
    DBCB dbcb{};
    size_t before = fake.requests().size();
    ASSERT_EQ(DB_OPEN_TAGGED(&dbcb, c.path, 77), 0);
    auto requests = fake.requests();
    ASSERT_EQ(requests.size(), before + 1) << c.path << ": no defaults written";
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&requests.back());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 291, b[290]), c.sent);
    EXPECT_EQ(F::Get<int32_t>(requests.back(), 546), 77);
    DB_CLOSE_TAGGED(&dbcb);
    EXPECT_EQ(F::Get<int32_t>(fake.requests().back(), 290), 77);
    EXPECT_EQ(DB_ClientTag(), 0);
  }
}

TEST_F(DbcalTest, OverlongTextsAreRefusedWithoutSending) {
  F fake;
  DBCB dbcb{};
  std::string long_path(256, 'a');
  EXPECT_NE(DB_OPEN(&dbcb, long_path.c_str()), 0);
  EXPECT_NE(DB_PUT_HEADITEM_A(&dbcb, "12345678901234567", 0), 0);
  EXPECT_NE(DB_FIND_GROUP(&dbcb, "12345678901234567"), 0);
  EXPECT_NE(DB_PUT_COORD(&dbcb, 1, "12345678901234567", 0, 0, std::vector<double>(9).data()), 0);
  EXPECT_NE(DB_PUT_HEADLINE(&dbcb, 0, std::string(256, 'x').c_str()), 0);
  EXPECT_TRUE(fake.requests().empty());
  // The longest texts that fit are sent.
  EXPECT_EQ(DB_PUT_HEADITEM_A(&dbcb, "1234567890123456", 0), 0);
  EXPECT_EQ(DB_PUT_HEADLINE(&dbcb, 0, std::string(255, 'x').c_str()), 0);
  EXPECT_EQ(fake.requests().size(), 2u);
}

TEST_F(DbcalTest, DataTravelsInPiecesOf256) {
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    if (in.code == 17) {
      int n = F::Get<uint16_t>(in, 290);
      for (int i = 0; i < n; ++i) reinterpret_cast<uint8_t*>(&out)[292 + i] = static_cast<uint8_t>(i + 1);
    }
    return std::vector<DbcalRequest>{out};
  });
  struct Case {
    int n;
    std::vector<int> pieces;
  } cases[] = {{600, {256, 256, 88}}, {512, {256, 256}}, {1, {1}}, {0, {}}};
  DBCB dbcb{};
  for (const auto& c : cases) {
    size_t before = fake.requests().size();
    std::vector<uint8_t> buffer(c.n + 1, 0xEE);
    ASSERT_EQ(DB_READ_DATA(&dbcb, buffer.data(), c.n), 0);
    auto requests = fake.requests();
    std::vector<int> pieces;
    for (size_t i = before; i < requests.size(); ++i) pieces.push_back(F::Get<uint16_t>(requests[i], 290));
    EXPECT_EQ(pieces, c.pieces) << c.n;
    if (c.n == 600) {
      EXPECT_EQ(buffer[599], 88);
    }
    EXPECT_EQ(buffer[c.n], 0xEE);
  }
  std::vector<uint8_t> data(300, 7);
  ASSERT_EQ(DB_WRITE_DATA(&dbcb, data.data(), 300), 0);
  auto requests = fake.requests();
  EXPECT_EQ(F::Get<uint16_t>(requests[requests.size() - 2], 290), 256);
  EXPECT_EQ(F::Get<uint16_t>(requests.back(), 290), 44);
}

// An element larger than a record is refused whole before anything goes
// out; a refusal of the manager at DB_NEXT is a failure, not an element.
TEST_F(DbcalTest, OversizedAndRefusedElementsFail) {
  bool refuse = false;
  F fake([&](const DbcalRequest& in) {
    DbcalRequest out = in;
    if (in.code == 14) F::Set<int32_t>(out, 290, refuse ? 1 : 0);
    return std::vector<DbcalRequest>{out};
  });
  DBCB dbcb{};
  std::vector<uint8_t> data(65536, 1);
  EXPECT_EQ(DB_WRITE_DATA(&dbcb, data.data(), 65536), -1);
  EXPECT_TRUE(fake.requests().empty());
  EXPECT_EQ(DB_NEXT(&dbcb), 0);
  refuse = true;
  EXPECT_EQ(DB_NEXT(&dbcb), -1);
}

// Replies of a positioning request: parameter packets of the given totals
// and piece count, then the final reply.
F::Handler PacketHandler(std::vector<uint16_t> totals) {
  return [totals](const DbcalRequest& in) {
    std::vector<DbcalRequest> out;
    for (size_t i = 0; i < totals.size(); ++i) {
      DbcalRequest packet = in;
      packet.code = 0;
      packet.dbcb.data_end = totals[i];
      packet.dbcb.position = 7 + 7 / 127;
      std::memset(packet.args, static_cast<int>(i + 1), sizeof packet.args);
      out.push_back(packet);
    }
    DbcalRequest final_reply = in;
    final_reply.dbcb.position = 8;
    out.push_back(final_reply);
    return out;
  };
}

TEST_F(DbcalTest, ParameterPacketsFormOneBlock) {
  F fake(PacketHandler({612, 612, 612}));
  DBCB dbcb{};
  ASSERT_EQ(DB_SEEK(&dbcb, 7), 0);
  ASSERT_EQ(log_.prms.size(), 1u);
  EXPECT_EQ(log_.prms[0].first, 7);
  const auto& bytes = log_.prms[0].second;
  ASSERT_EQ(bytes.size(), 612u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[256], 2);
  EXPECT_EQ(bytes[611], 3);
  EXPECT_EQ(dbcb.position, 8);
}

// Records reach 65535 bytes: totals above 32767 are whole blocks, not
// negative ones.
TEST_F(DbcalTest, ParameterTotalsAbove32767FormOneBlock) {
  for (uint16_t total : {uint16_t(32768), uint16_t(33610), uint16_t(65535)}) {
    log_.prms.clear();
    F fake(PacketHandler(std::vector<uint16_t>((total + 255) / 256, total)));
    DBCB dbcb{};
    ASSERT_EQ(DB_NEXT(&dbcb), 0) << total;
    ASSERT_EQ(log_.prms.size(), 1u) << total;
    const auto& bytes = log_.prms[0].second;
    ASSERT_EQ(bytes.size(), total);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[total - 1], static_cast<uint8_t>((total + 255) / 256));
  }
}

TEST_F(DbcalTest, BadParameterPacketsFailAndStoreNothing) {
  const std::vector<std::vector<uint16_t>> cases = {
      {0},              // a packet of a total that announces nothing
      {100, 100},       // a packet beyond the total
      {612, 612},       // the final reply before the total arrived
      {65535},          // the same at the largest total
      {300, 200},       // a changing total
  };
  for (const auto& totals : cases) {
    F fake(PacketHandler(totals));
    DBCB dbcb{};
    dbcb.position = 99;
    EXPECT_NE(DB_NEXT(&dbcb), 0) << totals[0];
    EXPECT_EQ(dbcb.position, 99);
    EXPECT_TRUE(log_.prms.empty());
    // The stream stayed in step: the next request is answered normally.
    EXPECT_EQ(DB_SET_CURCOORD(&dbcb, 1), 0);
  }
}

TEST_F(DbcalTest, SearchBatchesAndBounds) {
  int batches = 0;
  int16_t second_count = 100;
  F fake([&](const DbcalRequest& in) {
    DbcalRequest out = in;
    if (in.code == 409) F::Set<int32_t>(out, 314, 5);
    if (in.code == 408) {
      int16_t count = batches == 0 ? 100 : second_count;
      F::Set<int16_t>(out, 336, count);
      for (int i = 0; i < 100; ++i) F::Set<int32_t>(out, 338 + 4 * i, batches * 1000 + i);
      ++batches;
    }
    return std::vector<DbcalRequest>{out};
  });
  DBCB dbcb{};
  ASSERT_EQ(DB_SEARCH_AREA(&dbcb, 1.5, 2.5, 3.0), 5);
  DbcalRequest area = fake.requests().back();
  EXPECT_EQ(F::Get<double>(area, 290), 1.5);
  EXPECT_EQ(F::Get<double>(area, 306), 3.0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(DB_SEARCH_NEXT(&dbcb), i);
  EXPECT_EQ(batches, 1);
  EXPECT_EQ(DB_SEARCH_NEXT(&dbcb), 1000);  // the 101st asks for the next batch
  EXPECT_EQ(batches, 2);
  EXPECT_EQ(VekDb_SearchNext(&dbcb), 1001);  // the picking tools' next candidate
  DbcalRequest next = fake.requests().back();
  EXPECT_EQ(next.code, 408);
  EXPECT_EQ(F::Get<int16_t>(next, 290), 1);  // stored as a circle region
  EXPECT_EQ(F::Get<double>(next, 292), 1.5);
  EXPECT_EQ(F::Get<double>(next, 308), 3.0);
  EXPECT_EQ(F::Get<uint64_t>(next, 324), 0u);

  for (int16_t bad : {int16_t(101), int16_t(-1), int16_t(0)}) {
    second_count = bad;
    batches = 0;
    DB_SEARCH_AREA(&dbcb, 0, 0, 1);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(DB_SEARCH_NEXT(&dbcb), i);
    EXPECT_EQ(DB_SEARCH_NEXT(&dbcb), -1) << bad;
  }
}

TEST_F(DbcalTest, TransportFailureGivesFailureValuesNotStaleBytes) {
  DBCB dbcb{};
  {
    F fake([](const DbcalRequest& in) {
      DbcalRequest out = in;
      F::Set<int32_t>(out, 314, 1234);
      F::Set<int16_t>(out, 292, 9);
      return std::vector<DbcalRequest>{out};
    });
    ASSERT_EQ(DB_SEARCH_AREA(&dbcb, 0, 0, 1), 1234);
  }
  // No manager any more.
  EXPECT_EQ(DB_SEARCH_AREA(&dbcb, 0, 0, 1), -1);
  EXPECT_EQ(DB_SEARCH_NEXT(&dbcb), -1);
  EXPECT_EQ(DB_PUT_ATT_POINT(&dbcb, 3), 0);
  EXPECT_EQ(DB_GET_CURCOORD(&dbcb), -1);
  uint8_t header[kDbHeadSize];
  std::memset(header, 0xAA, sizeof header);
  EXPECT_NE(DB_HEAD(&dbcb, header, nullptr), 0);
  EXPECT_EQ(header[0], 0);
  EXPECT_EQ(header[kDbHeadSize - 1], 0);
  std::vector<uint8_t> data(600, 0xAA);
  EXPECT_NE(DB_READ_DATA(&dbcb, data.data(), 600), 0);
  EXPECT_EQ(std::count(data.begin(), data.end(), 0), 600);
  int16_t pen = 5, font = 5;
  double height = 5;
  EXPECT_NE(DB_GET_ATT_SYMB(&dbcb, 1, &pen, &font, &height), 0);
  EXPECT_EQ(pen, 0);
  EXPECT_EQ(font, 0);
  EXPECT_EQ(height, 0.0);
  EXPECT_NE(DB_CLOSE(&dbcb), 0);
}

std::vector<std::pair<DWORD, DWORD>> g_beeps;

TEST_F(DbcalTest, OpenWithoutManagerBeepsTwiceAndGivesFFFF) {
  g_beeps.clear();
  Beep_SetSink([](DWORD f, DWORD d) { g_beeps.push_back({f, d}); });
  DBCB dbcb{};
  EXPECT_EQ(DB_OPEN(&dbcb, "*"), kDbOpenUnreachable);
  Beep_SetSink(nullptr);
  ASSERT_EQ(g_beeps.size(), 2u);
  EXPECT_EQ(g_beeps[0], std::make_pair(DWORD(200), DWORD(100)));
  EXPECT_EQ(g_beeps[1], std::make_pair(DWORD(200), DWORD(60)));
}

std::vector<std::pair<std::string, std::string>> g_boxes;

// A manager that cannot be found is named in a box and the trace, with the
// folder that was searched; the open still fails as it always did.
// Opens a drawing with the manager program and start wait given, every box
// collected in g_boxes and beeps silenced; the open's code.
int OpenThroughManager(const char* program, int tries, int wait_ms) {
  g_boxes.clear();
  Ui_SetMsgBoxResponder([](HWND, const char* text, const char* caption, UINT) -> int {
    g_boxes.push_back({text, caption});
    return IDOK;
  });
  Beep_SetSink([](DWORD, DWORD) {});
  DbServe_SetProgram(program);
  DbServe_SetStartWait(tries, wait_ms);
  DBCB dbcb{};
  const int rc = DB_OPEN(&dbcb, "*");
  DbServe_SetProgram(nullptr);
  DbServe_SetStartWait(-1, 0);
  Beep_SetSink(nullptr);
  Ui_SetMsgBoxResponder(nullptr);
  return rc;
}

TEST_F(DbcalTest, ManagerNotFoundSaysWhichProgramAndFolder) {
  EXPECT_EQ(OpenThroughManager("NOSUCHMANAGER.EXE", 1, 0), kDbOpenUnreachable);
  ASSERT_EQ(g_boxes.size(), 1u);
  const std::string& text = g_boxes[0].first;
  EXPECT_NE(text.find("NOSUCHMANAGER.EXE"), std::string::npos) << text;
  EXPECT_NE(text.find(Kernel_Utf8ToCp932(Kernel_ProgramFolder()).value_or("?")), std::string::npos) << text;
}

// A manager that ends without serving (here a program that exits at once)
// fails the open as soon as it has ended, with a box that says so: the
// client does not wait out its tries (here a day's worth) on a dead process.
TEST_F(DbcalTest, ManagerThatEndsAtOnceFailsTheOpenWithoutWaitingOutItsTries) {
  EXPECT_EQ(OpenThroughManager("TF_MSGTEST_PEER.EXE", 86400, 1000), kDbOpenUnreachable);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].first.find("ended without serving its pipe"), std::string::npos) << g_boxes[0].first;
}

// A manager that left because another served (exit 0) while that other one
// has ended since (killed), or one killed as it started, is no failure: a
// manager is started again and the open goes to it, with no box.
TEST_F(DbcalTest, AManagerThatLostTheRaceOrWasKilledAsItStartedIsStartedAgainWithoutABox) {
  for (const char* signal : {"", "9"}) {
    SCOPED_TRACE(signal);
    const std::string log = Native((std::string("race") + signal + ".log").c_str());
    setenv("TF_RACE_LOG", log.c_str(), 1);
    if (*signal) setenv("TF_RACE_SIGNAL", signal, 1);
    auto starts = [&] {
      std::ifstream in(log);
      return static_cast<int>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
    };
    // The manager the second start brings: served from the moment it was
    // started (the stand-in leaves at once all the same).
    std::unique_ptr<F> second;
    std::thread serve([&] {
      for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
           starts() < 2 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (starts() >= 2)
        second = std::make_unique<F>([](const DbcalRequest& in) { return std::vector<DbcalRequest>{in}; });
    });
    const int rc = OpenThroughManager("TF_RACETEST_LOSER.EXE", 20, 1000);
    serve.join();
    unsetenv("TF_RACE_LOG");
    unsetenv("TF_RACE_SIGNAL");
    EXPECT_NE(rc, kDbOpenUnreachable);
    EXPECT_EQ(starts(), 2);
    EXPECT_TRUE(g_boxes.empty()) << (g_boxes.empty() ? "" : g_boxes[0].first);
  }
}

TEST_F(DbcalTest, PutHeadRegistersAttributesByType) {
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    out.dbcb.monitor_flag = 1;
    for (int at : {292, 294, 302, 318}) F::Set<int16_t>(out, at, 0);
    switch (in.code) {
      case 31: F::Set<int16_t>(out, 292, 11); break;
      case 33: F::Set<int16_t>(out, 318, 12); break;
      case 35: F::Set<int16_t>(out, 294, 13); break;
      case 37: case 39: case 41: F::Set<int16_t>(out, 302, 14); break;
    }
    return std::vector<DbcalRequest>{out};
  });
  struct Case {
    int16_t type;
    std::vector<int16_t> codes;
  } cases[] = {{1, {27, 31}},     {2, {27, 33}},     {18, {27, 33}}, {5, {27, 33, 35}},
               {16, {27, 33, 35}}, {7, {27, 37}},    {19, {27, 37}}, {9, {27, 39}},
               {11, {27, 33, 41}}, {13, {27}},       {14, {27}},     {20, {27}}};
  for (const auto& c : cases) {
    DBCB dbcb{};
    uint8_t header[kDbHeadSize] = {};
    std::memcpy(header, &c.type, 2);
    size_t before = fake.requests().size();
    log_.atrs.clear();
    ASSERT_EQ(DB_PUT_HEAD(&dbcb, header, 0), 0);
    auto codes = fake.codes();
    EXPECT_EQ(std::vector<int16_t>(codes.begin() + before, codes.end()), c.codes) << c.type;
    EXPECT_EQ(log_.atrs.size(), c.codes.size() - 1) << c.type;
  }
}

// A line attribute carries pitches only for the kinds that have them: kinds
// 0 and 1 register none, whatever pitches the caller holds (the manual line
// dialog keeps the pitches of the type chosen before).
TEST_F(DbcalTest, OnlyLineKindsWithPitchesSendThem) {
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    F::Set<int16_t>(out, 318, 12);
    return std::vector<DbcalRequest>{out};
  });
  const double pitches[3] = {1, 2, 5};
  int32_t params[6];
  std::memcpy(params, pitches, sizeof params);
  for (int16_t kind : {0, 1, 2, 3, 4}) {
    DBCB dbcb{};
    ASSERT_EQ(DB_PUT_ATT_LINE(&dbcb, 1, kind, params), 12);
    const DbcalRequest sent = fake.requests().back();
    EXPECT_EQ(sent.code, 33);
    EXPECT_EQ(F::Get<int16_t>(sent, 292), kind);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(F::Get<double>(sent, 294 + 8 * i), kind >= 2 ? pitches[i] : 0.0) << kind << " " << i;
  }
}

TEST_F(DbcalTest, SessionKeepsOneConnection) {
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    if (in.code == 978) out.dbcb.session_flag = 1;
    if (in.code == 979) out.dbcb.session_flag = 0;
    return std::vector<DbcalRequest>{out};
  });
  DBCB dbcb{};
  ASSERT_EQ(DB_SESSION_BEGIN(&dbcb), 0);
  EXPECT_EQ(DB_SessionFlag(&dbcb), 1);
  EXPECT_EQ(DB_SET_CURCOORD(&dbcb, 1), 0);
  EXPECT_EQ(DB_SET_CURCOORD(&dbcb, 2), 0);
  ASSERT_EQ(DB_SESSION_END(&dbcb), 0);
  EXPECT_EQ(DB_SessionFlag(&dbcb), 0);
  EXPECT_EQ(fake.connections(), 1);
  EXPECT_EQ(DB_SET_CURCOORD(&dbcb, 3), 0);
  EXPECT_EQ(fake.connections(), 2);
}

TEST_F(DbcalTest, TablesStopAtTheirStopWord) {
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    int32_t index = F::Get<int32_t>(in, 290);
    if (in.code == 1326) {
      F::Set<int16_t>(out, 294, static_cast<int16_t>(100 + index));
      std::memset(reinterpret_cast<uint8_t*>(&out) + 296, 'M', 80);  // the face fills its field
      F::Set<int32_t>(out, 315, 0x4D4D4D4D);
      F::Set<int32_t>(out, 376, index == 3 ? 9 : 0);
    }
    return std::vector<DbcalRequest>{out};
  });
  DBCB dbcb{};
  DbTtFont fonts[4] = {};
  EXPECT_EQ(DB_GET_TTFONTS(&dbcb, 4, fonts), 9);
  EXPECT_EQ(fonts[1].font, 102);
  EXPECT_EQ(std::strlen(fonts[1].face), 31u);
  EXPECT_EQ(fonts[3].font, 0);
}

TEST_F(DbcalTest, MonitorEffectsReachTheDisplayList) {
  F fake;
  DBCB dbcb{};
  dbcb.monitor_flag = 1;
  ASSERT_EQ(DB_DELETE(&dbcb, 12), 0);
  EXPECT_EQ(log_.deleted, std::vector<int32_t>{12});
  MDB_HiliteOn();
  MDB_HiliteElement(&dbcb, 4);
  MDB_HiliteOff();
  MDB_HiliteElement(&dbcb, 4);
  dbcb.monitor_flag = 0;
  MDB_HiliteElement(&dbcb, 5);
  ASSERT_EQ(log_.colours.size(), 2u);
  EXPECT_EQ(log_.colours[0], std::make_pair(4, -1));
  EXPECT_EQ(log_.colours[1], std::make_pair(4, 0));
  // A reset around a redraw turns the highlight off for what follows too.
  dbcb.monitor_flag = 1;
  for (void (*reset)() : {MDB_HiliteResetBegin, MDB_HiliteResetEnd}) {
    MDB_HiliteOn();
    reset();
    MDB_HiliteElement(&dbcb, 6);
    EXPECT_EQ(log_.colours.back(), std::make_pair(6, 0));
  }
}

TEST(DbcalDbcb, PositionsAndLengths) {
  DBCB dbcb{};
  for (int32_t n : {0, 1, 126, 127, 128, 65535, 1000000}) {
    dbcb.position = n + n / 127;
    int32_t element = -5;
    DB_EOF(&dbcb, &element);
    EXPECT_EQ(element, n);
  }
  dbcb.data_start = 1;
  dbcb.data_end = 65535;
  EXPECT_EQ(DB_DATALEN(&dbcb), 65535);
  uint8_t field[17];
  EXPECT_EQ(DB_PutPascalStr(field, 17, "abc"), 0);
  EXPECT_EQ(field[0], 3);
  char out[17];
  field[0] = 200;  // a length byte beyond its field is bounded by it
  DB_GetPascalStr(field, 17, out, sizeof out);
  EXPECT_EQ(std::strlen(out) <= 16, true);
}

}  // namespace
