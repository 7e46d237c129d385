// Two computers on one machine: roots and run directories A and B (net ids
// 1 and 2), each with its relay. A's spoolnode forwards what it receives to
// machine 102 on B; B's spoolnode keeps it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/tests/wait_until.h"
#include "spooler/transfer/tests/program_runner.h"

namespace {

std::string ReadSpoolerFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool EndsWith(const std::string& name, const std::string& ext) {
  return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

// The bytes with every zero-ended text that holds one of the names cleared
// (an image reference, whatever its folder), and how many were.
std::string WithoutTexts(std::string bytes, const std::vector<std::string>& names, int* cleared) {
  for (const std::string& name : names) {
    for (size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1)) {
      size_t begin = at, end = at;
      while (begin > 0 && bytes[begin - 1] != 0) --begin;
      while (end < bytes.size() && bytes[end] != 0) ++end;
      std::fill(bytes.begin() + static_cast<long>(begin), bytes.begin() + static_cast<long>(end), '\0');
      ++*cleared;
    }
  }
  return bytes;
}

struct Computer {
  std::string name, root, run;
  int net_id, port;
};

class TwoSpoolersIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-two-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    int base = 21000 + static_cast<int>(getpid() % 20000);
    a_ = {"PCA", dir_ + "/a/root", dir_ + "/a/run", 1, base};
    b_ = {"PCB", dir_ + "/b/root", dir_ + "/b/run", 2, base + 1};
    for (Computer* c : {&a_, &b_}) {
      std::filesystem::create_directories(c->run);
      ASSERT_EQ(Run(*c, "vekroot", {"init", c->root}), 0) << out_;
      const Computer& other = c == &a_ ? b_ : a_;
      // The root's own network sections give way to these.
      std::string conf = ReadSpoolerFile(c->root + "/vek.conf");
      for (const char* section : {"[network]", "[computers]"}) {
        size_t at = conf.find(section);
        if (at != std::string::npos) conf.replace(at, std::string(section).size(), "[unused]");
      }
      std::ofstream(c->root + "/vek.conf") << conf;
      std::ofstream(c->root + "/vek.conf", std::ios::app)
          << "[network]\nnetid = " << c->net_id << "\n[computers]\n1 = PCA, 2, net\n2 = PCB, 2, net\n"
          << "[netpipe]\nSELF = " << c->name << "\nLISTEN = 127.0.0.1:" << c->port << "\nALLOW = 127.0.0.1\n"
          << "[netpipe_hosts]\n" << other.name << " = 127.0.0.1:" << other.port << "\n";
    }
    relay_a_ = Start(a_, "vekpiped", {});
    relay_b_ = Start(b_, "vekpiped", {});
    node_b_ = Start(b_, "spoolnode", {"102"}, "/node.txt");
    node_a_ = Start(a_, "spoolnode", {"101", "--forward", "102", "--to", "PCB"}, "/node.txt");
    ASSERT_TRUE(WaitFor(b_.root + "/node.txt", "restored"));
    ASSERT_TRUE(WaitFor(a_.root + "/node.txt", "restored"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the relays listen
  }
  void TearDown() override {
    for (pid_t pid : {node_a_, node_b_, relay_a_, relay_b_}) {
      if (pid <= 0) continue;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::filesystem::remove_all(dir_);
  }
  static std::vector<std::string> Env(const Computer& c) {
    return {"VEK_ROOT=" + c.root, "VEK_RUNDIR=" + c.run};
  }
  int Run(const Computer& c, const std::string& program, const std::vector<std::string>& args) {
    int code = jobtest::Run(program, args, Env(c), dir_ + "/out.txt");
    out_ = ReadSpoolerFile(dir_ + "/out.txt");
    return code;
  }
  pid_t Start(const Computer& c, const std::string& program, std::vector<std::string> args,
              const std::string& out = "/relay.txt") {
    return jobtest::Start(program, args, Env(c), c.root + out, c.root + out + ".err");
  }
  static bool WaitFor(const std::string& file, const std::string& text, int ms = 15000) {
    return testwait::Until([&] { return ReadSpoolerFile(file).find(text) != std::string::npos; }, ms, 20);
  }
  std::vector<std::string> Spool(const Computer& c, const std::string& mid) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(c.root + "/spool/" + mid))
      names.push_back(e.path().filename().string());
    return names;
  }
  std::string dir_, out_;
  Computer a_, b_;
  pid_t relay_a_ = -1, relay_b_ = -1, node_a_ = -1, node_b_ = -1;
};

