// The progress line: silent when quiet, off or not due; a counted line when due.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/kernel/progress_line.h"

namespace {

// What the calls wrote to standard error (a file here, so no terminal).
template <typename F>
std::string StandardError(F calls) {
  std::fflush(stderr);
  FILE* file = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(file), STDERR_FILENO);
  calls();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

TEST(ProgressLine, ShowsOnlyWhenAskedAndDue) {
  struct Case {
    const char* what;
    KernelProgressMode mode;
    double quiet;
    const char* expected;
  } cases[] = {
      // Not a terminal: the default mode stays silent, however long the work.
      {"terminal mode, no terminal", KernelProgressMode::kTerminal, 0, ""},
      {"off", KernelProgressMode::kOff, 0, ""},
      {"forced, younger than the quiet time", KernelProgressMode::kAlways, 60, ""},
      // Forced and due: one line, then none until the next is due; none after Finish.
      {"forced and due", KernelProgressMode::kAlways, 0, "prog: converting entities 4096/16384 (25%)\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StandardError([&] {
                KernelProgressLine p("prog", c.mode, c.quiet);
                p.Update("converting entities", 4096, 16384);
                p.Update("converting entities", 8192, 16384);
                p.Finish();
                p.Update("writing", 1, 1);
              }),
              c.expected)
        << c.what;
  }
  EXPECT_EQ(StandardError([] { KernelProgressLine("prog", KernelProgressMode::kAlways, 0).Update("saving", 0, 0); }),
            "prog: saving\n");
}

}  // namespace
