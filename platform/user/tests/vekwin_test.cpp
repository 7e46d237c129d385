// vekwin against another process's hidden or minimised dialog: listed with its owner,
// class, title and rectangle; its picture, written by its owner on request,
// is the one the owner takes of itself; a closed, hung or dying owner ends
// the request with words naming the window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/process.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/tests/user_test_env.h"
#include "platform/user/vekwin.h"

// environ is passed both to the forked dialog program and to every vekwin run.
extern char** environ;

namespace {

// Reads a u8 literal's bytes as a std::string, so UTF-8 titles can be passed to vekwin as
// arguments.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Splits text at newlines; a trailing newline adds no empty line, because getline stops at end of
// input.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Splits at tabs and keeps empty fields: "a\t\tb" gives "a", "", "b", and a line with no tab gives
// one field.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    size_t tab = line.find('\t', at);
    out.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return out;
    at = tab + 1;
  }
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& bytes) {
  // After the 8-byte PNG signature, a 4-byte length and the IHDR tag, the width sits at byte 16
  // and the height at byte 20, both big-endian. Input shorter than 24 bytes gives {0, 0}.
  if (bytes.size() < 24) return {0, 0};
  auto be = [&](size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  return {be(16), be(20)};
}

// Each test has its own dir_. The dialog owners it started are killed and reaped before the base
// teardown destroys kept windows.
class VekwinIntegration : public usertest::UserTest {
 protected:
  VekwinIntegration() : UserTest("vekwin") {}
  void TearDown() override {
    for (pid_t pid : owners_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    UserTest::TearDown();
  }
  // Starts the dialog program; its handle and pid from its report.
  void startOwner(const char* mode = nullptr) {
    // Every start in one test writes to the same report path. killOwner deletes that file so an
    // old ready line is not read again.
    report_ = dir_ + "/report.txt";
    ownPng_ = dir_ + "/own.png";
    std::string program = Kernel_ProgramFolder() + "/usertest-dialog";
    std::vector<std::string> args = {"usertest-dialog", report_, ownPng_};
    if (mode) args.push_back(mode);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // If execve fails, the child leaves with 127 through _exit, skipping the exit handlers copied
    // from the test process.
    pid_t pid = ::fork();
    if (pid == 0) {
      ::execve(program.c_str(), argv.data(), environ);
      ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    owners_.push_back(pid);
    // Polls up to 1000 times at 10 ms, about 10 s, for the ready line. Its whitespace-separated
    // fields are word, handle, pid, "x,y" and "wxh", as in "ready 00010002 4242 20,30 270x150".
    for (int i = 0; i < 1000 && hwnd_ == 0; ++i) {
      std::ifstream in(report_);
      std::string word, handle;
      int ownerPid = 0;
      if (in >> word >> handle >> ownerPid >> origin_ >> size_ && word == "ready") {
        // The handle is hex text. handleText_ keeps the 8-digit form that vekwin lists and
        // accepts.
        hwnd_ = static_cast<HWND>(std::stoul(handle, nullptr, 16));
        handleText_ = handle;
        ownerPid_ = ownerPid;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(hwnd_, 0u) << "usertest-dialog made no dialog";
  }
  progrun::Outcome vekwin(const std::vector<std::string>& args) {
    return progrun::Run("vekwin", args, dir_, environ);
  }
  // Only the newest owner is killed. hwnd_ is reset so the next startOwner waits for a fresh ready
  // line.
  void killOwner() {
    ::kill(owners_.back(), SIGKILL);
    ::waitpid(owners_.back(), nullptr, 0);
    owners_.pop_back();
    hwnd_ = 0;
    ::unlink(report_.c_str());
  }
  std::vector<pid_t> owners_;
  std::string report_, ownPng_, handleText_;
  HWND hwnd_ = 0;
  int ownerPid_ = 0;
  std::string origin_, size_;  // the dialog's rectangle as its owner sees it
};

// Runs once hidden and once minimised. The dialog's list row must have six tab-separated fields,
// and a snapshot taken by handle or by title fragment must equal, byte for byte, the PNG the owner
// wrote of itself.
TEST_F(VekwinIntegration, ListsTheDialogAndItsOwnerWritesThePictureItTakesOfItself) {
  struct Case {
    const char* mode;
    const char* shown;
  };
  for (const Case& c : {Case{nullptr, "hidden"}, Case{"--minimised", "minimised"}}) {
    SCOPED_TRACE(c.shown);
    ASSERT_NO_FATAL_FAILURE(startOwner(c.mode));
    auto listed = vekwin({"list"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    std::vector<std::string> row;
    for (const auto& line : lines(listed.out))
      if (line.rfind(handleText_ + "\t", 0) == 0) row = fields(line);
    ASSERT_EQ(row.size(), 6u) << listed.out;
    EXPECT_EQ(row[1], std::to_string(ownerPid_));
    EXPECT_EQ(row[2], "#32770");
    EXPECT_EQ(row[3], "vekテスト画面");  // CP932 off a terminal
    EXPECT_EQ(row[4], origin_ + " " + size_);
    EXPECT_EQ(row[5], c.shown);
    // size_ looks like "270x150": stoi stops at the x for the width, and the height is read after
    // it.
    const int width = std::stoi(size_), height = std::stoi(size_.substr(size_.find('x') + 1));

    // By handle and by a part of the title (full-width text included).
    const std::string own = progrun::ReadFile(ownPng_);
    ASSERT_FALSE(own.empty());
    for (const std::string& which : {handleText_, Utf8(u8"テスト画")}) {
      const std::string shot = dir_ + "/shot.png";
      ::unlink(shot.c_str());
      auto run = vekwin({"snapshot", which, shot});
      ASSERT_EQ(run.code, 0) << which << ": " << run.err;
      const std::string bytes = progrun::ReadFile(shot);
      EXPECT_EQ(bytes, own) << which;
      EXPECT_EQ(pngSize(bytes), std::make_pair(width, height));
    }
    killOwner();
  }
}

// Each refusal exits with code 1 and names the window: an ended owner, an owner that never reads
// its queue, an owner killed mid-wait, and a title no window holds.
TEST_F(VekwinIntegration, RefusesWithWordsNamingTheWindow) {
  ASSERT_NO_FATAL_FAILURE(startOwner());
  const std::string shot = dir_ + "/shot.png";

  // A handle whose process has ended.
  {
    // After the kill the handle is stale: snapshot and command both say there is no such window,
    // and list no longer shows it.
    killOwner();
    auto run = vekwin({"snapshot", handleText_, shot});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("no window " + handleText_), std::string::npos) << run.err;
    auto command = vekwin({"command", handleText_, "1"});
    EXPECT_EQ(command.code, 1);
    EXPECT_NE(command.err.find("no window " + handleText_), std::string::npos) << command.err;
    EXPECT_EQ(vekwin({"list"}).out.find(handleText_), std::string::npos);
  }
  // An owner that takes no messages: the time limit ends the wait.
  ASSERT_NO_FATAL_FAILURE(startOwner("--stall"));
  // The stalled owner sleeps 60 s without reading messages, so only vekwin's 1 s limit can end
  // this wait; finishing under 5 s shows the limit did.
  auto started = std::chrono::steady_clock::now();
  auto hung = vekwin({"snapshot", handleText_, shot, "--timeout", "1"});
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(hung.code, 1);
  EXPECT_NE(hung.err.find("window " + handleText_ + " (process " + std::to_string(ownerPid_) + ") did not answer within 1 s"),
            std::string::npos)
      << hung.err;
  EXPECT_LT(took, std::chrono::seconds(5));

  // The owner dies while vekwin waits: it says so at once.
  std::thread killer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(owners_.back(), SIGKILL);
  });
  // The killer fires 300 ms into a 20 s wait. Finishing within 10 s shows vekwin noticed the death
  // instead of waiting out its limit.
  started = std::chrono::steady_clock::now();
  auto died = vekwin({"snapshot", handleText_, shot, "--timeout", "20"});
  took = std::chrono::steady_clock::now() - started;
  killer.join();
  EXPECT_EQ(died.code, 1);
  EXPECT_NE(died.err.find("window " + handleText_), std::string::npos) << died.err;
  EXPECT_LT(took, std::chrono::seconds(10));
  // No picture and no temporary file are left.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find("shot.png"), std::string::npos) << entry.path();

  // No window by that title.
  auto none = vekwin({"snapshot", Utf8(u8"ありません"), shot});
  // A title fragment that matches no window gives code 1, and the message quotes the fragment.
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("no top-level window's title holds 'ありません'"), std::string::npos) << none.err;
}

// Help exits 0 with usage on stdout. Each wrong argument list exits 2, and its message names the
// missing part or quotes the offending word. Command ids of 0 or 65536 and a --timeout of 0 are
// refused.
TEST_F(VekwinIntegration, AnswersHelpAndNamesWrongArguments) {
  auto help = vekwin({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: vekwin list"), std::string::npos);
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  for (const Case& c : {Case{{}, "a command is missing"}, Case{{"lst"}, "'lst'"}, Case{{"list", "x"}, "'x'"},
                        Case{{"snapshot"}, "the window is missing"},
                        Case{{"snapshot", "00010002"}, "the PNG file is missing"},
                        Case{{"snapshot", "00010002", "a.png", "b.png"}, "'b.png'"},
                        Case{{"snapshot", "00010002", "a.png", "--timeout", "0"}, "'0'"},
                        Case{{"snapshot", "00010002", "a.png", "--timeout"}, "--timeout needs"},
                        Case{{"snapshot", "00010002", "a.png", "--wait"}, "'--wait'"},
                        Case{{"command"}, "the window is missing"},
                        Case{{"command", "00010002"}, "the command id is missing"},
                        Case{{"command", "00010002", "0"}, "'0'"},
                        Case{{"command", "00010002", "65536"}, "'65536'"},
                        Case{{"command", "00010002", "1x"}, "'1x'"},
                        Case{{"command", "00010002", "1", "2"}, "'2'"}}) {
    auto run = vekwin(c.args);
    EXPECT_EQ(run.code, 2) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
}

// A handle is exactly eight hex digits, or 0x followed by hex digits (five accepted, nine
// refused). Shorter text, longer text, non-hex text and a bare 0x are not handles.
TEST(VekwinHandles, AreEightDigitsOrPrefixed) {
  EXPECT_EQ(VekWin_ParseHandle("00010002"), std::optional<HWND>(0x10002u));
  EXPECT_EQ(VekWin_ParseHandle("0x1000A"), std::optional<HWND>(0x1000Au));
  for (const char* title : {"1234", "0x", "0x123456789", "0001000G", "VEK", "000100020"})
    EXPECT_EQ(VekWin_ParseHandle(title), std::nullopt) << title;
}

}  // namespace
