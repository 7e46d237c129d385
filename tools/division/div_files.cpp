/*
 * Reads and writes the job's parameter record and the part list as raw byte images of the packed
 * structures. Reading loads the whole file, checks its exact size (or a whole number of records),
 * then checks that every path field holds its NUL. The parameter record is written with one
 * fwrite. The part list is written to a temporary file, and only a complete write is moved over
 * the old list.
 */
#include "tools/division/div_files.h"

#include <cstdio>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"

namespace {

// The whole file, or false when it cannot be opened or read.
bool ReadAll(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* file = crt_fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes->clear();
  uint8_t chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

}  // namespace

bool DivFile_PutPath(char* field, size_t size, const std::string& path) {
  std::memset(field, 0, size);
  // One byte is kept for the NUL, so a 100-byte field takes at most 99 characters. A longer path
  // leaves the field all zeros from the memset.
  if (path.size() + 1 > size) return false;
  std::memcpy(field, path.data(), path.size());
  return true;
}

// The NUL is searched for only within the field's own bytes, so a field without one is caught
// before string code can run into the next field.
bool DivFile_PathFits(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

bool VekLSeatInf_Make(VekLSeatInf* inf, const std::string& drawing, const std::string& print_sheet,
                      const DivTable& table, const std::string& end_list) {
  std::memset(inf, 0, sizeof *inf);
  inf->table = table;
  // All three paths are written even when an earlier one fails, so each field ends either filled
  // or cleared.
  const bool ok = DivFile_PutPath(inf->drawing, sizeof inf->drawing, drawing);
  const bool ps = DivFile_PutPath(inf->print_sheet, sizeof inf->print_sheet, print_sheet);
  const bool end = DivFile_PutPath(inf->end_list, sizeof inf->end_list, end_list);
  return ok && ps && end;
}

int VekLSeatInf_Write(const std::string& path, const VekLSeatInf& inf) {
  FILE* file = crt_fopen(path.c_str(), "wb");
  if (!file) {
    DbgPrt_Printf("DivideSheet_CutInfFile fopen Error [%s]\n", path.c_str());
    return -1;
  }
  bool ok = std::fwrite(&inf, 1, sizeof inf, file) == sizeof inf;
  // fclose is checked too, because buffered bytes may only be written at close.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    DbgPrt_Printf("DivideSheet_CutInfFile fwrite Error [%s]\n", path.c_str());
    return -2;
  }
  return 0;
}

std::string VekLSeatInf_Read(const std::string& path, VekLSeatInf* inf) {
  std::vector<uint8_t> bytes;
  if (!ReadAll(path, &bytes)) return "cannot read " + path;
  if (bytes.size() != sizeof *inf)
    return path + " holds " + std::to_string(bytes.size()) + " bytes, not " + std::to_string(sizeof *inf);
  std::memcpy(inf, bytes.data(), sizeof *inf);
  if (!DivFile_PathFits(inf->drawing, sizeof inf->drawing) ||
      !DivFile_PathFits(inf->print_sheet, sizeof inf->print_sheet) ||
      !DivFile_PathFits(inf->end_list, sizeof inf->end_list))
    return path + ": a path runs past its field";
  return {};
}

std::string DivEnd_Read(const std::string& path, std::vector<DivEndRecord>* records) {
  records->clear();
  std::vector<uint8_t> bytes;
  if (!ReadAll(path, &bytes)) return "cannot read the part list " + path;
  if (bytes.size() % sizeof(DivEndRecord) != 0)
    return "the part list " + path + " holds " + std::to_string(bytes.size()) + " bytes, not whole records of " +
           std::to_string(sizeof(DivEndRecord));
  std::vector<DivEndRecord> read(bytes.size() / sizeof(DivEndRecord));
  // The copy is skipped for an empty file, since data() of an empty vector may be null.
  if (!read.empty()) std::memcpy(read.data(), bytes.data(), bytes.size());
  for (size_t i = 0; i < read.size(); ++i) {
    if (!DivFile_PathFits(read[i].drawing, sizeof read[i].drawing) ||
        !DivFile_PathFits(read[i].print_sheet, sizeof read[i].print_sheet))
      return "the part list " + path + ": record " + std::to_string(i + 1) + " has a path without its end";
  }
  *records = std::move(read);
  return {};
}

std::string DivEnd_Write(const std::string& path, const std::vector<DivEndRecord>& records) {
  char temp[MAX_PATH];
  // snprintf returns the length it needed. A result of MAX_PATH or more means the temporary name
  // "<path>.<pid in hex>.new~" was cut short.
  if (std::snprintf(temp, sizeof temp, "%s.%lX.new~", path.c_str(),
                    static_cast<unsigned long>(GetCurrentProcessId())) >= MAX_PATH)
    return "the part list's path is too long: " + path;
  FILE* file = crt_fopen(temp, "wb");
  if (!file) return std::string("cannot create ") + temp;
  const size_t bytes = records.size() * sizeof(DivEndRecord);
  // An empty list skips fwrite and leaves an empty file.
  bool ok = bytes == 0 || std::fwrite(records.data(), 1, bytes, file) == bytes;
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  // The rename is only tried when writing, flushing and closing all succeeded, and it replaces an
  // existing list.
  ok = ok && MoveFileEx(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!ok) {
    // Any failure removes the temporary file and leaves the old list as it was.
    DeleteFile(temp);
    return "cannot write the part list " + path;
  }
  return {};
}
