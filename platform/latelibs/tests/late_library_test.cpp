#include "platform/latelibs/late_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/tests/program_run.h"

// Functions of libraries that are not there: only their stand-ins below are
// defined, and they never reach a real one.
extern "C" int vek_late_test_count(int);
extern "C" const char* vek_late_test_name();

namespace {

constexpr LateLib kAbsent{"libvek-late-test-absent.so.0", "the test goes without it"};
constexpr LateLib kLibm{"libm.so.6", "no arithmetic"};

}  // namespace

VEK_LATE_CALL_OR(kAbsent, -1, int, vek_late_test_count, (int a0), (a0))
VEK_LATE_CALL(kAbsent, const char*, vek_late_test_name, (), ())

TEST(LateLibrary, FindsTheRealFunctionOfALibraryOnItsFirstCall) {
  const auto cosine = LateLib_Real<double (*)(double)>(kLibm, "cos", nullptr);
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  // Asked again, the library is not opened anew: the same function.
  EXPECT_EQ(LateLib_Real<double (*)(double)>(kLibm, "cos", nullptr), cosine);
}

TEST(LateLibrary, AFunctionTheLibraryLacksIsNullAndNamed) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(LateLib_Symbol(kLibm, "vek_no_such_function", nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "vek: libm.so.6 has no vek_no_such_function: no arithmetic\n");
}

// A definition put before the library, as a preloaded one is (a test's
// counter, a tracer), is the one a stand-in calls, as it would be with the
// library linked normally; and its passing on to the next definition reaches
// the library's. So for a stand-in of the program, one of the program's that
// is among the process's names (it must look past itself), one among the
// process's names in a shared object, which the interposer passes the call
// on to (it must look past itself, not back to the interposer: that call
// would never end), and one hidden in a shared object. The library answers
// one more than given, the interposer 100 more than the next definition (0
// without).
TEST(LateLibrary, APreloadedDefinitionIsCalledAndPassesTheCallOnToTheLibrary) {
  char scratch[] = "/tmp/vek-latelibs-XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env_text.push_back(*e);
  // The sanitizer's runtime would refuse a library preloaded before it.
  env_text.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan && *asan ? ":" : "") +
                     "verify_asan_link_order=0");
  const auto run = [&](bool preloaded) {
    std::vector<std::string> text = env_text;
    if (preloaded) text.push_back(std::string("LD_PRELOAD=") + LATELIBS_TEST_INTERPOSER);
    std::vector<char*> env;
    for (std::string& e : text) env.push_back(e.data());
    env.push_back(nullptr);
    return progrun::RunPath(LATELIBS_TEST_CALLER, "latelibs_test_caller", {}, scratch, env.data());
  };
  const progrun::Outcome plain = run(false);
  EXPECT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(plain.out, "2 2 2 2\n") << plain.err;
  const progrun::Outcome preloaded = run(true);
  EXPECT_EQ(preloaded.code, 0) << preloaded.err;
  EXPECT_EQ(preloaded.out, "102 102 102 102\n") << preloaded.err;
  std::remove((std::string(scratch) + "/out.txt").c_str());
  std::remove((std::string(scratch) + "/err.txt").c_str());
  ::rmdir(scratch);
}

// A program whose library is missing still runs: each stand-in answers as a
// failed call, and the library is reported once, not at every call.
TEST(LateLibrary, WithoutItsLibraryAStandInAnswersItsFailureAndTheLackIsSaidOnce) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(vek_late_test_count(3), -1);
  EXPECT_EQ(vek_late_test_name(), nullptr);
  EXPECT_EQ(vek_late_test_count(4), -1);
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string start = "vek: cannot load libvek-late-test-absent.so.0 (";
  EXPECT_EQ(said.rfind(start, 0), 0u) << said;
  EXPECT_NE(said.find("): the test goes without it\n"), std::string::npos) << said;
  EXPECT_EQ(said.find(start, 1), std::string::npos) << "said more than once: " << said;
}

// fontconfig's end runs from an exit handler, registered before any stand-in
// was called: its stand-in may first look its library up after the static
// objects made later are gone. Run in a fresh process (threadsafe style), so
// that the handler comes before the library table (a table already destroyed
// is read there, which the sanitizer build reports).
TEST(LateLibraryDeathTest, AStandInFirstCalledFromAnEarlierExitHandlerStillFindsItsLibrary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit([] {
          const auto sine = LateLib_Real<double (*)(double)>(kLibm, "sin", nullptr);
          std::_Exit(sine != nullptr && sine(0.0) == 0.0 ? 7 : 8);
        });
        ASSERT_NE(LateLib_Real<double (*)(double)>(kLibm, "cos", nullptr), nullptr);
        std::exit(0);
      },
      testing::ExitedWithCode(7), "");
}
