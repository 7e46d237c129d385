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
  // Records keep the kind's sign: a negative kind of a known kind names it.
  // Any other value is named by its low 15 bits, and bit 0x8000 (a 16-bit
  // kind read as negative) marks it impossible.
  const char* name = nullptr;
  bool impossible = false;
  if (kind < 0 && kind > -kKindCount) name = kKindNames[-kind];
  if (!name) {
    int32_t base = kind & 0x7FFF;
    impossible = (kind & 0x8000) != 0;
    name = base < kKindCount ? kKindNames[base] : nullptr;
  }
  if (name) {
    std::snprintf(out, kElementKindNameSize, "%s%s", name, impossible ? "(不可能)" : "");
  } else {
    std::snprintf(out, kElementKindNameSize, "未定義[%d]%s", kind, impossible ? "(不可能)" : "");
  }
  return out;
}
