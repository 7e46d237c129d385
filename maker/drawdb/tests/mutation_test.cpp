// Damaged drawing files: seeded, bounded rounds of byte flips, truncations
// and changed length words over small fixtures. Every input either fails to
// parse with a reason or parses into a drawing that checks, dumps and writes
// back without reading outside what it holds (the sanitizer build watches).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"

namespace {

std::vector<DrawDbBytes> Fixtures() {
  DrawDbDrawing kinds, empty, step;
  DrawDb_BuildKindsSample(&kinds);
  DrawDb_InitNewDefaults(&empty);
  DrawDb_InitNewDefaults(&step);
  DrawDb_SetExtendLevel(&step, "STEP");
  for (int i = 0; i < 20; ++i) step.step_angles[i] = 0.1 * (i + 1);
  DrawDb_Append(&step, DrawDbRecordBuilder(7, 1, 1, 0).F64(0).F64(0).F64(1).F64(0).F64(0).Text("ABC").Bytes());
  return {DrawDb_Serialize(kinds), DrawDb_Serialize(empty), DrawDb_Serialize(step)};
}

// Reads a file image the way every consumer does; false when refused.
bool ReadsCleanly(const DrawDbBytes& bytes) {
  DrawDbDrawing d;
  std::string error;
  if (!DrawDb_Parse(bytes.data(), bytes.size(), &d, &error)) {
    EXPECT_FALSE(error.empty());
    return false;
  }
  DrawDb_CheckConsistency(d);
  DrawDb_DumpText(d);
  // What parsed is a drawing: it writes back into a file that parses again.
  const DrawDbBytes again = DrawDb_Serialize(d);
  DrawDbDrawing back;
  EXPECT_TRUE(DrawDb_Parse(again.data(), again.size(), &back, &error)) << error;
  return true;
}

template <typename T>
void PutAt(DrawDbBytes& bytes, size_t at, T value) {
  if (at + sizeof value <= bytes.size()) std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The file offsets of the length words a damaged file gets wrong: the
// directory's counts, every section's offset, length and count, the index
// entries, and the record words that say how much follows (text lengths of
// kinds 7 and 8, the kind word itself).
std::vector<size_t> LengthWords(const DrawDbBytes& bytes) {
  std::vector<size_t> at = {kDrawDbBlock + 8, kDrawDbBlock + 12, kDrawDbBlock + 16, kDrawDbBlock + 18};
  DrawDbDirectory dir;
  std::memcpy(&dir, bytes.data() + kDrawDbBlock, sizeof dir);
  size_t records = 0;
  std::vector<DrawDbIndexEntry> index;
  for (unsigned s = 0; s < dir.section_count && s < kDrawDbMaxSections; ++s) {
    const size_t entry = kDrawDbBlock + 32 + 16 * s;
    for (size_t field = 4; field < 16; field += 4) at.push_back(entry + field);
    const DrawDbSection& sec = dir.sections[s];
    if (sec.id == kSecRecords) records = sec.offset;
    if (sec.id == kSecIndex)
      for (uint32_t i = 0; i < sec.count; ++i) {
        at.push_back(sec.offset + 8 * i);
        at.push_back(sec.offset + 8 * i + 4);
        DrawDbIndexEntry e;
        std::memcpy(&e, bytes.data() + sec.offset + 8 * i, sizeof e);
        index.push_back(e);
      }
  }
  for (const DrawDbIndexEntry& e : index) {
    if (!e.length) continue;
    const size_t r = records + e.offset;
    int16_t kind = 0;
    std::memcpy(&kind, bytes.data() + r, 2);
    at.push_back(r);
    if (kind == 7) at.push_back(r + 48);
    if (kind == 8) at.push_back(r + 32);
  }
  return at;
}

TEST(DrawDbMutation, DamagedFilesReadOrFailCleanly) {
  std::mt19937 rng(20261213);
  const uint32_t values[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
  int read = 0, refused = 0;
  for (const DrawDbBytes& good : Fixtures()) {
    ASSERT_TRUE(ReadsCleanly(good));
    const std::vector<size_t> words = LengthWords(good);
    for (int round = 0; round < 300; ++round) {
      DrawDbBytes bad = good;
      switch (round % 3) {
        case 0:  // byte flips, most in the directory and the sections' heads
          for (int i = 1 + static_cast<int>(rng() % 6); i > 0; --i) {
            size_t at = rng() % 2 ? kDrawDbBlock + rng() % 512 : rng() % bad.size();
            bad[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
          }
          break;
        case 1:  // a cut anywhere, or a block more or less
          if (rng() % 2) bad.resize(rng() % bad.size());
          else bad.resize(bad.size() + (rng() % 2 ? kDrawDbBlock : 0) - (rng() % 2 ? kDrawDbBlock : 0));
          break;
        default: {  // a length word set to an edge value or one off
          const size_t at = words[rng() % words.size()];
          uint32_t old = 0;
          std::memcpy(&old, bad.data() + at, std::min<size_t>(4, bad.size() - at));
          const uint32_t v = rng() % 3 ? values[rng() % std::size(values)] : old + (rng() % 2 ? 1 : -1);
          if (rng() % 2) PutAt<uint16_t>(bad, at, static_cast<uint16_t>(v));
          else PutAt<uint32_t>(bad, at, v);
          break;
        }
      }
      if (ReadsCleanly(bad)) ++read;
      else ++refused;
    }
  }
  // Both outcomes occur: the rounds reach the checks and get past them.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
