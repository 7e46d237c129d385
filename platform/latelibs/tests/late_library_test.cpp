#include "platform/latelibs/late_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
  const auto cosine = LateLib_Real<double (*)(double)>(kLibm, "cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  // Asked again, the library is not opened anew: the same function.
  EXPECT_EQ(LateLib_Real<double (*)(double)>(kLibm, "cos"), cosine);
}

TEST(LateLibrary, AFunctionTheLibraryLacksIsNullAndNamed) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(LateLib_Symbol(kLibm.soname, "vek_no_such_function", kLibm.without), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "vek: libm.so.6 has no vek_no_such_function: no arithmetic\n");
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
          const auto sine = LateLib_Real<double (*)(double)>(kLibm, "sin");
          std::_Exit(sine != nullptr && sine(0.0) == 0.0 ? 7 : 8);
        });
        ASSERT_NE(LateLib_Real<double (*)(double)>(kLibm, "cos"), nullptr);
        std::exit(0);
      },
      testing::ExitedWithCode(7), "");
}
