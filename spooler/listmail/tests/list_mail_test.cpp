#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "platform/kernel/config.h"
#include "spooler/listmail/list_mail.h"
#include "spooler/reservations/tests/queue_fixture.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// A monitor's "ALLLIST" pipe under a name of its own: takes records and
// answers each with 4 bytes.
class FakeMonitor {
 public:
  explicit FakeMonitor(const std::string& name) {
    pipe_ = Nmp_MakePipe(name.c_str(), PIPE_ACCESS_DUPLEX, 0, 128);
    thread_ = std::thread([this] {
      while (!stop_) {
        // A failed connect just retries; once the destructor has closed the pipe, stop_ ends the
        // loop.
        if (!Nmp_Connect(pipe_)) continue;
        Nmp_SetTimeout(pipe_, 5000);
        auto record = std::make_unique<ListMailRecord>();
        DWORD n = 0;
        if (Nmp_Read(pipe_, record.get(), sizeof *record, &n) && n == sizeof *record) {
          {
            std::lock_guard<std::mutex> hold(lock_);  // kept before the sender hears back
            kinds_.push_back(record->kind);
            counts_.push_back(record->count);
          }
          // Only the record's first 4 bytes go back, which is the answer SendOne waits to read.
          Nmp_Write(pipe_, record.get(), 4, &n);
        }
        Nmp_DisConnect(pipe_);
      }
    });
  }
  // stop_ is set before the close, so the Nmp_Connect that the close makes fail leads straight out
  // of the loop and the join can finish.
  ~FakeMonitor() {
    stop_ = true;
    Nmp_Close(pipe_);
    thread_.join();
  }
  std::vector<int> Kinds() {
    std::lock_guard<std::mutex> hold(lock_);
    return kinds_;
  }
  std::vector<int> Counts() {
    std::lock_guard<std::mutex> hold(lock_);
    return counts_;
  }

 private:
  HANDLE pipe_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<int> kinds_, counts_;
};

// net defaults to 1, this spooler's own net id, so such a subscriber gets the local ALLLIST pipe.
ListMailRequest Request(int id, int mid = 0, int net = 1, uint16_t high = 0, uint16_t low = 0) {
  ListMailRequest r{};
  r.id = id;
  r.machine_id = mid;
  r.net_id = static_cast<int16_t>(net);
  r.param_high = high;
  r.param_low = low;
  return r;
}

NmpPeer Local() { return NmpPeer{0, 1000, 4242, ""}; }
NmpPeer Remote(const char* address) {
  NmpPeer p{1, 0, 0, ""};
  // strcpy into the peer's address, so only short literals are passed.
  std::strcpy(p.address, address);
  return p;
}

class ListMailTest : public QueueTest {
 protected:
  void SetUp() override {
    QueueTest::SetUp();
    // Appended to the fixture's config and reloaded before any request is handled.
    std::ofstream(root_.dir() + "/vek.conf", std::ios::app)
        << "[network]\nnetid = 1\n[computers]\n1 = PCA, 1, net\n2 = PCB, 1, net\n"
        << "[spool]\nlist_commands = 10.0.0.0/8\n";
    Kernel_ConfigReload();
    // Subscribers, ids and namer are process-wide statics, so every test resets them here and in
    // TearDown.
    ListMail_ClearSubscribers();
    ListMail_Configure(101, 1);
    ListMail_SetPipeNamer(nullptr);
  }
  void TearDown() override {
    ListMail_SetPipeNamer(nullptr);
    ListMail_SetPoster(nullptr);
    ListMail_ClearSubscribers();
    QueueTest::TearDown();
  }
  // Subscribers named by machine id: "\PIPE\VEK\TESTMON<mid>".
  static void NameByMachine() {
    ListMail_SetPipeNamer([](int mid, int) { return "\\PIPE\\VEK\\TESTMON" + std::to_string(mid); });
  }
  tftest::ScratchRoot root_{"vek-listmail-test"};
};