TEST_F(TwoSpoolersIntegration, AJobGoesOnToTheOtherComputer) {
  const std::string d = dir_ + "/d";
  ASSERT_EQ(Run(a_, "vekdb", {"sample", d}), 0) << out_;
  // Companions of the first drawing, among them 0, 4096 and 4097 bytes.
  std::ofstream(d + "/IMAGES.PPT", std::ios::binary) << std::string(4096, 'T');
  std::ofstream(d + "/IMAGES.PPP", std::ios::binary) << std::string(4097, 'P');
  std::ofstream(d + "/IMAGES.EXI", std::ios::binary) << "";
  ASSERT_EQ(Run(a_, "vekthrow", {"101", d + "/IMAGES.DRW", d + "/KINDS.DRW"}), 0) << out_;
  ASSERT_TRUE(WaitFor(a_.root + "/node.txt", "forwarded")) << ReadSpoolerFile(a_.root + "/node.txt");
  ASSERT_TRUE(WaitFor(b_.root + "/node.txt", "queued 1 IMAGES.DRW")) << ReadSpoolerFile(b_.root + "/node.txt");

  ASSERT_EQ(Run(a_, "veklist", {"--host", "PCB", "--timeout", "5", "102"}), 0) << out_;
  EXPECT_NE(out_.find("list 102 net 2 state 1 count 1\nIMAGES.DRW "), std::string::npos) << out_;

  // B holds the files as A's sources were, but for image references.
  std::vector<std::string> b_files = Spool(b_, "102");
  // The drawings: the one with a background image is the sheet whose base
  // has a ".B0", the other pastes one image; their references name B's
  // images where the source named A's.
  std::string images_base, kinds_base;
  for (const std::string& name : b_files)
    if (EndsWith(name, ".B0")) images_base = name.substr(0, name.size() - 3);
  for (const std::string& name : b_files)
    if (EndsWith(name, ".001") && name != images_base + ".001") kinds_base = name.substr(0, name.size() - 4);
  ASSERT_FALSE(images_base.empty());
  ASSERT_FALSE(kinds_base.empty());
  int kinds_refs = 0, kinds_b_refs = 0;
  EXPECT_TRUE(WithoutTexts(ReadSpoolerFile(b_.root + "/spool/102/" + kinds_base + ".001"), {kinds_base + ".B1"},
                           &kinds_b_refs) == WithoutTexts(ReadSpoolerFile(d + "/KINDS.DRW"), {"SAMPLE.BMP"}, &kinds_refs));
  EXPECT_EQ(kinds_refs, 1);
  EXPECT_EQ(kinds_b_refs, 1);
  EXPECT_TRUE(ReadSpoolerFile(b_.root + "/spool/102/" + kinds_base + ".B1") == ReadSpoolerFile(d + "/SAMPLE.BMP"));
  int source_refs = 0, b_refs = 0;
  const std::string source = WithoutTexts(ReadSpoolerFile(d + "/IMAGES.DRW"), {"BACK.BMP", "PASTE1.BMP", "PASTE2.BMP"}, &source_refs);
  const std::string received = WithoutTexts(ReadSpoolerFile(b_.root + "/spool/102/" + images_base + ".001"),
                                            {images_base + ".B0", images_base + ".B1", images_base + ".B2"}, &b_refs);
  EXPECT_EQ(source_refs, 3);
  EXPECT_EQ(b_refs, 3);  // the background and both pasted images name B's files
  EXPECT_EQ(received.size(), source.size());
  EXPECT_TRUE(received == source) << "the drawing differs beyond its image references";

  // Both jobs carry a ".PPT" (KINDS.DRW the machine's default one), so a
  // companion is looked for among every file of its extension.
  auto with = [&](const std::string& ext, const std::string& bytes) {
    std::string seen;
    for (const std::string& name : b_files)
      if (EndsWith(name, ext)) {
        if (ReadSpoolerFile(b_.root + "/spool/102/" + name) == bytes) return true;
        seen += name + " ";
      }
    ADD_FAILURE() << "no " << ext << " file with the source's bytes among: " << seen;
    return false;
  };
  EXPECT_TRUE(with(".PPT", std::string(4096, 'T')));
  EXPECT_TRUE(with(".PPP", std::string(4097, 'P')));
  EXPECT_TRUE(with(".EXI", ""));
  EXPECT_TRUE(with(".B1", ReadSpoolerFile(d + "/PASTE1.BMP")));
  EXPECT_TRUE(with(".B2", ReadSpoolerFile(d + "/PASTE2.BMP")));
  EXPECT_TRUE(with(".B0", ReadSpoolerFile(d + "/BACK.BMP")));

  // A keeps nothing of the job.
  std::vector<std::string> a_files = Spool(a_, "101");
  std::string left;
  for (const std::string& name : a_files) left += name + " ";
  EXPECT_TRUE(a_files.empty()) << left;
}

