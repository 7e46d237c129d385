#include "maker/idlist/idlist_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/kernel/crt.h"

struct IdList {
  std::vector<uint32_t> counts;
  std::vector<uint64_t> starts;  // index of each group's first number
  std::vector<int32_t> numbers;
  int64_t group = -1;            // selected, 0-based
  uint64_t next = 0;
  uint64_t end = 0;
};

namespace {

// Stores v little-endian at p and returns the place after it.
uint8_t* PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  return p + 4;
}
uint32_t GetU32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The whole file; false when it cannot be read or is larger than a list of
// 2^31 numbers can be.
bool ReadAll(const char* path, std::vector<uint8_t>* out) {
  crt_stat_t st{};
  if (crt_stat(path, &st) != 0 || st.size < 0 || st.size > (int64_t{1} << 33)) return false;
  File f(crt_fopen(path, "rb"));
  if (!f) return false;
  out->resize(static_cast<size_t>(st.size));
  if (!out->empty() && std::fread(out->data(), 1, out->size(), f.get()) != out->size()) return false;
  // The file grew since it was measured: it is being written, not ours yet.
  return std::fgetc(f.get()) == EOF;
}

}  // namespace

int Idl_WriteFile(const char* path, const std::vector<std::vector<int32_t>>& groups) {
  if (!path || groups.size() > kIdlMaxGroups) return -1;
  // Sized once: a sheet's list holds every element of the drawing, and
  // growing it a byte at a time was a third of the sort.
  size_t numbers = 0;
  for (const auto& g : groups) numbers += g.size();
  std::vector<uint8_t> bytes(8 + 4 * (1 + groups.size() + numbers));
  std::memcpy(bytes.data(), kIdlMagic, 8);
  uint8_t* p = PutU32(bytes.data() + 8, static_cast<uint32_t>(groups.size()));
  for (const auto& g : groups) p = PutU32(p, static_cast<uint32_t>(g.size()));
  for (const auto& g : groups)
    for (int32_t n : g) p = PutU32(p, static_cast<uint32_t>(n));
  FILE* f = crt_fopen(path, "wb");
  if (!f) return -1;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    crt_remove(path);
    return -1;
  }
  return 0;
}

IdList* idlist_read_start(const char* path) {
  if (!path) return nullptr;
  std::vector<uint8_t> bytes;
  if (!ReadAll(path, &bytes) || bytes.size() < 12 || std::memcmp(bytes.data(), kIdlMagic, 8) != 0)
    return nullptr;
  const uint32_t groups = GetU32(bytes.data() + 8);
  if (groups > kIdlMaxGroups) return nullptr;
  const uint64_t head = 12 + 4 * uint64_t{groups};
  if (bytes.size() < head) return nullptr;
  auto list = std::make_unique<IdList>();
  uint64_t total = 0;
  for (uint32_t g = 0; g < groups; ++g) {
    uint32_t c = GetU32(bytes.data() + 12 + 4 * g);
    list->counts.push_back(c);
    list->starts.push_back(total);
    total += c;
  }
  // Counts must account for every byte: no more, no fewer.
  if (bytes.size() - head != total * 4) return nullptr;
  list->numbers.resize(total);
  for (uint64_t i = 0; i < total; ++i) {
    int32_t n = static_cast<int32_t>(GetU32(bytes.data() + head + 4 * i));
    if (n < 1) return nullptr;
    list->numbers[i] = n;
  }
  return list.release();
}

int idlist_read_count(IdList* list, int group) {
  if (!list) return 0;
  list->group = -1;
  list->next = list->end = 0;
  if (group < 1 || static_cast<size_t>(group) > list->counts.size()) return 0;
  list->group = group - 1;
  list->next = list->starts[group - 1];
  list->end = list->next + list->counts[group - 1];
  return static_cast<int>(list->counts[group - 1]);
}

int idlist_read(IdList* list, int32_t* number) {
  if (!list || !number || list->next >= list->end) return 0;
  *number = list->numbers[list->next++];
  return 1;
}

int idlist_read_end(IdList* list) {
  if (!list) return -1;
  delete list;
  return 0;
}