TEST_F(ListMailTest, RecordOf250JobsHolds199) {
  // 250 jobs, more than the 199 entries a record holds.
  for (int i = 1; i <= 250; ++i) Queue("J" + std::to_string(i));
  auto record = std::make_unique<ListMailRecord>();
  VekSpool_BuildListRecord(record.get(), false);
  EXPECT_EQ(record->kind, kListMailKindList);
  EXPECT_EQ(record->machine_id, 101);
  EXPECT_EQ(record->net_id, 1);
  EXPECT_EQ(record->count, 199);
  const char* bytes = reinterpret_cast<const char*>(record.get());
  // Entry 0 sits at 8 + 120 * 1 = 128. It holds the sheet name padded to 21 columns plus the
  // separating space, 22 bytes in all.
  EXPECT_EQ(std::string(bytes + 8 + 120 * 1, 22), "J1-1                  ");
  // The last entry, index 198, starts at 8 + 120 * 199 = 23888 and holds job 199; jobs 200..250
  // are left out.
  EXPECT_EQ(std::string(bytes + 8 + 120 * 199, 6), "J199-1");
  // The trailing 120 bytes after the entries stay zero.
  EXPECT_EQ(std::string(bytes + 24008, 120), std::string(120, '\0'));

  // Rebuilding the same buffer as a closing record zeroes count again.
  VekSpool_BuildListRecord(record.get(), true);
  EXPECT_EQ(record->kind, kListMailKindClosing);
  EXPECT_EQ(record->count, 0);
}

TEST_F(ListMailTest, SubscribersAndTheirPipes) {
  // Net 1 is this spooler's own, net 2 is PCB in the config, and net 5 names no computer, so that
  // subscription is refused.
  EXPECT_TRUE(ListMail_HandleRequest(Request(1, 7, 1), Local()).post);
  EXPECT_TRUE(ListMail_HandleRequest(Request(1, 8, 2), Remote("10.1.1.1")).post);
  EXPECT_TRUE(ListMail_HandleRequest(Request(1, 9, 5), Local()).refused) << "net id without a computer name";
  auto list = ListMail_Subscribers();
  ASSERT_EQ(list.size(), 2u);
  // The list is newest first, so the PCB subscriber, added second, is at index 0. A remote peer
  // needs no list_commands entry to subscribe.
  EXPECT_EQ(list[0].pipe, "\\\\PCB\\PIPE\\VEK\\ALLLIST");
  EXPECT_EQ(list[1].pipe, "\\PIPE\\VEK\\ALLLIST");

  // An equal subscription moves to the front instead of doubling.
  ListMail_HandleRequest(Request(1, 7, 1), Local());
  list = ListMail_Subscribers();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].machine_id, 7);

  ListMail_HandleRequest(Request(2, 7, 1), Local());
  ASSERT_EQ(ListMail_Subscribers().size(), 1u);

  // After the unsubscribe, 1 entry is left. The first 63 new machine ids fill the list to 64, and
  // the other 37 are refused.
  for (int mid = 100; mid < 200; ++mid) ListMail_HandleRequest(Request(1, mid, 1), Local());
  EXPECT_EQ(ListMail_Subscribers().size(), size_t(kListMailMaxSubscribers));
}

TEST_F(ListMailTest, RequestsAndWhoMayCommand) {
  struct Case {
    ListMailRequest request;
    NmpPeer peer;
    bool post;
    WPARAM wparam;
    LPARAM lparam;
  } cases[] = {
      {Request(1, 3, 1), Local(), true, 1, 0},
      {Request(12, 0, 1, 0, 5), Local(), true, 12, 5},
      {Request(11, 0, 1, 0xFFFF, 0xFFFF), Local(), true, 11, 4294967295LL},
      {Request(11, 0, 1, 1, 2), Remote("10.2.3.4"), true, 11, 65538},
      {Request(13, 0, 1), Remote("192.168.1.20"), false, 0, 0},
      {Request(15, 0, 1), Remote(""), false, 0, 0},
      {Request(-2, 0, 1), Local(), false, 0, 0},
      {Request(-2, 0, 1), Remote("10.2.3.4"), false, 0, 0},
      {Request(77, 0, 1, 0, 9), Remote("192.168.1.20"), true, 77, 9},
  };
  // The cases share one subscriber list. The first case leaves machine 3 subscribed, which no
  // later case depends on.
  for (const Case& c : cases) {
    ListMailAction action = ListMail_HandleRequest(c.request, c.peer);
    EXPECT_EQ(action.post, c.post) << "id " << c.request.id << " from " << c.peer.address;
    // For every case here, refused is expected to be the opposite of post, the stop request
    // included.
    EXPECT_EQ(action.refused, !c.post) << "id " << c.request.id;
    if (c.post) {
      EXPECT_EQ(action.wparam, c.wparam);
      EXPECT_EQ(action.lparam, c.lparam);
    }
  }
}

