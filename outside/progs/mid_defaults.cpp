/*
 * Reads and writes a fixed set of a machine's ini settings, each with a fallback value.
 * Progs_DefaultsText opens the machine's ini, reads every key in table order, closes it, and gives
 * one "SECTION Key=value" line per key. Progs_SetDefault takes "Key=number", finds the key by name
 * alone, and writes it to the section the table gives.
 */
#include <strings.h>

#include <cerrno>
#include <cstdlib>

#include "maker/settings/settings.h"
#include "outside/progs/progs.h"

namespace {

struct DefaultKey {
  const char* section;
  const char* key;
  int fallback;
};

// The keys VEKDEF owns, with the values a machine has without them.
constexpr DefaultKey kKeys[] = {
    {"SPL", "SplMode", 1}, {"SPL", "ProgressBar", 1}, {"SPL", "VekPen", 0},
    {"DEF", "Count", 1},   {"DEF", "HardInner", 0},
};

}  // namespace

std::string Progs_DefaultsText(int mid) {
  std::string text;
  VekIni_ReadMidIni_Open(mid);
  for (const DefaultKey& k : kKeys) {
    char value[64];
    // A missing key reads as its fallback, so a machine without ProgressBar gives "SPL
    // ProgressBar=1".
    VekIni_ReadMidIni(k.section, k.key, std::to_string(k.fallback).c_str(), value, sizeof value);
    text += std::string(k.section) + " " + k.key + "=" + value + "\n";
  }
  VekIni_ReadMidIni_Close();
  return text;
}

void Progs_PrintDefaults(int mid, FILE* out) { std::fputs(Progs_DefaultsText(mid).c_str(), out); }

int Progs_SetDefault(int mid, const char* assignment, std::string* why) {
  std::string text(assignment);
  size_t eq = text.find('=');
  const DefaultKey* key = nullptr;
  for (const DefaultKey& k : kKeys)
    if (eq != std::string::npos && strcasecmp(text.substr(0, eq).c_str(), k.key) == 0) key = &k;
  if (!key) {
    *why = "unknown setting '" + text.substr(0, eq) + "'";
    return 0;
  }
  std::string value = text.substr(eq + 1);
  char* end = nullptr;
  errno = 0;
  long number = std::strtol(value.c_str(), &end, 10);
  // Overflow shows in errno; values must also lie between -99999 and 99999, so "12x", "" and
  // "100000" are refused.
  if (value.empty() || *end || errno || number < -99999 || number > 99999) {
    *why = "the value of " + std::string(key->key) + " is no whole number";
    return 0;
  }
  // The write happens only if opening succeeded, while the close is called either way.
  int stored = VekIni_WriteMidIni_Open(mid) &&
               VekIni_WriteMidIni(key->section, key->key, std::to_string(number).c_str());
  VekIni_WriteMidIni_Close();
  if (!stored) *why = "the machine's ini file cannot be written";
  return stored;
}
