// Helpers of the print-sheet tests: a throw-away folder, standard output
// captured into a string, random records.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "toolframe/printsheet/print_condition.h"

// Makes a uniquely named folder under /tmp and removes it, with everything in it, on destruction.
// Copies are deleted so the folder is removed exactly once.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/vek-psheet-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in the local pattern in place.
    dir_ = mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failing removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Names of the entries of the folder.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }

 private:
  std::string dir_;
};

// Standard output of the calls made while it lives, through a pipe.
class StdoutCapture {
 public:
  StdoutCapture() {
    // Flushes first, so output buffered before the capture goes to the real standard output and
    // not into the pipe.
    std::fflush(stdout);
    if (pipe(fds_) != 0) std::abort();
    // A non-blocking read end lets the loop in Restore end when the pipe is empty, even if another
    // descriptor still holds the write end.
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    saved_ = dup(1);
    dup2(fds_[1], 1);
  }
  ~StdoutCapture() { Restore(); }
  // Ends the capture and returns what was written.
  std::string Text() {
    Restore();
    return text_;
  }

 private:
  void Restore() {
    // saved_ below 0 marks a finished capture, so Text followed by the destructor restores only
    // once.
    if (saved_ < 0) return;
    // Pushes stdio's buffer into the pipe before descriptor 1 is switched back.
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
    // With the write end closed, read returns 0 once all captured data is drained.
    close(fds_[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds_[0], buf, sizeof buf)) > 0) text_.append(buf, static_cast<size_t>(n));
    close(fds_[0]);
  }
  int fds_[2] = {-1, -1};
  int saved_ = -1;
  std::string text_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Each byte gets the low 8 bits of one rng() call, so a seed always yields the same record,
// padding included.
inline VekPrintCondition RandomSheet(std::mt19937& rng) {
  VekPrintCondition sheet;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&sheet);
  for (size_t i = 0; i < sizeof sheet; ++i) bytes[i] = static_cast<unsigned char>(rng());
  return sheet;
}

// Byte views of a record, for the offset-based comparisons in the tests.
inline const unsigned char* Bytes(const VekPrintCondition& sheet) {
  return reinterpret_cast<const unsigned char*>(&sheet);
}
inline unsigned char* Bytes(VekPrintCondition& sheet) {
  return reinterpret_cast<unsigned char*>(&sheet);
}