TEST_F(ListMailTest, DeadFirstSubscriberBlocksNobodyAndIsDropped) {
  // Machine n gets pipe TESTMON<n>, so a and b serve machines 1 and 2.
  NameByMachine();
  FakeMonitor a("\\PIPE\\VEK\\TESTMON1"), b("\\PIPE\\VEK\\TESTMON2");
  ListMail_HandleRequest(Request(1, 1, 1), Local());
  ListMail_HandleRequest(Request(1, 2, 1), Local());
  ListMail_HandleRequest(Request(1, 3, 1), Local());  // nobody serves TESTMON3; it is first
  Queue("ONE");
  auto record = std::make_unique<ListMailRecord>();
  VekSpool_BuildListRecord(record.get(), false);
  for (int round = 1; round <= 3; ++round) {
    // Each round, the dead pipe only fails at the 2 s open limit. Yet a and b have already logged
    // the record when the call returns, because they log before they answer.
    EXPECT_EQ(SpoolListMailSend(record.get()), 0);
    EXPECT_EQ(a.Kinds().size(), size_t(round));
    EXPECT_EQ(b.Kinds().size(), size_t(round));
  }
  auto list = ListMail_Subscribers();
  ASSERT_EQ(list.size(), 2u) << "dropped after three failures in a row";
  EXPECT_EQ(list[0].machine_id, 2);
  // With only live subscribers left, every send succeeds; the record's count is the one queued
  // job.
  EXPECT_EQ(SpoolListMailSend(record.get()), 1);
  EXPECT_EQ(a.Counts().back(), 1);
}

TEST_F(ListMailTest, PublishOnTheSenderThreadAndCloseAtOnce) {
  NameByMachine();
  FakeMonitor a("\\PIPE\\VEK\\TESTMON1");
  // 1 stands for a non-null dialog, so a list record would go to the sender thread; with no
  // subscribers nothing is even built.
  VekSpool_PublishList(1);  // nobody subscribes: nothing
  ListMail_HandleRequest(Request(1, 1, 1), Local());
  Queue("ONE");
  Queue("TWO");
  VekSpool_PublishList(1);
  // The list record is delivered on the sender thread. Waiting for idle ensures it has arrived
  // before the closing record is sent.
  ASSERT_EQ(ListMail_WaitIdle(10000), 1);
  // Without a dialog, the sender is stopped and the closing record sent before returning, so a
  // sees kinds 3 then 4 with no further wait.
  VekSpool_PublishList(0);
  EXPECT_EQ(a.Kinds(), (std::vector<int>{3, 4}));
  EXPECT_EQ(a.Counts().front(), 2);

  ListMail_Configure(101, 0);  // no net id: nothing is published
  VekSpool_PublishList(0);
  EXPECT_EQ(a.Kinds().size(), 2u);
}

TEST_F(ListMailTest, ServerAnswersPostsAndIgnoresStopFromThePipe) {
  std::mutex lock;
  std::vector<std::pair<WPARAM, LPARAM>> posts;
  // The poster replaces PostMessage, so dialog 0 below receives nothing and every post lands in
  // posts.
  ListMail_SetPoster([&](WPARAM w, LPARAM l) {
    std::lock_guard<std::mutex> hold(lock);
    posts.emplace_back(w, l);
  });
  // Creates "\PIPE\VEK\LST101" and starts the server thread.
  ASSERT_EQ(AllListMailOpen(0, 101), 1);
  // One client exchange. The value -1000 marks a failed open or a read that never filled the
  // reply.
  auto exchange = [](const ListMailRequest& request) {
    HANDLE pipe = Nmp_OpenTimeout("\\PIPE\\VEK\\LST101", 5000);
    if (pipe == INVALID_HANDLE_VALUE) return -1000;
    Nmp_SetTimeout(pipe, 5000);
    DWORD n = 0;
    int32_t reply = -1000;
    Nmp_Write(pipe, &request, sizeof request, &n);
    Nmp_Read(pipe, &reply, 4, &n);
    Nmp_Close(pipe);
    return int(reply);
  };
  // The server echoes the request's first 4 bytes, the id, even for the stop request it refuses.
  EXPECT_EQ(exchange(Request(-2)), -2) << "answered";
  EXPECT_EQ(exchange(Request(1, 0, 1)), 1) << "the server still serves";
  EXPECT_EQ(exchange(Request(14, 0, 1, 0, 3)), 14);
  // Stopping joins the server thread, so every post from the exchanges above has happened before
  // posts is read.
  VekSpool_ListServerStop(101);
  std::lock_guard<std::mutex> hold(lock);
  // Two posts are expected: the subscription (1, 0) and local command 14 with lparam 3. The
  // refused stop posted nothing.
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0], (std::pair<WPARAM, LPARAM>(1, 0)));
  EXPECT_EQ(posts[1], (std::pair<WPARAM, LPARAM>(14, 3)));
  EXPECT_EQ(ListMail_Subscribers().size(), 1u);
}

