// monrender as a user runs it: its exit codes and a PNG written whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "drawlib/render/tests/renderer_fixture.h"
#include "platform/kernel/tests/program_run.h"

extern char** environ;

using namespace rendertest;

class MonrenderIntegration : public RendererRoot {
 protected:
  progrun::Outcome Run(const std::vector<std::string>& args) {
    return progrun::Run("monrender", args, root_.dir(), environ);
  }
};

TEST_F(MonrenderIntegration, ExitCodesAndOutput) {
  DrawDbDrawing d;
  DrawDb_BuildKindsSample(&d);
  const std::string kinds = Save(d, "KINDS.DRW"), png = root_.dir() + "/k.png";
  auto ok = Run({kinds, "--fit", "--size", "160x120", "-o", png});
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_FALSE(std::filesystem::exists(png + ".part"));
  EXPECT_EQ(Run({kinds, "--window", "0,0,100,100", "--size", "20x20", "-o", png, "--white-screen",
                 "--color", "2=255,0,0", "--bk", "1,2,3", "--no-text", "--images"}).code, 0);

  std::ofstream(root_.dir() + "/t.txt") << "not a drawing\n";
  auto text = Run({root_.dir() + "/t.txt", "--fit", "--size", "10x10", "-o", png});
  EXPECT_EQ(text.code, 3);
  EXPECT_NE(text.err.find("not a drawing"), std::string::npos);
  EXPECT_EQ(Run({kinds, "--fit", "--size", "0x100", "-o", png}).code, 1);
  EXPECT_EQ(Run({kinds, "--fit", "--window", "0,0,1,1", "--size", "10x10", "-o", png}).code, 1);
  EXPECT_EQ(Run({kinds, "--fit", "--size", "10x10", "-o", png, "--bogus"}).code, 1);
  EXPECT_EQ(Run({kinds, "--window", "0,0,0,10", "--size", "10x10", "-o", png}).code, 4);
  EXPECT_EQ(Run({kinds, "--fit", "--size", "10x10", "-o", root_.dir() + "/no/such/x.png"}).code, 5);
  auto help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: monrender", 0), 0u);

  std::filesystem::remove(root_.dir() + "/patterns/PPATTERN.FIL");
  auto no_patterns = Run({kinds, "--fit", "--size", "10x10", "-o", png});
  EXPECT_EQ(no_patterns.code, 2);
  EXPECT_NE(no_patterns.err.find("PPATTERN.FIL"), std::string::npos);
}
