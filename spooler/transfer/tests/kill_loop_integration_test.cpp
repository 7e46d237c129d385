// A job acknowledged to its sender is never lost, whenever the spooler is
// killed: jobs are thrown at `spoolnode --finish-every 3`, which is killed
// with SIGKILL at random moments and started again; after an orderly stop
// its saved list holds every acknowledged job that was not finished, once
// and in order, with the files that were sent.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/config.h"
#include "spooler/transfer/tests/program_runner.h"
#include "spooler/transfer/throw_remote.h"
#include "spooler/transfer/throw_remote_internal.h"
#include "spooler/machine/machine.h"
#include "toolframe/printsheet/sheet_job.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Quiet(const char*) { return 0; }

struct Sent {
  std::string name;                 // the first sheet's name
  std::vector<std::string> files;   // native paths of the sheets' drawings
};

class KillLoopIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-killloop-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("VEK_ROOT", (dir_ + "/root").c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    ASSERT_EQ(jobtest::Run("vekroot", {"init", dir_ + "/root"}, {}, dir_ + "/init.txt"), 0);
    std::filesystem::create_directories(dir_ + "/root/src");
    Kernel_ConfigReload();
    VekTool_SetMsgRunner(Quiet);
    VekThrow_SetErrorBox([](HWND, const char*) {});
    VekThrow_SetStarter([](long) { return 0; });  // a dead node fails at once
  }
  void TearDown() override {
    if (node_ > 0) {
      kill(node_, SIGKILL);
      waitpid(node_, nullptr, 0);
    }
    VekTool_SetMsgRunner(nullptr);
    VekThrow_SetErrorBox(nullptr);
    VekThrow_SetStarter(nullptr);
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    Kernel_ConfigReload();
    std::filesystem::remove_all(dir_);
  }
  pid_t Start(const std::vector<std::string>& args, const std::string& out) {
    return jobtest::Start("spoolnode", args, {}, out, "/dev/null");
  }
  size_t Count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  }
  bool WaitRestored(size_t starts) {
    for (int i = 0; i < 1000; ++i) {
      if (Count(ReadFile(dir_ + "/node.txt"), "restored ") >= starts) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // One job of 1-3 sheets with drawings up to 300 KB under unique names.
  Sent MakeJob(int number, std::mt19937& random, VekSheetJob* job) {
    Sent sent;
    int sheets = 1 + random() % 3;
    for (int s = 1; s <= sheets; ++s) {
      std::string name = "J" + std::to_string(number) + "-" + std::to_string(s);
      std::string bytes(2048 + random() % (300 * 1024 - 2048), '\0');
      for (size_t i = 2048; i < bytes.size(); i += 97) bytes[i] = static_cast<char>(random());
      std::string native = dir_ + "/root/src/" + name + ".001";
      std::ofstream(native, std::ios::binary) << bytes;
      VekSheetRecord* r = job->AddSheet();
      VekSheet_SetDrawingPath(r, ("C:\\src\\" + name + ".001").c_str());
      VekSheet_SetSheetName(r, name.c_str());
      r->print.output_code = kVekSheetDrawing;
      r->print.machine_id = 101;
      sent.files.push_back(native);
      if (s == 1) sent.name = name;
    }
    return sent;
  }
  std::string dir_;
  pid_t node_ = -1;
};

TEST_F(KillLoopIntegration, AcknowledgedJobsSurviveEveryKill) {
  int rounds = 200;
  if (const char* more = std::getenv("VEK_KILL_ROUNDS")) rounds = std::max(1, std::atoi(more));
  const std::string log = dir_ + "/node.txt";
  node_ = Start({"101", "--finish-every", "3"}, log);
  ASSERT_TRUE(WaitRestored(1));

  std::mutex lock;
  std::vector<Sent> acked;
  std::map<std::string, Sent> tried;  // by name: every job the sender began
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    std::mt19937 random(141);
    for (int number = 1; !stop; ++number) {
      VekSheetJob job;
      Sent sent = MakeJob(number, random, &job);
      {
        std::lock_guard<std::mutex> hold(lock);
        tried[sent.name] = sent;
      }
      char prefix[MAX_PATH];
      if (ThrowRemote(0, prefix, job.First(), nullptr) == 1) {
        std::lock_guard<std::mutex> hold(lock);
        acked.push_back(sent);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  });
  std::mt19937 random(3);
  for (int round = 1; round <= rounds; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
    kill(node_, SIGKILL);
    waitpid(node_, nullptr, 0);
    node_ = Start({"101", "--finish-every", "3"}, log);
    ASSERT_TRUE(WaitRestored(static_cast<size_t>(round) + 1)) << "round " << round;
  }
  stop = true;
  sender.join();
  kill(node_, SIGTERM);
  int status = 0;
  waitpid(node_, &status, 0);
  node_ = -1;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const std::string dump_out = dir_ + "/dump.txt";
  pid_t dump = Start({"101", "--dump"}, dump_out);
  waitpid(dump, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // What the node said it finished (or was finishing when killed).
  std::set<std::string> finishing, finished;
  {
    std::istringstream lines(ReadFile(log));
    std::string word, number, name;
    while (lines >> word) {
      if (word == "finishing" || word == "finished") {
        lines >> number >> name;
        finishing.insert(name);
        if (word == "finished") finished.insert(name);
      }
    }
  }
  // The saved list: jobs with their sheets' names and drawings.
  std::vector<std::pair<std::string, std::vector<std::string>>> listed;
  std::set<std::string> kept;  // the spool folder's names the saved list accounts for
  {
    std::istringstream lines(ReadFile(dump_out));
    std::string line;
    bool first_sheet = false;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string word, name, path;
      words >> word;
      if (word == "job") {
        std::string position, number;
        words >> position >> number;
        kept.insert(number + ".CTL");
        listed.emplace_back();
        first_sheet = true;
      } else if (word == "file") {
        words >> path;
        kept.insert(path.substr(path.rfind('\\') + 1));
      } else if (word == "sheet" && !listed.empty()) {
        words >> name >> path;
        if (first_sheet) listed.back().first = name;
        first_sheet = false;
        std::replace(path.begin(), path.end(), '\\', '/');
        listed.back().second.push_back(dir_ + "/root" + path.substr(2));
      }
    }
  }
  std::map<std::string, int> times;
  for (auto& [name, files] : listed) ++times[name];
  std::lock_guard<std::mutex> hold(lock);
  ASSERT_GT(acked.size(), 0u);
  size_t position = 0;
  for (const Sent& sent : acked) {
    if (times[sent.name] == 0) {
      EXPECT_TRUE(finishing.count(sent.name)) << sent.name << " was acknowledged and is lost";
      continue;
    }
    EXPECT_EQ(times[sent.name], 1) << sent.name;
    auto it = std::find_if(listed.begin(), listed.end(), [&](auto& job) { return job.first == sent.name; });
    size_t at = static_cast<size_t>(it - listed.begin());
    EXPECT_GE(at, position) << sent.name << " out of acknowledgement order";
    position = at;
    ASSERT_EQ(it->second.size(), sent.files.size()) << sent.name;
    for (size_t s = 0; s < sent.files.size(); ++s)
      EXPECT_TRUE(ReadFile(it->second[s]) == ReadFile(sent.files[s])) << sent.name << " sheet " << s + 1;
  }
  // Whatever is listed was sent whole (acknowledged, or made durable just
  // before a kill took its last reply) and was not finished.
  for (auto& [name, files] : listed) {
    EXPECT_FALSE(finished.count(name)) << name << " was finished and came back";
    auto sent = tried.find(name);
    ASSERT_NE(sent, tried.end()) << name << " was never sent";
    ASSERT_EQ(files.size(), sent->second.files.size()) << name << " is listed with part of its sheets";
    for (size_t s = 0; s < files.size(); ++s)
      EXPECT_TRUE(ReadFile(files[s]) == ReadFile(sent->second.files[s])) << name << " sheet " << s + 1;
  }
  // Nothing else stays in the spool folder: no temporary save file, no
  // file of a job cut short by a kill, no file of a finished job.
  for (auto& entry : std::filesystem::directory_iterator(dir_ + "/root/spool/101")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(kept.count(name)) << "left in the spool folder outside the list: " << name;
  }
  std::printf("%d kills, %zu jobs acknowledged, %zu listed\n", rounds, acked.size(), listed.size());
}

}  // namespace
