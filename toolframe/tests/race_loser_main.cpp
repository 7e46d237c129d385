// Test program: a drawing-database manager that lost the start race. It
// adds a line to the file $TF_RACE_LOG (native path) and leaves with 0, as
// dbserve does when it finds the pipe served by another manager.
#include <cstdio>
#include <cstdlib>

int main() {
  if (const char* log = std::getenv("TF_RACE_LOG")) {
    if (FILE* file = std::fopen(log, "a")) {
      std::fputs("lost\n", file);
      std::fclose(file);
    }
  }
  return 0;
}
