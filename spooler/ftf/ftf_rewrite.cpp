// The per-thread rewriter: an FTF file copied byte for byte to a temporary
// file beside it, one command of a code replaced, renamed over the original.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "spooler/ftf/ftf_file.h"
#include "spooler/ftf/ftf_scan.h"
#include "toolframe/dos_files.h"

namespace {

class Rewrite {
 public:
  ~Rewrite() { Abandon(); }
  bool IsOpen() const { return in_ != nullptr; }

  // The first line is read before the temporary file is made. An empty or unreadable file
  // therefore leaves nothing behind. Every later failure goes through Abandon, which closes both
  // files and deletes the temporary one.
  bool Start(const char* path, int code) {
    if (!path) return false;
    in_ = crt_fopen(path, "rb");
    if (!in_) {
      std::printf("FTFﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ(r)[%s]\n", path);
      return false;
    }
    if (!Ftf_ReadLine(in_, &line_)) {  // an empty file has nothing to rewrite
      Abandon();
      return false;
    }
    if (!OpenTemporary(path)) {
      std::printf("FTFﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ(w)[%s]\n", path);
      Abandon();
      return false;
    }
    path_ = path;
    code_ = code;
    pos_ = 0;
    failed_ = false;
    return true;
  }

  // Bytes before each command are copied out, and pos_ moves past the command. Commands of other
  // codes are copied as read. The matching one is copied unchanged or written anew from values.
  // The call returns just after it, so the next call resumes in the same line. At the end of the
  // file every line has already been copied and line_ is cleared, so End adds nothing more of it.
  bool Write(const FtfParam* values) {
    if (!in_) return false;
    for (;;) {
      size_t start = 0, end = 0;
      while (Ftf_NextCommand(line_, pos_, &start, &end)) {
        Put(line_.data() + pos_, start - pos_);
        pos_ = end;
        std::string command = line_.substr(start, end - start);
        FtfParam parsed;
        if (Ftf_ParseCommand(command.c_str(), &parsed) == code_) {
          if (values) {
            FtfParam written = *values;
            // The written form always takes the rewriter's code, whatever values->code holds; the
            // test passes zeroed values.
            written.code = code_;
            Ftf_WriteCommand(&command, &written);
          }
          Put(command.data(), command.size());
          return true;
        }
        Put(command.data(), command.size());
      }
      Put(line_.data() + pos_, line_.size() - pos_);
      pos_ = 0;
      if (!Ftf_ReadLine(in_, &line_)) {
        line_.clear();
        return false;
      }
    }
  }

  // The rest of the current line and the remaining bytes are copied in blocks without any further
  // parsing. Any read, write, flush, fsync or close error leaves the original in place and deletes
  // the temporary file. Both files are closed either way, so IsOpen is false afterward and a new
  // start is allowed.
  bool End() {
    if (!in_) return false;
    Put(line_.data() + pos_, line_.size() - pos_);
    char buffer[8192];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in_)) > 0) Put(buffer, got);
    if (std::ferror(in_)) failed_ = true;
    std::fclose(in_);
    in_ = nullptr;
    // The old file is replaced only by a complete, flushed copy.
    if (std::fflush(out_) != 0 || ::fsync(fileno(out_)) != 0) failed_ = true;
    if (std::fclose(out_) != 0) failed_ = true;
    out_ = nullptr;
    if (!failed_ && MoveFileEx(temp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    DeleteFile(temp_.c_str());
    return false;
  }

  // The temporary file is deleted only while it is still open, that is, before End. The destructor
  // calls this, so a thread that ends mid-rewrite removes its temporary file.
  void Abandon() {
    if (in_) std::fclose(in_);
    in_ = nullptr;
    if (out_) {
      std::fclose(out_);
      DeleteFile(temp_.c_str());
    }
    out_ = nullptr;
  }

 private:
  // Write failures are only recorded in failed_; End then refuses to replace the FTF file.
  void Put(const char* bytes, size_t count) {
    if (count && std::fwrite(bytes, 1, count, out_) != count) failed_ = true;
  }

  // "~F<process><counter>.WF" in the FTF file's folder, created exclusively
  // so that two rewrites never share a file; the rename stays in one folder.
  bool OpenTemporary(const char* path) {
    // The counter is shared by all threads and bumped atomically. Together with the process id, it
    // names each attempt; for example, process 1A2B and counter 5 give "~F1A2B5.WF" after dir. The
    // "x" mode fails if the name exists, and only that error leads to the next number, up to 64
    // tries.
    static unsigned s_counter = 0;
    char dir[MAX_PATH];
    if (Path_DriveDir(path, dir, sizeof dir) != 0) return false;
    for (int attempt = 0; attempt < 64; ++attempt) {
      unsigned number = __atomic_add_fetch(&s_counter, 1, __ATOMIC_RELAXED);
      char name[MAX_PATH];
      int length = std::snprintf(name, sizeof name, "%s~F%lX%X.WF", dir, static_cast<unsigned long>(GetCurrentProcessId()), number);
      // A truncated name is refused rather than opened under a shorter name.
      if (length <= 0 || length >= static_cast<int>(sizeof name)) return false;
      out_ = crt_fopen(name, "wbx");
      if (out_) {
        temp_ = name;
        return true;
      }
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
  }

  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  std::string path_;
  std::string temp_;
  std::string line_;
  size_t pos_ = 0;
  int code_ = 0;
  bool failed_ = false;
};

// Each thread has one rewriter; COMChange_Start refuses while this thread's rewriter is open, and
// Write or End with none open return 0.
thread_local Rewrite t_rewrite;

}  // namespace

int COMChange_Start(const char* ftf_path, int code) {
  if (t_rewrite.IsOpen()) return 0;
  return t_rewrite.Start(ftf_path, code) ? 1 : 0;
}

int COMChange_Write(const FtfParam* values) { return t_rewrite.Write(values) ? 1 : 0; }

int COMChange_End() { return t_rewrite.End() ? 1 : 0; }
