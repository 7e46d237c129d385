/*
 * Reads and checks the parameter file of the PDF maker client. Each line has its '\r' removed, is
 * checked for length, has its comment cut off and is trimmed. Before "FILES", each line is a
 * key=value assignment over the struct's defaults; after "FILES", each line is a document path.
 * The check tests the values' ranges, and the paper size is computed from a paper descriptor and
 * rounded. The property file is read as two fixed fields.
 */
#include "docprint/mkpdfcli/cli_params.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/crt.h"
#include "platform/kernel/text.h"
#include "spooler/vek_str.h"
#include "toolframe/geometry/plane.h"
#include "toolframe/placement/paper_sizes.h"

namespace {

// The property file is read as two fields of this size, 520 bytes in all.
constexpr size_t kPropertyField = 260;

// The line without its comment, trimmed.
std::string Clean(const std::string& line) {
  // Everything from the first "//" on is dropped, so a value that contains "//" is cut there.
  std::string text = line.substr(0, line.find("//"));
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  VekStr_Trim(buffer.data());
  return buffer.data();
}

// Fields are numbered from 1 and split at '='; a failed split gives an empty string. For example,
// "PAPERDIR = 2" gives "PAPERDIR" and "2".
std::string Field(const std::string& line, int n) {
  std::vector<char> out(line.size() + 1, '\0');
  if (VekStr_GetField(line.c_str(), n, out.data(), '=', out.size()) != 0) return {};
  VekStr_Trim(out.data());
  return out.data();
}

// Parses in base 10: "12abc" gives 12, and a value that is not a number gives 0.
int Int(const std::string& v) { return static_cast<int>(std::strtol(v.c_str(), nullptr, 10)); }

}  // namespace

MkPdfCliParams MkPdfCli_ParseParams(const std::string& bytes) {
  MkPdfCliParams p;
  bool in_files = false;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    if (end > start && bytes[end - 1] == '\r') --end;
    const std::string raw = bytes.substr(start, end - start);
    start = next;
    // An overlong line is skipped, but the flag makes the check fail; parsing still goes on so the
    // rest of the file is read.
    if (raw.size() > kMkPdfCliLineMax) {
      p.oversized = true;
      continue;
    }
    const std::string line = Clean(raw);
    if (line.empty()) continue;
    // After FILES no key is recognised any more, and a path line is not split at '='.
    if (in_files) {
      if (line.size() > kMkPdfCliPathMax) p.oversized = true;
      else p.files.push_back(line);
      continue;
    }
    // An unknown key matches no branch and is ignored.
    const std::string key = Field(line, 1), value = Field(line, 2);
    auto is = [&key](const char* name) { return Kernel_EqualNoCase(key, name); };
    // The value on the FILES line is ignored.
    if (is("FILES")) in_files = true;
    else if (is("PAPERSIZEID")) p.paper_size_id = Int(value);
    else if (is("PAPERSIZENO")) p.paper_size_no = Int(value);
    else if (is("PAPERDIR")) p.paper_dir = Int(value);
    else if (is("CENTERID")) p.center_id = Int(value);
    else if (is("PAPERHIGHT")) p.paper_height = std::atof(value.c_str());
    else if (is("PAPERWIDTH")) p.paper_width = std::atof(value.c_str());
    else if (is("PPTFILE")) p.ppt_file = value;
    else if (is("SCALEID")) p.scale_id = Int(value);
    else if (is("YOHAKU")) p.margin = Int(value);
    else if (is("PAGENUM")) p.page_num = Int(value);
    else if (is("PAGENOSTT")) p.page_no_start = Int(value);
    else if (is("PAGENO_UD")) p.page_no_ud = Int(value);
    else if (is("PAGENO_LCR")) p.page_no_lcr = Int(value);
  }
  return p;
}

bool MkPdfCli_CheckParams(const MkPdfCliParams& p) {
  if (p.oversized) return false;
  // Only ids 1 to 3 are accepted; the size number is checked only for the series kinds 2 and 3,
  // and the direction is checked for every kind.
  if (p.paper_size_id < 1 || p.paper_size_id > 3) return false;
  if (p.paper_size_id != 1 && (p.paper_size_no < 0 || p.paper_size_no > 6)) return false;
  if (p.paper_dir != 1 && p.paper_dir != 2) return false;
  if (p.center_id != 1 && p.center_id != 2) return false;
  // A free size needs both dimensions greater than zero.
  if (p.paper_size_id == 1 && !(p.paper_height > 0 && p.paper_width > 0)) return false;
  if (p.scale_id < -3 || p.scale_id > 0) return false;
  if (p.page_no_ud != 1 && p.page_no_ud != 2) return false;
  return p.page_no_lcr >= 1 && p.page_no_lcr <= 3;
}

void MkPdfCli_PaperSize(const MkPdfCliParams& p, int* width, int* height) {
  VekPaperDesc paper;
  std::memset(&paper, 0, sizeof paper);
  paper.paper_kind = static_cast<int16_t>(p.paper_size_id);
  // Only the custom kind takes the millimetre sizes; every other kind passes direction and size
  // number.
  if (p.paper_size_id == kVekPaperKindCustom) {
    paper.size.custom.width_mm = static_cast<float>(p.paper_width);
    paper.size.custom.height_mm = static_cast<float>(p.paper_height);
  } else {
    paper.size.series.orientation = static_cast<uint16_t>(p.paper_dir);
    paper.size.series.number = static_cast<uint16_t>(p.paper_size_no);
  }
  double h = 0, w = 0;
  // The call fills height first, then width.
  VekPrn_PaperSize(&paper, &h, &w);
  *width = static_cast<int>(Math_RoundHalfAway(w));
  *height = static_cast<int>(Math_RoundHalfAway(h));
}

bool MkPdfCli_ReadPropertyFile(const char* path, std::string* pdf, std::string* job_options) {
  FILE* file = crt_fopen(path, "rb");
  if (!file) return false;
  // The buffer is zeroed, so a short file leaves zeros in its fields and still counts as read;
  // only a stream error returns false.
  char bytes[2 * kPropertyField] = {};
  std::fread(bytes, 1, sizeof bytes, file);
  const bool read = !std::ferror(file);
  std::fclose(file);
  // Nothing in the file promises a terminator: each field ends at its last byte.
  bytes[kPropertyField - 1] = '\0';
  bytes[2 * kPropertyField - 1] = '\0';
  *pdf = bytes;
  *job_options = bytes + kPropertyField;
  return read;
}
