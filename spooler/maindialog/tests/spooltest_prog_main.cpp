// spooltest-prog: stands in for the programs the spooler starts. It appends
// its arguments to $SPOOLTEST_LOG ("<argv0>|<arg>|<arg>..."), then the text
// of every argument that names a file (lines "  > ..."), and exits with
// $SPOOLTEST_EXIT_<ARGV0 up to its dot>, else $SPOOLTEST_EXIT, else 0.
// $SPOOLTEST_SLEEP_MS_<ARGV0 up to its dot>, else $SPOOLTEST_SLEEP_MS, makes
// it wait first (a program still running). The exit value "kill" ends it by
// SIGKILL instead (a program killed).
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel/crt.h"
#include "platform/kernel/process.h"

int main(int argc, char** argv) {
  std::string name = argc > 0 ? argv[0] : "";
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string key = name.substr(0, name.find('.'));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const char* sleep_ms = std::getenv(("SPOOLTEST_SLEEP_MS_" + key).c_str());
  if (!sleep_ms) sleep_ms = std::getenv("SPOOLTEST_SLEEP_MS");
  if (sleep_ms) usleep(std::atoi(sleep_ms) * 1000);
  if (const char* log = std::getenv("SPOOLTEST_LOG")) {
    if (FILE* out = std::fopen(log, "a")) {
      std::string line = name;
      for (int i = 1; i < argc; ++i) line += std::string("|") + argv[i];
      std::fprintf(out, "%s\n", line.c_str());
      for (int i = 1; i < argc; ++i) {
        FILE* in = crt_fopen(argv[i], "rb");
        if (!in) continue;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, in)) std::fprintf(out, "  > %s", buffer);
        std::fclose(in);
      }
      std::fclose(out);
    }
  }
  const char* code = std::getenv(("SPOOLTEST_EXIT_" + key).c_str());
  if (!code) code = std::getenv("SPOOLTEST_EXIT");
  if (code && std::string(code) == "kill") raise(SIGKILL);
  return code ? std::atoi(code) : 0;
}
