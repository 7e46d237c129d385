// Stands in for VEKMSG and KZMMAIN: writes its arguments, one per line, to
// $MACHINETEST_OUT and exits with $MACHINETEST_EXIT.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (const char* out = std::getenv("MACHINETEST_OUT")) {
    if (FILE* f = std::fopen(out, "wb")) {
      for (int i = 0; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
      std::fclose(f);
    }
  }
  const char* code = std::getenv("MACHINETEST_EXIT");
  return code ? std::atoi(code) : 0;
}
