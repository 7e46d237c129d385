// Restoring the list at start-up, and the list surviving a kill: a child
// process changes the list and _exit()s after its k-th change of the folder,
// for every k; the parent then restores as a restarted spooler would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "spooler/reservations/queue_list.h"
#include "spooler/transfer/throw_control.h"
#include "spooler/transfer/throw_receive.h"
#include "spooler/reservations/tests/queue_fixture.h"

using QueueRestore = QueueTest;

TEST_F(QueueRestore, TwelveJobsComeBackInNumberOrderRenumbered) {
  std::vector<std::string> want;
  for (int i = 1; i <= 14; ++i) Queue("J" + std::to_string(i));
  EXPECT_EQ(VekQueue_Delete(3), 1);
  EXPECT_EQ(VekQueue_Delete(6), 1);  // J7
  for (int i : {1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14}) want.push_back("J" + std::to_string(i) + "-1");
  Restart();
  EXPECT_EQ(Names(), want);  // 10 to 14 after 2, not before it
  EXPECT_EQ(Numbers(), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // New jobs follow them.
  Queue("after");
  EXPECT_EQ(Numbers().back(), 13);
}

TEST_F(QueueRestore, SizesStatesAndMissingFiles) {
  Queue("three", 3);
  Queue("gone");
  Queue("printing");
  VekQueue_SetState(3, kVekJobPrinting);
  ASSERT_EQ(VekQueue_Sync(3), 1);
  {
    // A printer's settings beside a listed job, cut by a kill mid-write.
    char path[100];
    VekSheet_DrawingPath(VekQueue_SheetRecord(3, 0), path, sizeof path);
    const std::string beside = Native(path);
    ASSERT_EQ(beside.rfind(dir_, 0), 0u);
    Write(beside.substr(0, beside.rfind('.')) + ".PPT.4242~", "half a printer's settings");
  }
  VekQueue_Free();
  std::filesystem::rename(dir_ + "/1.CTL", dir_ + "/20.CTL");
  Write(dir_ + "/21.CTL", std::string(4239, 'x'));
  Write(dir_ + "/22.CTL", "");
  Write(dir_ + "/23.CTW", "half a write");
  char drawing[100];
  {
    // Job "gone" loses its drawing.
    VekQueue_Configure(101, dir_.c_str(), 0, "PLT");
    ASSERT_EQ(VekSpool_QueueRestore(), 1);
    VekSheet_DrawingPath(VekQueue_SheetRecord(1, 0), drawing, sizeof drawing);
    ASSERT_EQ(Names().at(0), "gone-1");
    std::filesystem::remove(Native(drawing));
  }
  Restart();
  EXPECT_EQ(Names(), (std::vector<std::string>{"printing-1", "three-1"}));
  EXPECT_EQ(VekQueue_JobNode(1)->state, kVekJobInstruction);  // was printing
  EXPECT_EQ(VekQueue_JobSheets(2)->Count(), 3u);
  EXPECT_EQ(Entries(".CTL"), (std::vector<std::string>{"1.CTL", "2.CTL"}));
  EXPECT_TRUE(Entries(".CTW").empty());
  EXPECT_TRUE(Entries("~").empty());
}

TEST_F(QueueRestore, AnUnreadableSaveFileKeepsTheFolder) {
  Write(dir_ + "/LEFT.001", "left over");
  std::filesystem::create_symlink(dir_ + "/nowhere", dir_ + "/1.CTL");  // cannot be opened
  Write(dir_ + "/5.CTL", std::string(10, 'x'));                        // read, holds nothing
  Restart();
  EXPECT_EQ(VekQueue_Count(), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"1.CTL", "LEFT.001"}));
  // Numbers go on above the kept file.
  Queue("new");
  EXPECT_EQ(Numbers(), std::vector<long>{2});

  // Every save file read and no job: the leftovers go.
  VekQueue_Delete(1);
  std::filesystem::remove(dir_ + "/1.CTL");
  Restart();
  EXPECT_TRUE(Entries().empty());
}

