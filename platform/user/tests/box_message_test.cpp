// Message boxes answered headless: responder, VEK_MSGBOX, default button;
// the line on standard error and the line in the debug trace.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <thread>

#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/pipes.h"
#include "platform/kernel/trace_pipe.h"
#include "platform/user/msgbox.h"
#include "platform/user/tests/user_test_env.h"

namespace {

int gAnswer = 0;
std::string gSeenText;
int responder(HWND, const char* text, const char*, UINT) {
  gSeenText = text;
  return gAnswer;
}

class BoxMessageTest : public usertest::UserTest {
 protected:
  BoxMessageTest() : UserTest("boxtest") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UserTest::SetUp());
    ::unsetenv("VEK_MSGBOX");
  }
  void TearDown() override {
    Ui_SetMsgBoxResponder(nullptr);
    ::unsetenv("VEK_MSGBOX");
    UserTest::TearDown();
  }
};

TEST_F(BoxMessageTest, AnswersFromResponderEnvironmentAndDefault) {
  struct Case {
    UINT type;
    int hook;         // responder's answer, 0: default
    const char* env;  // VEK_MSGBOX, null: unset
    int expected;
  };
  const Case cases[] = {
      {MB_OKCANCEL, IDCANCEL, nullptr, IDCANCEL},
      {MB_OKCANCEL, IDOK, "cancel", IDOK},         // the responder comes first
      {MB_OKCANCEL, 0, "cancel", IDCANCEL},
      {MB_OKCANCEL, 0, "CANCEL", IDCANCEL},
      {MB_OKCANCEL, 0, nullptr, IDOK},             // default button 1
      {MB_OKCANCEL | MB_DEFBUTTON2, 0, nullptr, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON3, 0, nullptr, IDOK},  // no third button
      {MB_YESNO, 0, "ok", IDYES},                  // counterparts
      {MB_YESNO, 0, "cancel", IDNO},
      {MB_OKCANCEL, IDNO, nullptr, IDCANCEL},
      {MB_YESNOCANCEL, 0, "cancel", IDCANCEL},
      {MB_OK, 0, "no", IDOK},                      // no counterpart: default
      {MB_RETRYCANCEL | MB_DEFBUTTON2, 0, "yes", IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, 0, "default", IDNO},
      {MB_YESNO, 0, "perhaps", IDYES},             // unknown: warned, default
      {MB_ABORTRETRYIGNORE, IDRETRY, nullptr, IDRETRY},
  };
  Ui_SetMsgBoxResponder(responder);
  for (const Case& c : cases) {
    gAnswer = c.hook;
    if (c.env)
      ::setenv("VEK_MSGBOX", c.env, 1);
    else
      ::unsetenv("VEK_MSGBOX");
    testing::internal::CaptureStderr();
    const int answer = MessageBoxA(0, "本文", "確認", c.type);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.expected) << "type " << c.type << " hook " << c.hook << " env " << (c.env ? c.env : "-");
  }
  EXPECT_EQ(gSeenText, "本文");
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(0, "x", "y", 0xE), 0);  // no such buttons
  EXPECT_NE(testing::internal::GetCapturedStderr().find("answer=NONE"), std::string::npos);
}

TEST_F(BoxMessageTest, UnknownValueWarnsOnce) {
  ::setenv("VEK_MSGBOX", "maybe-not", 1);
  testing::internal::CaptureStderr();
  MessageBoxA(0, "a", "b", MB_OK);
  MessageBoxA(0, "a", "b", MB_OK);
  const std::string err = testing::internal::GetCapturedStderr();
  // At most one warning in the process (an earlier test may have had it).
  size_t count = 0;
  for (size_t at = err.find("maybe-not"); at != std::string::npos; at = err.find("maybe-not", at + 1)) ++count;
  EXPECT_LE(count, 1u);
}

