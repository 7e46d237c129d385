/*
 * Runs the pagescript-check program on scripts written into a scratch folder and checks its exit
 * codes and messages. It expects 0 when every file is valid, 1 with "path:line: reason" for an
 * invalid file, and 2 for an unreadable file, an unknown option or no arguments.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "driver/pmp/tests/golden_scripts.h"
#include "platform/kernel/tests/program_run.h"

extern char** environ;

namespace {

class PagescriptCheckIntegration : public ::testing::Test {
 protected:
  progrun::Outcome Run(const std::vector<std::string>& args) {
    return progrun::Run("pagescript-check", args, dir_.path, environ);
  }
  std::string Put(const char* name, const std::string& bytes) {
    const std::string path = dir_.File(name);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before Run reads it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  pmptest::ScratchDir dir_;
};

TEST_F(PagescriptCheckIntegration, ExitCodesAndTheLineNamed) {
  const std::string good = Put("good.pmp", pmptest::Written(pmptest::WriteOneSheet));
  const std::string three = Put("three.pmp", pmptest::Written(pmptest::WriteThreeSheets));
  progrun::Outcome ok = Run({good, three});
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.err, "");

  std::string script = pmptest::Written(pmptest::WriteOneSheet);
  // Cutting 14 bytes removes the final DRVVKPRN_END line and its CR LF.
  const std::string no_end = Put("no_end.pmp", script.substr(0, script.size() - 14));
  progrun::Outcome bad = Run({good, no_end});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find(no_end + ":"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("without DRVVKPRN_END"), std::string::npos) << bad.err;
  // The --cancelled option accepts a script that stops without its end.
  EXPECT_EQ(Run({no_end, "--cancelled"}).code, 0);

  script.replace(script.find("COPIES = 1"), 10, "COPIES = x");
  const std::string bad_key = Put("bad_key.pmp", script);
  bad = Run({bad_key});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find(bad_key + ":4: COPIES is not a number"), std::string::npos) << bad.err;

  // Unreadable wins over invalid; the path is named as written.
  progrun::Outcome missing = Run({bad_key, dir_.File("none.pmp")});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("none.pmp"), std::string::npos) << missing.err;

  progrun::Outcome help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: pagescript-check"), std::string::npos);
  // An unknown option is a usage error, exit code 2, even when the files are valid.
  progrun::Outcome wrong = Run({"--strict", good});
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.err.find("--strict"), std::string::npos);
  EXPECT_EQ(Run({}).code, 2);
}

}  // namespace
