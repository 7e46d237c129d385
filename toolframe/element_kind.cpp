#include "toolframe/element_kind.h"

#include <cstdio>

namespace {

const char* const kKindNames[] = {
    nullptr,          "点",           "線分",           "円弧",     "円",
    "ペイント付き円", "ポリライン",   "文字列",         "円付き文字列", "マーク",
    "引出し線",       "寸法線",       "円弧寸法線",     "集合図形", "登録図形",
    "スプライン",     "塗り潰し図形", "等高線",         "クロソイド曲線", "シンボル",
    nullptr,          "ﾌﾟﾛｸﾞﾗﾑｽﾄｯﾌﾟ", "強制ｽﾄｯﾌﾟ",
};
constexpr int kKindCount = sizeof(kKindNames) / sizeof(kKindNames[0]);

}  // namespace

char* VekDb_ElementKindName(int32_t kind, char* out) {
  if (!out) return out;
  // Records keep a kind's sign apart from its flags: the magnitude names it
  // and bit 0x8000 of the magnitude marks it impossible. 64 bits, so that
  // the magnitude of INT32_MIN does not overflow.
  const int64_t magnitude = kind < 0 ? -static_cast<int64_t>(kind) : kind;
  const bool impossible = (magnitude & 0x8000) != 0;
  const int64_t base = magnitude & ~int64_t{0x8000};
  const char* name = base < kKindCount ? kKindNames[base] : nullptr;
  const char* mark = impossible ? "(不可能)" : "";
  if (name) {
    std::snprintf(out, kElementKindNameSize, "%s%s", name, mark);
  } else {
    std::snprintf(out, kElementKindNameSize, "未定義[%d]%s", static_cast<int>(kind), mark);
  }
  return out;
}