// Without B's relay the forward fails: A keeps the job in its list, B has
// none of it.
TEST_F(TwoSpoolersIntegration, AFailedForwardStaysWithTheSender) {
  kill(relay_b_, SIGKILL);
  waitpid(relay_b_, nullptr, 0);
  relay_b_ = -1;
  ASSERT_EQ(Run(a_, "vekdb", {"sample", dir_ + "/d"}), 0) << out_;
  ASSERT_EQ(Run(a_, "vekthrow", {"101", dir_ + "/d/IMAGES.DRW"}), 0) << out_;
  ASSERT_TRUE(WaitFor(a_.root + "/node.txt", "queued 1 IMAGES.DRW")) << ReadSpoolerFile(a_.root + "/node.txt");
  EXPECT_EQ(ReadSpoolerFile(a_.root + "/node.txt").find("forwarded"), std::string::npos);
  std::vector<std::string> b_files = Spool(b_, "102");
  EXPECT_TRUE(b_files.empty()) << b_files.size() << " files on B";
}

// B's relay dies while the job is on its way between the computers: A keeps
// the job whole in its list, B keeps nothing of it.
TEST_F(TwoSpoolersIntegration, ARelayKilledInTheMiddleOfATransferLeavesTheJobWithTheSender) {
  const std::string d = dir_ + "/d";
  ASSERT_EQ(Run(a_, "vekdb", {"sample", d}), 0) << out_;
  // A companion big enough to be caught on its way.
  const size_t big = 48u << 20;
  std::string pens(big, '\0');
  for (size_t i = 0; i < big; ++i) pens[i] = static_cast<char>(i * 7 + (i >> 12));
  std::ofstream(d + "/IMAGES.PPP", std::ios::binary) << pens;
  ASSERT_EQ(Run(a_, "vekthrow", {"101", d + "/IMAGES.DRW"}), 0) << out_;

  // Caught while B receives the companion: B's spooler is held so that the
  // file stays short, the relay killed under it, B let go on.
  std::string partial;
  for (const testwait::Deadline deadline(20000); !deadline.Passed() && partial.empty();) {
    for (const std::string& name : Spool(b_, "102"))
      if (EndsWith(name, ".PPP")) partial = b_.root + "/spool/102/" + name;
    if (partial.empty()) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  ASSERT_FALSE(partial.empty()) << ReadSpoolerFile(a_.root + "/node.txt");
  ASSERT_EQ(kill(node_b_, SIGSTOP), 0);
  std::error_code ec;
  const auto received = std::filesystem::file_size(partial, ec);
  kill(relay_b_, SIGKILL);
  waitpid(relay_b_, nullptr, 0);
  relay_b_ = -1;
  ASSERT_EQ(kill(node_b_, SIGCONT), 0);
  ASSERT_LT(received, big) << "the transfer ended before the relay was killed";

  ASSERT_TRUE(WaitFor(a_.root + "/node.txt", "queued 1 IMAGES.DRW", 30000)) << ReadSpoolerFile(a_.root + "/node.txt");
  EXPECT_EQ(ReadSpoolerFile(a_.root + "/node.txt").find("forwarded"), std::string::npos);
  std::string a_pens;
  for (const std::string& name : Spool(a_, "101"))
    if (EndsWith(name, ".PPP")) a_pens = ReadSpoolerFile(a_.root + "/spool/101/" + name);
  EXPECT_TRUE(a_pens == pens) << "A's companion has " << a_pens.size() << " bytes";
  // B drops what it had of the job.
  std::vector<std::string> b_files;
  testwait::Until([&] { return (b_files = Spool(b_, "102")).empty(); }, 10000, 20);
  EXPECT_TRUE(b_files.empty()) << b_files.size() << " files on B";
  EXPECT_EQ(ReadSpoolerFile(b_.root + "/node.txt").find("queued"), std::string::npos);
}

}  // namespace