// A kill in the middle of a reception, or while a finished job's files went
// after its save file, leaves files no save file names. The restart sweeps
// them, and only them: sheet files (a hexadecimal base) of no listed job,
// once every save file was read.
TEST_F(QueueRestore, FilesOfNoListedJobAreSweptOnceEverySaveFileWasRead) {
  Queue("kept", 2);
  const std::vector<std::string> listed = Entries();
  std::filesystem::create_directories(dir_ + "/PLOT");
  Write(dir_ + "/PLOT/00000001.LOG", "a device program's log");
  Write(dir_ + "/notes.txt", "not a sheet's file");
  const std::vector<std::string> orphans{"ABCD1234.001", "ABCD1234.PS", "5f.B1", "5f.PPP"};
  for (const auto& name : orphans) Write(dir_ + "/" + name, "cut short");
  // A save file that cannot be read may name any of them: nothing goes.
  std::filesystem::create_symlink(dir_ + "/nowhere", dir_ + "/9.CTL");
  Restart();
  ASSERT_EQ(Names(), std::vector<std::string>{"kept-1"});
  for (const auto& name : orphans) EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + name)) << name;

  std::filesystem::remove(dir_ + "/9.CTL");
  Restart();
  ASSERT_EQ(Names(), std::vector<std::string>{"kept-1"});
  std::vector<std::string> want = listed;
  want.insert(want.end(), {"PLOT", "notes.txt"});
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Entries(), want);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/PLOT/00000001.LOG"));
  EXPECT_EQ(VekQueue_JobSheets(1)->Count(), 2u);
}

