// The engines' parameter files, read as the spooler writes them: every key
// in its place, values bounded by the path fields the spooler fills them
// from, nothing after the closing line. A file that strays from that was
// not written by the spooler, and nothing is printed from it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "outside/engines/engines.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/file_reason.h"
#include "platform/kernel/text.h"
#include "platform/kernel/win_types.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

// A parameter file is a handful of lines; anything larger is not one.
constexpr size_t kParamFileLimit = 16 * 1024;

struct KeySpec {
  const char* key;
  const char* other_key;  // an alternative in the same place, or null
  bool optional;
};

bool Matches(const KeySpec& spec, const std::string& key) {
  return key == spec.key || (spec.other_key && key == spec.other_key);
}

bool ValueUsable(const std::string& value) {
  if (value.empty() || value.size() >= static_cast<size_t>(MAX_PATH)) return false;
  for (unsigned char c : value)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// Reads the lines of specs in their order (optional ones may be left out),
// then the closing line when there is one. keys_out receives the key each
// line used, values_out its value ("" for keys left out).
int ReadKeyLines(const char* path, const std::vector<KeySpec>& specs, const char* closing,
                 std::vector<std::string>* keys_out, std::vector<std::string>* values_out, std::string* why) {
  std::string text;
  if (!Engine_ReadFile(path, kParamFileLimit, &text, why)) return 0;
  keys_out->assign(specs.size(), "");
  values_out->assign(specs.size(), "");
  size_t next = 0;
  bool closed = false;
  for (const std::string& line : Kernel_SplitLines(text)) {
    if (line.empty()) continue;
    if (closed) {
      *why = std::string("a line after ") + closing + " in " + path;
      return 0;
    }
    if (closing && line == closing) {
      closed = true;
      continue;
    }
    size_t blank = line.find(' ');
    std::string key = line.substr(0, blank);
    std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
    size_t found = next;
    while (found < specs.size() && !Matches(specs[found], key)) ++found;
    if (found == specs.size()) {
      bool earlier = false;
      for (size_t i = 0; i < next; ++i) earlier = earlier || Matches(specs[i], key);
      *why = (earlier ? "key out of order or repeated: " : "unknown key: ") + key.substr(0, 40) + " in " + path;
      return 0;
    }
    for (size_t i = next; i < found; ++i)
      if (!specs[i].optional) {
        *why = std::string("no ") + specs[i].key + " line before " + key + " in " + path;
        return 0;
      }
    if (!ValueUsable(value)) {
      *why = "no usable value for " + key + " in " + path;
      return 0;
    }
    (*keys_out)[found] = key;
    (*values_out)[found] = value;
    next = found + 1;
  }
  for (size_t i = next; i < specs.size(); ++i)
    if (!specs[i].optional) {
      *why = std::string("no ") + specs[i].key + " line in " + path;
      return 0;
    }
  if (closing && !closed) {
    *why = std::string("no closing ") + closing + " line in " + path;
    return 0;
  }
  return 1;
}

bool WholeNumber(const std::string& text, int* out) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || value < 0 || value > 9999) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace

int Engine_ReadFile(const char* path, size_t limit, std::string* out, std::string* why) {
  FILE* file = crt_fopen(path, "rb");
  if (!file) {
    *why = std::string("cannot open ") + path + ": " + Kernel_WhyNotRead(path);
    return 0;
  }
  // Read in pieces, so a small file costs no more than its size and a
  // large one is refused as soon as it passes the limit.
  std::string bytes;
  char piece[64 * 1024];
  size_t got = 0;
  while (bytes.size() <= limit && (got = std::fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    *why = std::string("cannot read ") + path;
    return 0;
  }
  if (bytes.size() > limit) {
    *why = std::string("too large: ") + path;
    return 0;
  }
  *out = std::move(bytes);
  return 1;
}

int Engine_ReadTxtPrnParams(const char* path, TxtPrnParams* out, std::string* why) {
  static const std::vector<KeySpec> specs = {
      {"OUTPUT_ID", nullptr, false}, {"SHEETFILE", nullptr, false}, {"PROPERTYFILE", nullptr, true}};
  std::vector<std::string> keys, values;
  if (!ReadKeyLines(path, specs, "TERMINATE", &keys, &values, why)) return 0;
  if (values[0] != "PRINTER") {
    *why = "OUTPUT_ID is not PRINTER in " + std::string(path);
    return 0;
  }
  out->sheet_file = values[1];
  out->property_file = values[2];
  return 1;
}

int Engine_ReadCshtPrnParams(const char* path, CshtPrnParams* out, std::string* why) {
  static const std::vector<KeySpec> specs = {{"PRINTFLG", nullptr, false},    {"SHEETID", nullptr, false},
                                             {"K3S", "TEXT", false},          {"SHEETREC", nullptr, false},
                                             {"PROPERTYFILE", nullptr, true}};
  std::vector<std::string> keys, values;
  if (!ReadKeyLines(path, specs, "EOF", &keys, &values, why)) return 0;
  if (values[0] != "PRINTER" && values[0] != "VIEW") {
    *why = "PRINTFLG is neither PRINTER nor VIEW in " + std::string(path);
    return 0;
  }
  int sheet_id = 0;
  if (!WholeNumber(values[1], &sheet_id) || VekPrn_OutputClass(sheet_id) != 2) {
    *why = "SHEETID is no sheet kind of the engines in " + std::string(path);
    return 0;
  }
  // The spooler names a calculation sheet K3S and any other kind TEXT.
  if ((sheet_id == kVekSheetCalc) != (keys[2] == "K3S")) {
    *why = keys[2] + " does not go with SHEETID " + values[1] + " in " + path;
    return 0;
  }
  out->to_printer = values[0] == "PRINTER";
  out->sheet_id = sheet_id;
  out->data_word = keys[2];
  out->data_file = values[2];
  out->sheet_file = values[3];
  out->property_file = values[4];
  return 1;
}

int Engine_ReadPrnQdmlParams(const char* path, PrnQdmlParams* out, std::string* why) {
  static const std::vector<KeySpec> specs = {{"PSHEET", nullptr, false},
                                             {"PROPERTY", nullptr, true},
                                             {"DRVNAME", nullptr, true},
                                             {"QDMLNAME", nullptr, false}};
  std::vector<std::string> keys, values;
  if (!ReadKeyLines(path, specs, nullptr, &keys, &values, why)) return 0;
  out->sheet_file = values[0];
  out->property_file = values[1];
  out->converter = values[2];
  out->document = values[3];
  return 1;
}

int Engine_ReadSheet(const char* path, int kind, VekPrintCondition* out, std::string* why) {
  std::string bytes;
  if (!Engine_ReadFile(path, kVekPrintConditionSize, &bytes, why)) return 0;
  if (bytes.size() != kVekPrintConditionSize) {
    *why = std::string("not a print sheet (") + std::to_string(bytes.size()) + " bytes): " + path;
    return 0;
  }
  std::memcpy(out, bytes.data(), kVekPrintConditionSize);
  const int code = out->output_code;
  if (kind ? code != kind : VekPrn_OutputClass(code) != 2) {
    *why = "print sheet of sheet kind " + std::to_string(code) + ", not " +
           (kind ? std::to_string(kind) : std::string("an engine's")) + ": " + path;
    return 0;
  }
  return 1;
}
