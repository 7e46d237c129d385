// Test program: a drawing-database manager that lost the start race. It
// adds a line to the file $TF_RACE_LOG (native path) and leaves with 0, as
// dbserve does when it finds the pipe served by another manager; with
// $TF_RACE_SIGNAL set it is ended by that signal instead (a manager killed
// as it started).
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main() {
  if (const char* log = std::getenv("TF_RACE_LOG")) {
    if (FILE* file = std::fopen(log, "a")) {
      std::fputs("lost\n", file);
      std::fclose(file);
    }
  }
  if (const char* signal = std::getenv("TF_RACE_SIGNAL")) {
    std::signal(std::atoi(signal), SIG_DFL);
    std::raise(std::atoi(signal));
  }
  return 0;
}
