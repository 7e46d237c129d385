// vekdev glyph KIND TEXT: the stroke-font glyphs of a text from the root's
// font folder (drawlib/vekdev_glyph.h does the work).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/machines/vekdev/vekdev_commands.h"
#include "drawlib/vekdev_glyph.h"
#include "platform/kernel/text.h"

namespace {

// A FILE that collects what is written to it, so the command's UTF-8 can be
// handed to vekdev's own output (which writes UTF-8 to a terminal, a file or
// a pipe alike).
class Collector {
 public:
  Collector() : file_(open_memstream(&data_, &size_)) {}
  ~Collector() {
    if (file_) std::fclose(file_);
    std::free(data_);
  }
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;
  FILE* file() const { return file_; }
  // The bytes written so far, as CP932 for VekDev_Out.
  std::string Cp932() {
    if (!file_) return {};
    std::fflush(file_);
    std::string utf8(data_ ? data_ : "", size_);
    if (auto text = Kernel_Utf8ToCp932(utf8)) return *text;
    return utf8;
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

int RunGlyph(int argc, char** argv) {
  // The kernel has made the shell's UTF-8 arguments CP932; the command takes
  // them as UTF-8.
  std::vector<std::string> utf8;
  for (int i = 0; i < argc; ++i) utf8.push_back(Kernel_Cp932ToUtf8(argv[i]).value_or(argv[i]));
  std::vector<const char*> args;
  for (const std::string& arg : utf8) args.push_back(arg.c_str());

  Collector out, err;
  if (!out.file() || !err.file()) {
    VekDev_Err("vekdev glyph: out of memory\n");
    return 1;
  }
  const int code = VekDev_GlyphCommand(argc, args.data(), out.file(), err.file());
  VekDev_Out(out.Cp932());
  VekDev_Err(err.Cp932());
  return code;
}

const VekDevCommandRegistrar kGlyph({"glyph", "KIND TEXT", RunGlyph});

}  // namespace
