#include "toolframe/element_kind.h"

#include <cstdio>
#include <cstdlib>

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
  // In 64 bits, so the most negative kind has an absolute value too.
  long long magnitude = std::llabs(static_cast<long long>(kind));
  bool impossible = (magnitude & 0x8000) != 0;
  long long base = magnitude & ~0x8000LL;
  const char* name = base < kKindCount ? kKindNames[base] : nullptr;
  if (name) {
    std::snprintf(out, kElementKindNameSize, "%s%s", name, impossible ? "(不可能)" : "");
  } else {
    std::snprintf(out, kElementKindNameSize, "未定義[%d]%s", kind, impossible ? "(不可能)" : "");
  }
  return out;
}
