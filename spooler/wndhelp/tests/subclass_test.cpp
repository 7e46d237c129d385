// One-slot hooks and named subclass chains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/tests/user_test_env.h"
#include "spooler/wndhelp/subclass.h"

namespace {

// Window class that SetUp registers with BaseProc; each test's window is of this class, so
// BaseProc always sits at the bottom of the chain.
constexpr const char* kClass = "VekSubclassTest";
// With no hook answering, probe 1 gives 1001 and probe 7 gives 1007, which lets the tests tell the
// base's answer from a hook's.
constexpr UINT kProbe = WM_APP + 40;  // the base answers 1000 + wParam

// Each procedure that sees kProbe appends its name here, so the vector lists the chain in the
// order the message walked it.
std::vector<std::string> g_calls;

// Messages other than kProbe go to DefWindowProcA, so creating and managing the window works as
// usual.
LRESULT BaseProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kProbe) {
    g_calls.push_back("base");
    return 1000 + static_cast<LRESULT>(wp);
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Records itself and returns 0 for every message, so it never answers in place of the window.
LRESULT HookOne(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == kProbe) g_calls.push_back("hook1");
  return 0;
}

// Answers probe 7 itself.
LRESULT HookTwo(HWND, UINT msg, WPARAM wp, LPARAM) {
  if (msg != kProbe) return 0;
  g_calls.push_back("hook2");
  return wp == 7 ? 77 : 0;
}

// Each name gives its own instance and so its own procedure address, which the tests compare with
// the installed GWLP_WNDPROC.
template <const char* Name>
LRESULT Named(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kProbe) g_calls.push_back(Name);
  return VekWnd_CallPrevious(Name, hwnd, msg, wp, lp);
}
// Namespace-scope arrays, so their addresses can be template arguments; the same pointers are the
// names pushed and popped.
constexpr char kOne[] = "one";
constexpr char kTwo[] = "two";
constexpr char kThree[] = "three";

// A plain subclass that knows nothing of named chains.
WNDPROC g_plainPrevious = nullptr;
// Installed with SetWindowLongPtrA, outside the helper, and forwards to whatever it replaced,
// saved in g_plainPrevious.
LRESULT Plain(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kProbe) g_calls.push_back("plain");
  return CallWindowProcA(g_plainPrevious, hwnd, msg, wp, lp);
}

// Reads the procedure now installed, to check which layer is on top.
WNDPROC ProcOf(HWND w) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC)); }

class Subclass : public usertest::UserTest {
 protected:
  Subclass() : UserTest("subclass") {}
  void SetUp() override {
    UserTest::SetUp();
    usertest::RegisterTestClass(kClass, BaseProc);
    window_ = makeTop(kClass, "subclass", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    g_calls.clear();
  }
  // The answer to a probe and the procedures it passed, in order.
  std::pair<LRESULT, std::vector<std::string>> probe(WPARAM wp = 1) {
    g_calls.clear();
    // SendMessageA runs the whole chain before returning, so g_calls is complete when it is
    // copied.
    LRESULT r = SendMessageA(window_, kProbe, wp, 0);
    return {r, g_calls};
  }
  HWND window_ = 0;
};

using Calls = std::vector<std::string>;

// SetSubclass keeps one hook slot per window: installing a second hook swaps the hook, and null
// removes both the dispatcher and its kVekWndSubclassProp property.
TEST_F(Subclass, SecondHookReplacesTheFirstUnderOneDispatcher) {
  ASSERT_EQ(VekWnd_SetSubclass(window_, HookOne), 0);
  WNDPROC dispatcher = ProcOf(window_);
  EXPECT_NE(dispatcher, BaseProc);
  // A hook answering 0 leaves the window's answers as they were.
  EXPECT_EQ(probe(), std::make_pair(LRESULT{1001}, Calls{"hook1", "base"}));

  ASSERT_EQ(VekWnd_SetSubclass(window_, HookTwo), 0);
  // The same dispatcher stays installed: the hook changes inside the slot, with no second
  // subclassing.
  EXPECT_EQ(ProcOf(window_), dispatcher);
  EXPECT_EQ(probe(), std::make_pair(LRESULT{1001}, Calls{"hook2", "base"}));
  EXPECT_EQ(probe(7), std::make_pair(LRESULT{77}, Calls{"hook2"}));

  ASSERT_EQ(VekWnd_SetSubclass(window_, nullptr), 0);
  EXPECT_EQ(ProcOf(window_), BaseProc);
  EXPECT_EQ(GetPropA(window_, kVekWndSubclassProp), 0u);
  EXPECT_EQ(probe(7), std::make_pair(LRESULT{1007}, Calls{"base"}));
}

TEST_F(Subclass, HookOnAWindowWithoutProcedureIsRefused) {
  // A handle whose procedure cannot be read refuses a hook with -9533, yet removing from it
  // answers 0, as there is nothing to remove.
  EXPECT_EQ(VekWnd_SetSubclass(HWND{0x7FFFFF0}, HookOne), -9533);
  EXPECT_EQ(VekWnd_SetSubclass(HWND{0x7FFFFF0}, nullptr), 0);
}

TEST_F(Subclass, RemovingAHookUnderAForeignSubclassKeepsThatOneWorking) {
  ASSERT_EQ(VekWnd_SetSubclass(window_, HookOne), 0);
  g_plainPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Plain)));
  ASSERT_EQ(VekWnd_SetSubclass(window_, nullptr), 0);
  EXPECT_EQ(ProcOf(window_), Plain);
  EXPECT_EQ(probe(), std::make_pair(LRESULT{1001}, Calls{"plain", "base"}));
  ASSERT_EQ(VekWnd_SetSubclass(window_, HookTwo), 0);
  EXPECT_EQ(probe(7), std::make_pair(LRESULT{77}, Calls{"plain", "hook2"}));
  // The block goes with the window (the sanitizer build sees a leak).
}