namespace {

int g_stop_after = 0;
int g_restoreSteps = 0;
int g_ack_fd = -1;

void stopHere() {
  if (++g_restoreSteps == g_stop_after) _exit(0);
}

// Runs `change` in a child stopped after its k-th step; false once the
// child finished without reaching it.
template <typename Change>
bool runChildStoppedAt(int k, int ack_fd, Change change) {
  const pid_t pid = fork();
  if (pid == 0) {
    g_stop_after = k;
    g_restoreSteps = 0;
    g_ack_fd = ack_fd;
    VekQueue_SetStepHook(stopHere);
    change();
    _exit(3);  // finished: k was beyond its steps
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST_F(QueueRestore, AMoveOrRestoreStoppedAfterEachRenameKeepsEveryJobOnce) {
  const std::vector<std::string> all{"A-1", "B-1", "C-1", "D-1", "E-1", "F-1"};
  for (int k = 1;; ++k) {
    VekQueue_Free();
    for (const auto& e : Entries()) std::filesystem::remove(dir_ + "/" + e);
    VekQueue_Configure(101, dir_.c_str(), 0, "PLT");
    for (char j : std::string("ABCDEF")) Queue(std::string(1, j));
    VekQueue_JobNode(2)->selected = 1;
    VekQueue_JobNode(3)->selected = 1;
    const bool stopped = runChildStoppedAt(k, -1, [] { VekQueue_MoveSelected(5); });
    Restart();
    auto names = Names();
    std::multiset<std::string> seen(names.begin(), names.end());
    EXPECT_EQ(seen, std::multiset<std::string>(all.begin(), all.end())) << "move stopped at " << k;
    if (!stopped) break;
    ASSERT_LT(k, 50);
  }
  // A restore renaming 3, 7, 9, 12 down to 1..4, stopped after each rename.
  for (int k = 1;; ++k) {
    VekQueue_Free();
    for (const auto& e : Entries()) std::filesystem::remove(dir_ + "/" + e);
    VekQueue_Configure(101, dir_.c_str(), 0, "PLT");
    for (char j : std::string("ABCDEFGHIJKL")) Queue(std::string(1, j));
    for (int p : {11, 10, 8, 6, 5, 4, 2, 1}) VekQueue_Delete(p);  // C G I L stay: 3, 7, 9, 12
    VekQueue_Free();
    const bool stopped = runChildStoppedAt(k, -1, [this] {
      VekQueue_Configure(101, dir_.c_str(), 0, "PLT");
      VekSpool_QueueRestore();
    });
    Restart();
    EXPECT_EQ(Names(), (std::vector<std::string>{"C-1", "G-1", "I-1", "L-1"})) << "restore stopped at " << k;
    EXPECT_EQ(Numbers(), (std::vector<long>{1, 2, 3, 4}));
    if (!stopped) break;
    ASSERT_LT(k, 20);
  }
}

// The reception's save file: a spooler killed after writing it but before
// its acknowledgement (the sender keeps the job as unsent and sends it
// again) comes back without the job and its files; one acknowledged, with it.
TEST_F(QueueRestore, AReceivedJobIsKeptOnlyOnceItWasAcknowledged) {
  VekThrowReception rx;
  ThrowControl_SaveFiles(&rx);
  std::unique_ptr<VekSheetJob> unacknowledged(MakeJob("unacknowledged", 2));
  ASSERT_EQ(rx.write_job_file(unacknowledged.get()), 1);  // killed here, before the reply
  std::unique_ptr<VekSheetJob> acknowledged(MakeJob("acknowledged"));
  ASSERT_EQ(rx.write_job_file(acknowledged.get()), 1);
  if (rx.commit_job_file) { ASSERT_EQ(rx.commit_job_file(acknowledged.get()), 1); }  // after the reply
  char drawing[100];
  VekSheet_DrawingPath(unacknowledged->First(), drawing, sizeof drawing);
  Restart();
  EXPECT_EQ(Names(), (std::vector<std::string>{"acknowledged-1"}));
  EXPECT_FALSE(std::filesystem::exists(Native(drawing)));
  EXPECT_TRUE(Entries(".CTW").empty());
}

// The head finished and deleted, and the spooler killed before the new
// head's state was written: that job comes back as the head awaiting an
// instruction, not as one waiting behind another that no start takes.
TEST_F(QueueRestore, AHeadSavedAsWaitingComesBackAwaitingAnInstruction) {
  Queue("first");
  Queue("second");
  VekQueue_SetState(2, kVekJobWaiting);  // as the list shows it behind the head
  ASSERT_EQ(VekQueue_Sync(2), 1);
  ASSERT_EQ(VekQueue_Delete(1), 1);
  Restart();
  EXPECT_EQ(Names(), (std::vector<std::string>{"second-1"}));
  EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
}

TEST_F(QueueRestore, AKillKeepsEveryAcknowledgedJobInOrder) {
  VekQueue_SetFlushes(true);
  for (int k = 1;; ++k) {
    VekQueue_Free();
    for (const auto& e : Entries()) std::filesystem::remove(dir_ + "/" + e);
    VekQueue_Configure(101, dir_.c_str(), 0, "PLT");
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    // The child queues jobs, finishes the head and moves one, telling the
    // parent of each job once it was queued.
    const bool stopped = runChildStoppedAt(k, acks[1], [this] {
      for (char j : std::string("ABCDE")) {
        VekSheetJob* job = MakeJob(std::string(1, j), 1 + (j % 3));
        if (VekQueue_Add(0, job) == 1) (void)!write(g_ack_fd, &j, 1);
      }
      if (VekQueue_Delete(1) == 1) (void)!write(g_ack_fd, "-", 1);
      VekQueue_JobNode(4)->selected = 1;
      VekQueue_MoveSelected(0);
    });
    close(acks[1]);
    std::string acked;
    char c;
    while (read(acks[0], &c, 1) == 1) acked += c;
    close(acks[0]);
    Restart();
    std::string order;
    for (const auto& n : Names()) order += n[0];
    std::multiset<char> seen(order.begin(), order.end());
    const bool deleting = acked.find('E') != std::string::npos;  // the head's delete began
    for (char j : std::string("ABCDE")) {
      const bool was_acked = acked.find(j) != std::string::npos;
      const bool in_flight = !was_acked && (acked.empty() ? j == 'A' : j == acked.back() + 1);
      size_t low = was_acked ? 1 : 0, high = was_acked || in_flight ? 1 : 0;
      if (j == 'A' && deleting) low = 0;  // its delete may have begun
      if (j == 'A' && acked.find('-') != std::string::npos) high = 0;
      EXPECT_GE(seen.count(j), low) << "job " << j << " stopped at " << k << " order " << order;
      EXPECT_LE(seen.count(j), high) << "job " << j << " stopped at " << k << " order " << order;
    }
    for (int p = 1; p <= VekQueue_Count(); ++p)
      EXPECT_EQ(VekQueue_JobSheets(p)->Count(), 1u + (Names()[p - 1][0] % 3));
    EXPECT_TRUE(Entries(".CTW").empty());
    if (!stopped) {
      EXPECT_EQ(order, "BECD");
      break;
    }
    ASSERT_LT(k, 40);
  }
}
