// A new root made by `vekroot init` for a whole test suite, and a way to run
// the suite's programs on it as a user would: by name from the program
// folder, arguments as from a shell, standard output and error captured.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drawlib/tests/program_run.h"
#include "drawlib/tests/record_bytes.h"

extern char** environ;

namespace newroot {

using progrun::Outcome;
using recordbytes::ReadAll;

// Each suite deriving from it gets its own root (suites run one after another).
class NewRootFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vek-new-root-XXXXXX";
    scratch_ = new std::string(mkdtemp(pattern));
    std::filesystem::create_directory(*scratch_ + "/root");
    init_ = new Outcome(Run("vekroot", {"init", *scratch_ + "/root"}));
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*scratch_);
    delete scratch_;
    delete init_;
    scratch_ = nullptr;
    init_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(init_->code, 0) << init_->out << init_->err; }

  // Runs a program of the program folder with VEK_ROOT on the new root.
  static Outcome Run(const char* name, const std::vector<std::string>& args) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "VEK_ROOT=", 9) != 0) env_text.push_back(*e);
    env_text.push_back("VEK_ROOT=" + *scratch_ + "/root");
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    return progrun::Run(name, args, *scratch_, env.data());
  }

  static inline std::string* scratch_ = nullptr;
  static inline Outcome* init_ = nullptr;
};

}  // namespace newroot