// Random requests from random peers: the list never passes 64, the stop is
// never taken, commands never come from unlisted remote peers.
TEST_F(ListMailTest, RandomRequestsStayBounded) {
  // A fixed seed makes any failing round repeat on the next run.
  std::mt19937 random(16);
  int rounds = 20000;
  if (const char* more = std::getenv("VEK_FUZZ_ROUNDS")) rounds = std::atoi(more);
  for (int i = 0; i < rounds; ++i) {
    ListMailRequest request;
    auto* bytes = reinterpret_cast<uint8_t*>(&request);
    // All bytes start random; id, net id and machine id are then reshaped so that most requests
    // reach the interesting branches.
    for (size_t k = 0; k < sizeof request; ++k) bytes[k] = static_cast<uint8_t>(random());
    int pick = random() % 6;
    // Four picks out of six choose subscribe, unsubscribe, stop or a command 11..15; the other two
    // keep the random id.
    if (pick < 4) request.id = std::array<int, 4>{1, 2, -2, 11 + int(random() % 5)}[pick];
    // Net ids 0..3 give these cases: 0 and 1 map to the local pipe, 2 to PCB, and 3 to no
    // computer, so that one is refused.
    request.net_id = static_cast<int16_t>(random() % 4);
    request.machine_id = static_cast<int32_t>(random() % 100);
    bool remote = random() % 2;
    NmpPeer peer = remote ? Remote(random() % 2 ? "10.9.9.9" : "172.16.0.1") : Local();
    ListMailAction action = ListMail_HandleRequest(request, peer);
    ASSERT_LE(ListMail_Subscribers().size(), size_t(kListMailMaxSubscribers));
    if (request.id == -2) {
      ASSERT_FALSE(action.post);
    }
    if (request.id >= 11 && request.id <= 15 && remote && peer.address[0] == '1' && peer.address[1] == '7') {
      ASSERT_FALSE(action.post);
    }
  }
}

}  // namespace

#include "spooler/listmail/list_print.h"

namespace {

TEST(ListPrint, LinesOfARecord) {
  auto record = std::make_unique<ListMailRecord>();
  std::memset(record.get(), 0, sizeof *record);
  record->kind = kListMailKindList;
  record->machine_id = 102;
  record->net_id = 2;
  record->count = 2;
  record->head_state = 1;
  // Plain ASCII followed by bytes above 0x80. These are expected to come out as the UTF-8 of the
  // same text.
  std::strcpy(record->entries[0], "A.001                 (ﾛｰｶﾙ    )");
  std::memset(record->entries[1], 'x', kListMailEntrySize);  // no zero: cut at the field
  // The escape byte at index 3 must print as the four characters \x1B. That gives 3 + 1 + 116 =
  // 120 bytes of the entry printed.
  record->entries[1][3] = '\x1b';
  std::string text = VekList_FormatRecord(*record);
  const std::string utf8 = reinterpret_cast<const char*>(u8"A.001                 (ﾛｰｶﾙ    )");
  EXPECT_EQ(text, "list 102 net 2 state 1 count 2\n" + utf8 + "\n" + std::string(3, 'x') +
                      "\\x1B" + std::string(116, 'x') + "\n");
  record->kind = kListMailKindClosing;
  // A closing record prints only its machine id, whatever its count says.
  EXPECT_EQ(VekList_FormatRecord(*record), "closed 102\n");
}

// Random records: the printer stays inside the record and writes no
// control byte but its line ends.
TEST(ListPrint, RandomRecordsPrintSafely) {
  std::mt19937 random(108);
  int rounds = 300;
  // Each round prints a whole record, so the environment's count is divided by 50.
  if (const char* more = std::getenv("VEK_FUZZ_ROUNDS")) rounds = std::atoi(more) / 50 + 1;
  auto record = std::make_unique<ListMailRecord>();
  for (int i = 0; i < rounds; ++i) {
    auto* bytes = reinterpret_cast<uint8_t*>(record.get());
    for (size_t k = 0; k < sizeof *record; ++k) bytes[k] = static_cast<uint8_t>(random());
    // Odd rounds force the list path. Even rounds keep a random kind, and FormatRecord prints that
    // as a list unless it is exactly 4.
    if (i % 2) record->kind = kListMailKindList;
    std::string text = VekList_FormatRecord(*record);
    for (char c : text) ASSERT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << i;
    // At most the head line plus 199 entry lines, whatever the random count is.
    ASSERT_LE(std::count(text.begin(), text.end(), '\n'), kListMailMaxEntries + 1);
  }
}

}  // namespace
