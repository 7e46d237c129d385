// What the pen tools' tests share: a temporary folder, sheet records of a
// given kind, frame files, and the message boxes a run shows.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/user/msgbox.h"
#include "toolframe/printsheet/sheet_record.h"

namespace pentest {

// Expected texts are written as UTF-8 literals (the suite's own are CP932).
inline std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

struct TempDir {
  std::string dir;
  TempDir() {
    char templ[] = "/tmp/vekpenXXXXXX";
    dir = mkdtemp(templ);
    setenv("VEK_RUNDIR", dir.c_str(), 1);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
};

// A drawing sheet (output code 1) named `name`, with no pen groups.
inline VekSheetRecord Sheet(const char* name, int kind = 1) {
  VekSheetRecord r{};
  std::strncpy(r.sheet_name, name, sizeof r.sheet_name - 1);
  r.print.output_code = static_cast<uint16_t>(kind);
  return r;
}

inline uint8_t* Bytes(VekSheetRecord* r) { return reinterpret_cast<uint8_t*>(r); }

inline void WriteFrame(const std::string& path, const std::vector<VekSheetRecord>& records) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * 3210));
}

inline std::vector<VekSheetRecord> ReadFrame(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<VekSheetRecord> out(bytes.size() / 3210);
  std::memcpy(out.data(), bytes.data(), out.size() * 3210);
  return out;
}

// Every box a run shows (text), answered with `answer`.
struct Boxes {
  static inline std::vector<std::string> texts;
  static inline int answer = IDOK;
  static int Respond(HWND, const char* text, const char*, UINT) {
    texts.push_back(text ? text : "");
    return answer;
  }
  Boxes() {
    texts.clear();
    answer = IDOK;
    Ui_SetMsgBoxResponder(Respond);
  }
  ~Boxes() { Ui_SetMsgBoxResponder(nullptr); }
  bool Shown(const char* part) const {
    for (const auto& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace pentest
