// Seeded damage to a good file image, for tests that feed readers and
// players what a broken disk, a cut transfer or a hostile sender gives
// them: bit flips, truncations and length words set to values that lie.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// A length, size or count field of the image: its offset and width (2 or 4).
struct LengthWord {
  size_t at;
  int width;
};

// Values that make a length lie: none, too small to hold a header, one off,
// a multiple, and the ends of the signed and unsigned ranges.
inline uint32_t LyingLength(uint32_t old, std::mt19937& rng) {
  const uint32_t fixed[] = {0, 1, 2, 3, 4, 6, 8, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
  switch (rng() % 4) {
    case 0: return fixed[rng() % (sizeof fixed / sizeof fixed[0])];
    case 1: return old + 1 + rng() % 8;
    case 2: return old - 1 - rng() % 8;
    default: return old * (2 + rng() % 3);
  }
}

inline void PutWord(std::vector<uint8_t>& b, const LengthWord& w, uint32_t v) {
  if (w.at + static_cast<size_t>(w.width) > b.size()) return;
  if (w.width == 2) {
    uint16_t s = static_cast<uint16_t>(v);
    std::memcpy(b.data() + w.at, &s, 2);
  } else {
    std::memcpy(b.data() + w.at, &v, 4);
  }
}

inline uint32_t GetWord(const std::vector<uint8_t>& b, const LengthWord& w) {
  if (w.at + static_cast<size_t>(w.width) > b.size()) return 0;
  uint32_t v = 0;
  std::memcpy(&v, b.data() + w.at, static_cast<size_t>(w.width));
  return v;
}

// One damaged copy of good: a few bit flips, a cut, one or two lying length
// words (from words, or any aligned word of the image), or a mix.
// `keep` leading bytes are left alone when flipping (a magic number that
// would only make every round fail at the first check).
inline std::vector<uint8_t> Mutate(const std::vector<uint8_t>& good, const std::vector<LengthWord>& words,
                                   std::mt19937& rng, size_t keep = 0) {
  std::vector<uint8_t> t = good;
  if (t.empty()) return t;
  int kind = static_cast<int>(rng() % 5);
  auto flip = [&] {
    size_t span = t.size() > keep ? t.size() - keep : t.size();
    size_t at = (t.size() > keep ? keep : 0) + rng() % span;
    t[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
  };
  auto lie = [&] {
    LengthWord w;
    if (!words.empty() && rng() % 4 != 0) {
      w = words[rng() % words.size()];
    } else {
      w = LengthWord{(rng() % t.size()) & ~size_t{1}, rng() % 2 ? 4 : 2};
    }
    PutWord(t, w, LyingLength(GetWord(t, w), rng));
  };
  switch (kind) {
    case 0:
      for (int i = 0, n = 1 + static_cast<int>(rng() % 4); i < n; ++i) flip();
      break;
    case 1:
      t.resize(rng() % t.size());
      break;
    case 2:
      lie();
      break;
    case 3:
      lie();
      lie();
      break;
    default:
      lie();
      flip();
      if (rng() % 2) t.resize(t.size() - rng() % (t.size() / 4 + 1));
      break;
  }
  return t;
}
