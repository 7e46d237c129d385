// Page script sections for the stage's tests: every key the format asks
// for, in its order, with the values a test names and the plot driver's
// usual ones for the rest, so a test states only what it is about.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace prntest {

using KeyList = std::vector<std::pair<const char*, const char*>>;

// Built once and shared. The list's order is the order the keys are written into the initialize
// section.
inline const KeyList& HeaderDefaults() {
  static const KeyList keys = {
      {"VEK_ID", "101"},      {"COPIES", "1"},          {"TITLE", "[t]"},           {"PAPER_X", "297"},
      {"PAPER_Y", "210"},     {"FREE_SIZE", "0"},       {"SCALE_X", "1.000000"},    {"SCALE_Y", "1.000000"},
      {"DOUBLEFACE", "0"},    {"BIND_POS", "0"},        {"BIND_SIZE", "0"},         {"IMAGE_MAX_RES", "0"},
      {"PROPERTY_FILE", "[]"}, {"VECTOR_MERGE", "1"},   {"VECTOR_LINE_ENDCAP", "1"}, {"VECTOR_LINE_JOIN", "1"},
      {"CUTTER", "0"},        {"PLOTTER_CODE", "[101]"}, {"MIRROR", "0"},           {"MATERIAL_CODE", "[101-0-0]"},
      {"DITHER_PAT", "0"},    {"DITHER_MODE", "0"},     {"HEADER_FILE", "[]"},      {"PORT", "[]"},
      {"BOOK", "0"},          {"MONOCHROME", "0"},
  };
  return keys;
}

// The image section's keys with their usual values, in the order they are written.
inline const KeyList& ImageDefaults() {
  static const KeyList keys = {
      {"FILENAME", "[]"},      {"RGB_RED", "0"},        {"RGB_GREEN", "0"},     {"RGB_BLUE", "0"},
      {"OFFSET_SX", "0"},      {"OFFSET_SY", "0"},      {"OFFSET_EX", "0"},     {"OFFSET_EY", "0"},
      {"CLIP_SX", "0"},        {"CLIP_SY", "0"},        {"CLIP_EX", "0"},       {"CLIP_EY", "0"},
      {"KAKUDO_ID", "1"},      {"CLR_2_FLG", "0"},      {"CMS_FILENAME", "[]"}, {"CMS_GAMMUT", "0"},
      {"SHARPNESS_TYPE", "0"}, {"SHARPNESS_RATE", "100"}, {"TRANSPARENCY", "0"}, {"SEETHROUGH", "0"},
      {"SEETHROUGH_RANGE", "0"},
  };
  return keys;
}

// "KEY = value" lines (CR LF) over the defaults, in the defaults' order.
inline std::string Keys(const KeyList& defaults, const std::string& lines) {
  // Parses `lines` at each CR LF. A last line without CR LF runs to the end. Lines without " = "
  // are skipped, and a repeated key keeps its last value.
  std::map<std::string, std::string> given;
  for (size_t at = 0; at < lines.size();) {
    size_t end = lines.find("\r\n", at);
    const std::string line = lines.substr(at, end - at);
    const size_t eq = line.find(" = ");
    if (eq != std::string::npos) given[line.substr(0, eq)] = line.substr(eq + 3);
    at = end == std::string::npos ? lines.size() : end + 2;
  }
  std::string out;
  // Only keys in `defaults` are written, so an unknown key is dropped. "COPIES = 3\r\nFOO = 1"
  // over the header yields COPIES = 3 in its place and no FOO.
  for (const auto& [key, value] : defaults) {
    auto it = given.find(key);
    out += std::string(key) + " = " + (it == given.end() ? value : it->second) + "\r\n";
  }
  return out;
}

// With no lines, every key keeps its default value.
inline std::string InitSection(const std::string& lines = "") {
  return "INITIALIZE_SECTION_START\r\n" + Keys(HeaderDefaults(), lines) + "GO_INITIALIZE\r\nINITIALIZE_SECTION_END\r\n";
}

inline std::string ImageSection(const std::string& lines) {
  return "IMAGE_SECTION_START\r\n" + Keys(ImageDefaults(), lines) + "GO_IMAGE\r\nIMAGE_SECTION_END\r\n";
}

// `records` is put in as given, so each record must end in its own CR LF.
inline std::string DraftSection(const std::string& records) {
  return "DRAFT_SECTION_START\r\nGO_DRAFT\r\n" + records + "FINISH_DRAFT\r\nDRAFT_SECTION_END\r\n";
}

}  // namespace prntest
