// Two threads meet through named objects; a side whose partner never comes
// returns when a further handle ends instead of hanging.
#include <gtest/gtest.h>

#include <thread>

#include "docprint/common/synchro_hands.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"

TEST(SynchroHands, BothSidesReturnOneWhenTheyMeet) {
  const std::string prefix = SynchroHands_ProcessPrefix() + "meet.";
  int waited = -1;
  std::thread waiter([&] { waited = SynchroHands_Wait(prefix.c_str(), nullptr, 0); });
  Sleep(100);  // the signaller may come first or last; here it comes last
  EXPECT_EQ(SynchroHands_Signal(prefix.c_str(), nullptr, 0), 1);
  waiter.join();
  EXPECT_EQ(waited, 1);
}

TEST(SynchroHands, AFurtherHandleEndsAWaitNobodyAnswers) {
  // The progress thread that should answer has ended: the signaller passes
  // its handle and returns 0 instead of waiting for ever.
  HANDLE ended = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::thread ender([&] {
    Sleep(150);
    SetEvent(ended);
  });
  const std::string prefix = SynchroHands_ProcessPrefix() + "alone.";
  EXPECT_EQ(SynchroHands_Signal(prefix.c_str(), &ended, 1), 0);
  ender.join();
  CloseHandle(ended);
}

TEST(SynchroHands, DifferentPrefixesDoNotMeet) {
  // A front end and a PDF maker meeting their own threads at once must not
  // take each other's partner.
  HANDLE give_up = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  int waited = -1;
  std::thread waiter([&] { waited = SynchroHands_Wait("1.", &give_up, 1); });
  std::thread ender([&] {
    Sleep(300);
    SetEvent(give_up);
  });
  EXPECT_EQ(SynchroHands_Signal("2.", &give_up, 1), 0);
  waiter.join();
  ender.join();
  EXPECT_EQ(waited, 0);
  CloseHandle(give_up);
}