TEST_F(Subclass, NamedSubclassPoppedFromTheMiddleOfTheChain) {
  ASSERT_EQ(VekWnd_PushSubclass(window_, Named<kOne>, kOne), 0);
  ASSERT_EQ(VekWnd_PushSubclass(window_, Named<kTwo>, kTwo), 0);
  ASSERT_EQ(VekWnd_PushSubclass(window_, Named<kThree>, kThree), 0);
  EXPECT_EQ(probe(), std::make_pair(LRESULT{1001}, Calls{"three", "two", "one", "base"}));

  EXPECT_EQ(VekWnd_PopSubclass(window_, kTwo), 0);
  // Each push keeps a window property under its name; the pop removes it.
  EXPECT_EQ(GetPropA(window_, kTwo), 0u);
  EXPECT_EQ(ProcOf(window_), Named<kThree>);
  EXPECT_EQ(probe(), std::make_pair(LRESULT{1001}, Calls{"three", "one", "base"}));

  EXPECT_EQ(VekWnd_PopSubclass(window_, kThree), 0);  // the top
  EXPECT_EQ(ProcOf(window_), Named<kOne>);
  EXPECT_EQ(probe(), std::make_pair(LRESULT{1001}, Calls{"one", "base"}));
  EXPECT_EQ(VekWnd_PopSubclass(window_, kOne), 0);  // the last
  EXPECT_EQ(ProcOf(window_), BaseProc);
  EXPECT_EQ(VekWnd_PopSubclass(window_, kOne), 0);  // none of the name
}

TEST_F(Subclass, ANamedChainUnderAOneSlotHookStillUnlinks) {
  ASSERT_EQ(VekWnd_PushSubclass(window_, Named<kOne>, kOne), 0);
  ASSERT_EQ(VekWnd_SetSubclass(window_, HookOne), 0);
  EXPECT_EQ(VekWnd_PopSubclass(window_, kOne), -1);  // the dispatcher holds it as its previous
  EXPECT_EQ(probe(), std::make_pair(LRESULT{1001}, Calls{"hook1", "one", "base"}));
  // With the dispatcher on top, removal puts Named<kOne> back on top, after which the pop
  // succeeds.
  EXPECT_EQ(VekWnd_SetSubclass(window_, nullptr), 0);
  EXPECT_EQ(VekWnd_PopSubclass(window_, kOne), 0);
  EXPECT_EQ(ProcOf(window_), BaseProc);
}

TEST_F(Subclass, APlainSubclassAboveKeepsTheNamedOneInPlace) {
  ASSERT_EQ(VekWnd_PushSubclass(window_, Named<kOne>, kOne), 0);
  g_plainPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Plain)));
  EXPECT_EQ(VekWnd_PopSubclass(window_, kOne), -1);
  EXPECT_EQ(probe(), std::make_pair(LRESULT{1001}, Calls{"plain", "one", "base"}));
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_plainPrevious));
  EXPECT_EQ(VekWnd_PopSubclass(window_, kOne), 0);
}

TEST_F(Subclass, PushRefusalsChangeNothing) {
  ASSERT_EQ(VekWnd_PushSubclass(window_, Named<kOne>, kOne), 0);
  // A duplicate name gives -9535; a null or empty name or a null procedure gives -9534; a handle
  // without a window gives -9536.
  EXPECT_EQ(VekWnd_PushSubclass(window_, Named<kTwo>, kOne), -9535);
  EXPECT_EQ(VekWnd_PushSubclass(window_, Named<kTwo>, nullptr), -9534);
  EXPECT_EQ(VekWnd_PushSubclass(window_, Named<kTwo>, ""), -9534);
  EXPECT_EQ(VekWnd_PushSubclass(window_, nullptr, kTwo), -9534);
  EXPECT_EQ(VekWnd_PushSubclass(HWND{0x7FFFFF0}, Named<kTwo>, kTwo), -9536);
  EXPECT_EQ(ProcOf(window_), Named<kOne>);
  EXPECT_EQ(probe(), std::make_pair(LRESULT{1001}, Calls{"one", "base"}));

  // With a null or unknown name there is no previous procedure, so the answer is 0 and the base
  // (which would answer 1001) is never reached.
  EXPECT_EQ(VekWnd_CallPrevious(nullptr, window_, kProbe, 1, 0), 0);
  EXPECT_EQ(VekWnd_CallPrevious("nobody", window_, kProbe, 1, 0), 0);
  EXPECT_EQ(VekWnd_PopSubclass(window_, kOne), 0);
}

}  // namespace
