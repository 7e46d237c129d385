#include "driver/plot/drv_param.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/plot/drv_trace.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// One whole line without its LF and a CR before it; false at the end.
bool ReadLine(FILE* file, std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(char(c));
  }
  if (!any) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// Key and value of a "KEY = VALUE" line; false for a line that does not
// split (no blank before the equals sign, or a key longer than the field).
bool Split(const std::string& line, std::string* key, std::string* value) {
  size_t i = 0;
  while (i < line.size() && Blank(line[i])) ++i;
  const size_t key_start = i;
  while (i < line.size() && !Blank(line[i])) ++i;
  if (i == key_start || i - key_start > size_t(kVekDrvKeyMax)) return false;
  *key = line.substr(key_start, i - key_start);
  const size_t blanks = i;
  while (i < line.size() && Blank(line[i])) ++i;
  if (i == blanks || i >= line.size() || line[i] != '=') return false;
  ++i;
  while (i < line.size() && Blank(line[i])) ++i;
  *value = line.substr(i);
  return true;
}

// A path value less its first and last characters (the brackets, whatever
// they are) into its field; false when it does not fit whole.
bool StorePath(const char* key, const std::string& value, char out[kVekDrvPathSize]) {
  std::string path = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
  if (path.size() >= size_t(kVekDrvPathSize)) {
    VekDrv_Trace("VekDrv_ParamRead %s Error: path of %zu bytes does not fit [%.60s...]\n", key, path.size(),
                 path.c_str());
    return false;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

// The leading digits of a value (with its sign), as a decimal number that
// stays within long.
long LeadingNumber(const std::string& value) {
  const char* p = value.c_str();
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (n < 1000000) n = n * 10 + (*p - '0');
  return negative ? -n : n;
}

void TraceShort() { VekDrv_Trace("パラメータが不足しています\n"); }

}  // namespace

int VekDrv_ParamKeyCode(const char* key) {
  static const struct {
    const char* key;
    int code;
  } kKeys[] = {{"ALLCOUNT", kVekDrvKeyAllCount},   {"DESTINATION", kVekDrvKeyDestination},
               {"PPTFILE", kVekDrvKeyPptFile},     {"DRAFTFILE", kVekDrvKeyDraftFile},
               {"SHEETFILE", kVekDrvKeySheetFile}, {"JOB", kVekDrvKeyJob},
               {"JOBPART", kVekDrvKeyJobPart}};
  if (!key) return 0;
  for (const auto& k : kKeys)
    if (std::strcmp(key, k.key) == 0) return k.code;
  return 0;
}

int VekDrv_ParamReadHeader(FILE* file, VekDrvParamHeader* header) {
  bool count_seen = false, destination_seen = false, ppt_seen = false;
  std::string line, key, value, count_text;
  long count = 0;
  while (!(count_seen && destination_seen && ppt_seen)) {
    if (!ReadLine(file, &line)) {
      TraceShort();
      return kVekDrvParamShort;
    }
    if (!Split(line, &key, &value)) continue;
    switch (VekDrv_ParamKeyCode(key.c_str())) {
      case kVekDrvKeyAllCount:
        count = LeadingNumber(value);
        count_text = value;
        count_seen = true;
        break;
      case kVekDrvKeyDestination:
        if (!StorePath("DESTINATION", value, header->destination)) return kVekDrvParamBad;
        destination_seen = true;
        break;
      case kVekDrvKeyPptFile:
        if (!StorePath("PPTFILE", value, header->ppt_file)) return kVekDrvParamBad;
        ppt_seen = true;
        break;
      case kVekDrvKeyJob:
      case kVekDrvKeyJobPart:
        // A name that does not fit only leaves the run without one.
        if (!StorePath("JOB", value, header->job)) header->job[0] = 0;
        header->job_part = VekDrv_ParamKeyCode(key.c_str()) == kVekDrvKeyJobPart;
        break;
      default:
        break;
    }
  }
  // The sheet count is a signed 16-bit value sizing the sheet table: a
  // count the table cannot hold ends the job rather than wrapping round.
  if (count < 1 || count > 32767) {
    VekDrv_Trace("VekDrv_ParamReadHeader ALLCOUNT Error [%s]\n", count_text.c_str());
    return kVekDrvParamBad;
  }
  header->count = int16_t(count);
  return kVekDrvParamDone;
}

int VekDrv_ParamReadEntries(FILE* file, std::vector<VekDrvSheetEntry>* table, int count) {
  table->assign(size_t(count > 0 ? count : 0), VekDrvSheetEntry{});
  bool drawing_seen = false, sheet_seen = false;
  std::string line, key, value;
  for (int done = 0; done < count;) {
    if (!ReadLine(file, &line)) {
      TraceShort();
      return kVekDrvParamShort;
    }
    if (!Split(line, &key, &value)) continue;
    VekDrvSheetEntry& entry = (*table)[size_t(done)];
    switch (VekDrv_ParamKeyCode(key.c_str())) {
      case kVekDrvKeyDraftFile:
        if (!StorePath("DRAFTFILE", value, entry.drawing)) return kVekDrvParamBad;
        drawing_seen = true;
        break;
      case kVekDrvKeySheetFile:
        if (!StorePath("SHEETFILE", value, entry.sheet)) return kVekDrvParamBad;
        sheet_seen = true;
        break;
      default:
        break;
    }
    if (drawing_seen && sheet_seen) {
      drawing_seen = sheet_seen = false;
      ++done;
    }
  }
  return kVekDrvParamDone;
}

int VekDrv_ParamRead(const char* path, VekDrvParamFile* param) {
  FILE* file = path && *path ? crt_fopen(path, "rb") : nullptr;
  if (!file) {
    // Whoever started the driver learns which file and why.
    const std::string why = Kernel_ErrorText(GetLastError());
    VekDrv_Trace("VekDrv_ParamRead fopen Error: cannot open the parameter file %s: %s\n", path ? path : "",
                 why.c_str());
    return 0;
  }
  int rc = VekDrv_ParamReadHeader(file, &param->header);
  if (rc == kVekDrvParamDone) rc = VekDrv_ParamReadEntries(file, &param->sheets, param->header.count);
  std::fclose(file);
  return rc;
}
