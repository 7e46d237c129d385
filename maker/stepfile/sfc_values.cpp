#include "maker/stepfile/sfc_values.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole text must be the number: "12abc" and "" are refused, as are
// the infinities and NaN that from_chars would take.
bool ParseNumber(std::string_view s, double lo, double hi, double* out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

bool Sfc_Number(const SfcParam& param, double lo, double hi, double* out) {
  return ParseNumber(param.text, lo, hi, out);
}

bool Sfc_Integer(const SfcParam& param, int lo, int hi, int* out) {
  double v = 0;
  if (!ParseNumber(param.text, lo, hi, &v) || v != std::floor(v)) return false;
  *out = static_cast<int>(v);
  return true;
}

bool Sfc_NumberList(const SfcParam& param, int count, double lo, double hi, std::vector<double>* out) {
  std::string_view s = Trim(param.text);
  if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
  s = s.substr(1, s.size() - 2);
  out->clear();
  // Every item costs at least two bytes ("1,"), so a count the text cannot
  // hold is refused before anything is reserved for it.
  if (count < 0 || static_cast<size_t>(count) > s.size() / 2 + 1) return false;
  out->reserve(static_cast<size_t>(count));
  for (;;) {
    const size_t comma = s.find(',');
    double v = 0;
    if (static_cast<int>(out->size()) == count || !ParseNumber(s.substr(0, comma), lo, hi, &v)) return false;
    out->push_back(v);
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return static_cast<int>(out->size()) == count;
}
