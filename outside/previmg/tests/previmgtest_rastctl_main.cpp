// A RASTCTL for previmg's test: writes its arguments, one per line, to
// its own folder as "rastctl-args.txt" and exits with the code in
// rastctl-code.txt there (0 without it).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
  // argv[0] is the name the program was started by, so the folder comes
  // from the executable itself.
  char self[4096] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
  std::string dir = path.substr(0, path.find_last_of('/') + 1);
  if (FILE* f = std::fopen((dir + "rastctl-args.txt").c_str(), "wb")) {
    for (int i = 1; i < argc; ++i) std::fprintf(f, "[%s]\n", argv[i]);
    std::fclose(f);
  }
  int code = 0;
  if (FILE* f = std::fopen((dir + "rastctl-code.txt").c_str(), "rb")) {
    if (std::fscanf(f, "%d", &code) != 1) code = 0;
    std::fclose(f);
  }
  return code;
}
