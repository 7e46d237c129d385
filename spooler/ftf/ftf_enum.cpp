// The finder and the per-thread enumerator of FTF commands.
#include <cstdio>
#include <string>

#include "platform/kernel/crt.h"
#include "spooler/ftf/ftf_file.h"
#include "spooler/ftf/ftf_scan.h"

namespace {

// Walks the commands of one code through a file, line by line, keeping the
// rest of the current line for the next call.
class CommandCursor {
 public:
  // The destructor closes the file, so a thread that ends mid-enumeration, or a finder's local
  // cursor going out of scope, leaves no file open.
  ~CommandCursor() { Close(); }
  bool Open(const char* path, int code) {
    Close();
    file_ = path ? crt_fopen(path, "rb") : nullptr;
    if (!file_) {
      std::printf("FTFﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ[%s]\n", path ? path : "");
      return false;
    }
    code_ = code;
    line_.clear();
    pos_ = 0;
    return true;
  }
  bool IsOpen() const { return file_ != nullptr; }
  void Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }
  // Each call resumes at pos_ in the held line and skips commands of other codes. A match moves
  // pos_ past it, so the next call goes on along the same line. A new line is read only when the
  // held one has no command left. Because line_ starts empty, the first call reads the first line.
  // At the end of the file the file stays open until EnumCOM_End.
  bool Next(FtfParam* out) {
    if (!file_) return false;
    for (;;) {
      size_t start = 0, end = 0;
      while (Ftf_NextCommand(line_, pos_, &start, &end)) {
        pos_ = end;
        FtfParam parsed;
        std::string command = line_.substr(start, end - start);
        if (Ftf_ParseCommand(command.c_str(), &parsed) == code_) {
          if (out) Ftf_GetParam(&parsed, code_, out);
          return true;
        }
      }
      if (!Ftf_ReadLine(file_, &line_)) return false;
      pos_ = 0;
    }
  }

 private:
  FILE* file_ = nullptr;
  int code_ = 0;
  std::string line_;
  size_t pos_ = 0;
};

// Each thread has its own cursor, so two threads can enumerate at once. EnumCOM_Start refuses
// while this thread's cursor is open, so EnumCOM_End must come before the next start.
thread_local CommandCursor t_enumeration;

}  // namespace

// This uses a local cursor of its own, so it neither disturbs nor is blocked by the thread's
// enumeration.
int Ftf_FindFirst(const char* ftf_path, int code, FtfParam* out) {
  CommandCursor cursor;
  if (!cursor.Open(ftf_path, code)) return 0;
  return cursor.Next(out) ? 1 : 0;
}

int EnumCOM_Start(const char* ftf_path, int code) {
  if (t_enumeration.IsOpen()) return 0;
  return t_enumeration.Open(ftf_path, code) ? 1 : 0;
}

int EnumCOM_Next(FtfParam* out) { return t_enumeration.Next(out) ? 1 : 0; }

int EnumCOM_End() {
  if (!t_enumeration.IsOpen()) return 0;
  t_enumeration.Close();
  return 1;
}
