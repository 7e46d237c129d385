/*
 * Tests the shared state block. VekState_FindSlot is tried on a local zeroed block. Through
 * StateFixture's mapped block_, the tests cover the slot writes of SetSlotHead, the monitor
 * notification hook, the output-side stop, window and request fields, and ClaimSlot. The
 * integration tests run statetest-peer and vekstate as separate processes, through the fixture's
 * run and through spawnAtOnce. They check that slots claimed elsewhere land in the block this
 * process maps, that claims racing each other never share a slot, and the monitor's one-shot
 * listing with and without a block.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "spooler/state/tests/state_fixture.h"

namespace {

std::unique_ptr<VekState> emptyBlock() {
  auto block = std::make_unique<VekState>();
  // With every machine id 0, each slot reads as free to FindSlot.
  std::memset(block.get(), 0, sizeof(VekState));
  return block;
}

TEST(VekStateRule, FindsOwnThenFreeSlotAndKeepsNineForTheSession) {
  auto block = emptyBlock();
  // 12001 is the session machine, so it gets slot 9 without the other slots being looked at.
  EXPECT_EQ(VekState_FindSlot(block.get(), 12001), 9);  // even with 0..8 free
  EXPECT_EQ(VekState_FindSlot(block.get(), 5), 0);
  block->slots[0].machine_id = 5;
  block->slots[3].machine_id = 7;
  EXPECT_EQ(VekState_FindSlot(block.get(), 5), 0);
  EXPECT_EQ(VekState_FindSlot(block.get(), 7), 3);  // own slot before the first free one
  // Machine 8 has no slot yet; slot 0 holds 5, so the first free one is 1.
  EXPECT_EQ(VekState_FindSlot(block.get(), 8), 1);
  for (int i = 0; i < VEKSTATE_SLOTS; ++i)
    if (i != 9 && i != 3) block->slots[i].machine_id = 100 + i;
  EXPECT_EQ(VekState_FindSlot(block.get(), 12003), -1);  // full: 9 is never taken
  EXPECT_EQ(VekState_FindSlot(block.get(), 7), 3);
  EXPECT_EQ(VekState_FindSlot(block.get(), 12001), 9);
}

class VekStateBlock : public StateFixture {};

int g_posts = 0;
HWND g_post_window = 0;
void countPost(HWND window, UINT message, uint32_t wparam, int32_t lparam) {
  EXPECT_EQ(message, 1032u);
  EXPECT_EQ(wparam, 0u);
  EXPECT_EQ(lparam, 0);
  // Kept so the test can check that the post went to the published monitor window; the EXPECTs
  // above check every post the hook receives.
  g_post_window = window;
  ++g_posts;
}

TEST_F(VekStateBlock, SlotWriteCutsNamesAtCharacterBoundaries) {
  // "表" is two bytes (its trail is 0x5C); after two ASCII bytes the 35th
  // byte is a lead byte.
  std::string dbcs = "AB";
  for (int i = 0; i < 18; ++i) dbcs += "表";
  // The 40-byte device name must come back cut to 35 bytes; the short name is made of full-width
  // characters.
  VekState_SetSpoolerInfo(std::string(40, 'D').c_str(), "ＳＨＯＲＴ名前", 0x55);
  VekState_SetSlotHead(0x77, 5, 2, dbcs.c_str());
  const VekStateSlot& slot = block_->slots[0];
  EXPECT_EQ(slot.machine_id, 5);
  // 35 of the 40 bytes fit, the field's last byte being the terminating zero.
  EXPECT_EQ(std::string(slot.device_name), std::string(35, 'D'));
  EXPECT_EQ(std::strlen(slot.sheet_name), 34u);
  EXPECT_EQ(std::string(slot.sheet_name), dbcs.substr(0, 34));
  EXPECT_EQ(std::strlen(slot.short_name), 10u);  // five full-width characters of 2 bytes
  EXPECT_EQ(slot.window, 0x77u);
  EXPECT_EQ(slot.state, 2);
  EXPECT_EQ(slot.devmain, 0x55u);
  EXPECT_EQ(slot.pid, static_cast<uint32_t>(getpid()));

  // The exit call keeps the machine id.
  VekState_SetSlotHead(0, 5, 3, nullptr);
  EXPECT_EQ(slot.machine_id, 5);
  EXPECT_EQ(slot.window, 0u);
  EXPECT_EQ(slot.state, 0);
  EXPECT_STREQ(slot.sheet_name, "");
}

TEST_F(VekStateBlock, MonitorIsToldOfChangesOnlyWhenItIsThere) {
  g_posts = 0;
  VekState_SetPostHook(countPost);
  // A fresh block has no monitor window, so nothing is posted.
  VekState_SetSlotHead(1, 7, 0, nullptr);
  EXPECT_EQ(g_posts, 0);
  block_->monitor_window = 0x4242;
  VekState_SetSlotHead(1, 7, 0, nullptr);
  EXPECT_EQ(g_posts, 1);
  EXPECT_EQ(g_post_window, 0x4242u);
  // Restores the default hook, so that later tests post for real rather than counting.
  VekState_SetPostHook(nullptr);
}

TEST_F(VekStateBlock, OutputSideFieldsAndSessionClaims) {
  EXPECT_EQ(VekState_StopGetInit(), 1);
  // Machine 5 has no slot yet, so StopGet reads 0 and StopSet fails.
  EXPECT_EQ(VekState_StopGet(5), 0);
  EXPECT_EQ(VekState_StopSet(5, 1), 0);  // no slot
  VekState_SetSlotHead(1, 5, 0, nullptr);
  EXPECT_EQ(VekState_StopSet(5, 0x101), 1);  // the low byte
  EXPECT_EQ(VekState_StopGet(5), 1);
  // SetStop uses the machine id remembered by the last SetSlotHead, which is 5.
  VekState_SetStop(0);
  EXPECT_EQ(VekState_StopGet(5), 0);
  EXPECT_EQ(VekState_SetDrvWindow(5, 0xA1B2C3D4), 1);
  EXPECT_EQ(VekState_SetRequest(5, -107, 0x01020304), 1);
  const VekStateSlot& slot = block_->slots[0];
  // Each value comes back unchanged through the slot's byte fields, the negative code included.
  EXPECT_EQ(VekStateSlot_DrvWindow(&slot), 0xA1B2C3D4u);
  EXPECT_EQ(VekStateSlot_RequestCode(&slot), -107);
  EXPECT_EQ(VekStateSlot_RequestValue(&slot), 0x01020304);
  // Machine 6 has no slot, so the set fails.
  EXPECT_EQ(VekState_SetDrvWindow(6, 1), 0);

  // A session claim writes the machine id alone.
  EXPECT_EQ(VekState_ClaimSlot(12003), 1);
  // 12003 is not the session machine, so it takes the first free slot, 1, as slot 0 belongs to 5.
  // Its pid stays 0 because ClaimSlot writes only the id.
  EXPECT_EQ(block_->slots[1].machine_id, 12003);
  EXPECT_EQ(block_->slots[1].pid, 0u);
  EXPECT_EQ(VekState_ClaimSlot(12001), 9);
  // Enough further claims fill every ordinary slot, so 99999 gets VEKSTATE_SLOTS, and the session
  // slot still holds 12001.
  for (int id = 1; id < 40; ++id) VekState_ClaimSlot(100 + id);
  EXPECT_EQ(VekState_ClaimSlot(99999), VEKSTATE_SLOTS);
  EXPECT_EQ(block_->slots[9].machine_id, 12001);
}

class VekStateBlockIntegration : public StateFixture {};

TEST_F(VekStateBlockIntegration, SpoolersClaimSlotsAcrossProcesses) {
  // Each claim runs in its own process and writes to the named block this process maps as well.
  ASSERT_EQ(run({"statetest-peer", "claim", "5", "PLOTTER5"}), 0);
  ASSERT_EQ(run({"statetest-peer", "claim", "7", "PRINTER7"}), 0);
  ASSERT_EQ(run({"statetest-peer", "claim", "12001", "SESSION"}), 0);
  // The second claim of 5, as after a restart, reuses slot 0 instead of taking slot 2.
  ASSERT_EQ(run({"statetest-peer", "claim", "5", "PLOTTER5"}), 0);  // restarted
  EXPECT_EQ(block_->slots[0].machine_id, 5);
  EXPECT_EQ(block_->slots[1].machine_id, 7);
  EXPECT_EQ(block_->slots[9].machine_id, 12001);
  EXPECT_EQ(block_->slots[2].machine_id, 0);
  EXPECT_STREQ(block_->slots[1].device_name, "PRINTER7");

  std::string out;
  // A flag set in another process is seen here, and one cleared here is seen there.
  ASSERT_EQ(run({"statetest-peer", "stop-set", "7", "1"}, &out), 0);
  EXPECT_EQ(out, "1\n");
  EXPECT_EQ(VekState_StopGet(7), 1);
  ASSERT_EQ(run({"statetest-peer", "stop-get", "7"}, &out), 0);
  EXPECT_EQ(out, "1\n");
  EXPECT_EQ(VekState_StopSet(7, 0), 1);
  ASSERT_EQ(run({"statetest-peer", "stop-get", "7"}, &out), 0);
  EXPECT_EQ(out, "0\n");

  ASSERT_EQ(run({"statetest-peer", "exit-call", "5", "PLOTTER5"}), 0);
  EXPECT_EQ(block_->slots[0].machine_id, 5);
  EXPECT_EQ(block_->slots[0].window, 0u);
  EXPECT_EQ(block_->slots[0].state, 0);
  EXPECT_STREQ(block_->slots[0].sheet_name, "");

  block_->monitor_window = 0xBEEF;
  // The pids are read from the block, because they belong to the peer processes that wrote the
  // slots.
  ASSERT_EQ(run({"vekstate", "--once"}, &out), 0);
  const std::string pid7 = std::to_string(block_->slots[1].pid);
  EXPECT_EQ(out,
            "monitor\t0x0000BEEF\n"
            "0\t5\tPLOTTER5\tSHORT\t0x00000000\t0\t" + std::string(reinterpret_cast<const char*>(u8"待機中")) +
                "\t\t" + std::to_string(block_->slots[0].pid) + "\t0x00001234\t0\t0x00000000\t0\t0\n"
            "1\t7\tPRINTER7\tSHORT\t0x00010007\t2\t" + std::string(reinterpret_cast<const char*>(u8"印刷中")) +
                "\tSHEET\t" + pid7 + "\t0x00001234\t0\t0x00000000\t0\t0\n"
            "9\t12001\tSESSION\tSHORT\t0x00012EE1\t2\t" + std::string(reinterpret_cast<const char*>(u8"印刷中")) +
                "\tSHEET\t" + std::to_string(block_->slots[9].pid) + "\t0x00001234\t0\t0x00000000\t0\t0\n");
}

// Starts the programs together: each child waits at a gate (a pipe whose
// write end closes once all are forked), then becomes its program. Started
// one after another, the first is often done before the last begins, and
// two claims would seldom meet.
std::vector<pid_t> spawnAtOnce(const std::vector<std::vector<std::string>>& commands,
                               const std::vector<std::string>& out_files) {
  // Everything the children need is made before the first fork: between
  // fork and exec they only wait, redirect and exec.
  std::vector<std::string> paths;
  // The argv pointers point into the strings of commands, which outlive every exec.
  std::vector<std::vector<char*>> argvs;
  for (const auto& command : commands) {
    paths.push_back(Kernel_FindProgram(command[0].c_str()));
    EXPECT_FALSE(paths.back().empty()) << command[0];
    argvs.emplace_back();
    for (const auto& a : command) argvs.back().push_back(const_cast<char*>(a.c_str()));
    argvs.back().push_back(nullptr);
  }
  int gate[2];
  // O_CLOEXEC closes the gate in the programs each child execs.
  EXPECT_EQ(::pipe2(gate, O_CLOEXEC), 0);
  std::vector<pid_t> pids;
  for (size_t i = 0; i < commands.size(); ++i) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(gate[1]);
      char c;
      // read returns 0 at end of file, once the parent has closed the last write end; it is
      // repeated only when a signal interrupts it.
      while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
      }
      int out = ::open(out_files[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // Exit 126 means the output file could not be set up, and 127 that execve failed, so these
      // stand apart from the programs' own codes.
      if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(126);
      ::execve(paths[i].c_str(), argvs[i].data(), environ);
      ::_exit(127);
    }
    EXPECT_GT(pid, 0);
    pids.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);  // opens the gate
  // The children may still be running; the caller waits for each pid.
  return pids;
}

TEST_F(VekStateBlockIntegration, ConcurrentClaimsGetDistinctSlots) {
  std::vector<long> ids{12001, 12003};
  // Twenty ids, among them the session machine 12001 and 12003, all racing at once.
  for (long id = 1; ids.size() < 20; ++id) ids.push_back(id);
  std::vector<std::vector<std::string>> commands;
  std::vector<std::string> outs;
  for (size_t i = 0; i < ids.size(); ++i) {
    commands.push_back({"statetest-peer", "race", std::to_string(ids[i]), "1"});
    outs.push_back(dir_ + "/race" + std::to_string(i));
  }
  for (pid_t pid : spawnAtOnce(commands, outs)) EXPECT_EQ(waitExit(pid), 0);
  std::set<long> seen;
  for (int i = 0; i < VEKSTATE_SLOTS; ++i) {
    long id = block_->slots[i].machine_id;
    if (id == 0) continue;
    EXPECT_TRUE(seen.insert(id).second) << "machine " << id << " in two slots";
    // 12001 must sit in slot 9, and no other machine may sit there.
    EXPECT_EQ(i == 9, id == 12001) << "slot " << i << " machine " << id;
  }
  // Every claim landed, none lost to another's write.
  EXPECT_EQ(seen.size(), ids.size());
}

TEST_F(VekStateBlockIntegration, VekstateWithoutBlock) {
  // Unmaps and closes this process's block, so that vekstate is expected to find no block.
  VekState_Free();
  std::string out;
  EXPECT_EQ(run({"vekstate", "--once"}, &out), 1);
  EXPECT_EQ(out, "vekstate: no shared state block\n");
  // Maps the block again, so that block_ points at a mapping for the rest of the fixture.
  block_ = VekState_Alloc();
}

}  // namespace