// One trace monitor serving a single connection in a thread.
class TraceServer {
 public:
  TraceServer() {
    std::string name("\\\\.");
    name.append(kKernelTracePipeName);
    pipe_ = CreateNamedPipe(name.c_str(), PIPE_ACCESS_DUPLEX, 0, 1, 4096, 4096, 0, nullptr);
    if (pipe_ == INVALID_HANDLE_VALUE) return;
    thread_ = std::thread([this] {
      if (!ConnectNamedPipe(pipe_, nullptr)) return;
      // The trace keeps its connection open: the text ends at its zero.
      char c = 0;
      DWORD n = 0;
      while (ReadFile(pipe_, &c, 1, &n, nullptr) && n == 1) {
        got_.push_back(c);
        if (c == '\0') break;
      }
    });
  }
  bool ok() const { return pipe_ != INVALID_HANDLE_VALUE; }
  std::string finish() {
    if (thread_.joinable()) thread_.join();
    if (ok()) CloseHandle(pipe_);
    pipe_ = INVALID_HANDLE_VALUE;
    return got_;
  }
  ~TraceServer() { finish(); }

 private:
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::thread thread_;
  std::string got_;
};

TEST_F(BoxMessageTest, EveryBoxLeavesAUtf8LineAndATraceLine) {
  ::setenv("VEK_MSGBOX", "cancel", 1);
  TraceServer server;
  ASSERT_TRUE(server.ok());
  testing::internal::CaptureStderr();
  const int answer = MessageBoxA(0, "用紙がありません\n続けますか", "確認", MB_OKCANCEL | MB_ICONWARNING);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string trace = server.finish();
  EXPECT_EQ(answer, IDCANCEL);

  // Standard error holds UTF-8 (this source is compiled to CP932, so the
  // expected bytes are spelled out).
  const std::string captionUtf8 = "\xE7\xA2\xBA\xE8\xAA\x8D";  // 確認
  const std::string paperUtf8 = "\xE7\x94\xA8\xE7\xB4\x99";    // 用紙
  EXPECT_NE(err.find(captionUtf8), std::string::npos) << err;
  EXPECT_NE(err.find(paperUtf8), std::string::npos);
  EXPECT_NE(err.find("buttons=OKCANCEL"), std::string::npos);
  EXPECT_NE(err.find("flags=ICONWARNING"), std::string::npos);
  EXPECT_NE(err.find("answer=CANCEL"), std::string::npos);
  EXPECT_NE(err.find("\\n"), std::string::npos);  // one line: the line end is escaped
  EXPECT_EQ(err.find('\n'), err.size() - 1);

  // The trace gets the same line in CP932 with its zero.
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), '\0');
  EXPECT_NE(trace.find("確認"), std::string::npos);
  EXPECT_NE(trace.find("用紙がありません"), std::string::npos);
  EXPECT_NE(trace.find("answer=CANCEL"), std::string::npos);
}

TEST_F(BoxMessageTest, LongTextsKeepTheAnswerInTheTrace) {
  std::string text;
  while (text.size() < 1500) text += "ア";
  TraceServer server;
  ASSERT_TRUE(server.ok());
  testing::internal::CaptureStderr();
  MessageBoxA(0, text.c_str(), "長文", MB_OK);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string trace = server.finish();
  ASSERT_FALSE(trace.empty());
  EXPECT_LE(trace.size(), 512u);
  EXPECT_NE(trace.find("answer=OK"), std::string::npos);
  EXPECT_GT(err.size(), 1500u);  // standard error keeps the whole text
}

TEST_F(BoxMessageTest, BeepsAndBoxesFromManyThreads) {
  Ui_EventLogClear();
  std::vector<std::thread> threads;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([] {
      for (int j = 0; j < 10; ++j) {
        MessageBeep(MB_ICONQUESTION);
        MessageBoxA(0, "t", "c", MB_OK);
      }
    });
  for (auto& t : threads) t.join();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Ui_EventLogLines().size(), 40u);
  EXPECT_EQ(Ui_EventLogLines()[0], "beep question (0x20)");
  size_t lines = 0;
  for (char c : err) lines += c == '\n';
  EXPECT_EQ(lines, 40u);
}

}  // namespace
