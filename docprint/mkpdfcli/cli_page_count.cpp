/*
 * Counts a document's pages by its kind. The drawing check comes first, then the upper-cased
 * extension decides the route. Text and FTF files are counted with the default print condition of
 * kMkPdfCliMachine for their kind. A text is first turned into an FTF in a temporary file.
 * CountFtf writes a sheet record to a temporary file, runs DRVVKFTF with "/PMP:" and a script
 * path, and counts the framing lines of the script it gets back. Images are counted by the image
 * library, and document kinds by a module loaded on each call. Every TempFile deletes its file
 * when it goes, so each early return also removes its files.
 */
#include "docprint/mkpdfcli/cli_page_count.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "base/devdef/device_def.h"
#include "base/dbgprt/dbgprt.h"
#include "docprint/textftf/text_to_ftf.h"
#include "drawlib/drawing_file_check.h"
#include "drawlib/programs.h"
#include "maker/imagefile/imagefile.h"
#include "maker/pagecount/page_count.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/text.h"
#include "platform/user/msgbox.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "toolframe/printsheet/fixed_text.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/temp_names.h"

namespace {

// Each script line equal to one of these words adds one page.
constexpr const char* kFramingWords[] = {"DRVVKPRN_PAGE_CHANGE", "DRVVKPRN_OUTPUT", "DRVVKPRN_END"};

// For example, "plan.ftf" gives "FTF" and a path with no extension gives an empty string; only
// ASCII lower-case letters are changed.
std::string UpperExtension(const std::string& path) {
  const std::string dotted = Path_Split(path).ext;
  if (dotted.empty()) return {};
  std::string ext = dotted.substr(1);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

bool OneOf(const std::string& ext, std::initializer_list<const char*> list) {
  for (const char* e : list)
    if (ext == e) return true;
  return false;
}

// Appends to *out without clearing it. Returns false if the file cannot be opened or a read error
// occurs, and bytes read before an error stay in *out.
bool ReadAll(const char* path, std::string* out) {
  FILE* file = crt_fopen(path, "rb");
  if (!file) return false;
  char buffer[8192];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) out->append(buffer, n);
  const bool read = !std::ferror(file);
  std::fclose(file);
  return read;
}

// True only when every byte was written and the close succeeded; the file is closed even after a
// short write.
bool WriteAll(const char* path, const void* bytes, size_t size) {
  FILE* file = crt_fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// A temporary file of the machine that is removed when it goes.
struct TempFile {
  char path[MAX_PATH] = {};
  bool made = false;
  // made is true only when the name call returns 1, and only then does the destructor delete the
  // file. Copying is deleted, so each file is deleted once.
  TempFile() { made = TmpFile_GetTempFileName(kMkPdfCliMachine, path) == 1; }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (made) DeleteFile(path);
  }
};

// The FTF engine's page script of an FTF file, counted.
int CountFtf(const std::string& ftf, const VekPrintCondition& sheet) {
  // The record's path field holds 80 bytes: a longer path would name
  // another file, so such an FTF goes through a copy in the temporary folder.
  std::optional<TempFile> copy;
  std::string path = ftf;
  // The test uses >=, so a path exactly as long as the field also goes through the copy.
  if (path.size() >= sizeof(VekSheetRecord{}.drawing_path)) {
    std::string bytes;
    copy.emplace();
    // Any failure counts 0 pages; the optional's destructor still deletes a copy that was made.
    if (!copy->made || !ReadAll(ftf.c_str(), &bytes) || !WriteAll(copy->path, bytes.data(), bytes.size())) return 0;
    path = copy->path;
  }
  VekSheetRecord record;
  std::memset(&record, 0, sizeof record);
  FixedText_Put(record.drawing_path, sizeof record.drawing_path, path.c_str());
  // The sheet name comes from the document's own path, not from the temporary copy.
  FixedText_Put(record.sheet_name, sizeof record.sheet_name, Path_FileName(ftf).c_str());
  device_machine_read(sheet.machine_id, &record.device);
  // The whole print condition is copied first, and then only the output code is overridden.
  record.print = sheet;
  // A text's sheet has become an FTF sheet with its FTF file.
  record.print.output_code = kVekSheetFtf;
  // Both temporary files stay alive until the function returns, because the script is read after
  // the engine exits.
  TempFile record_file, script;
  if (!record_file.made || !script.made || !WriteAll(record_file.path, &record, sizeof record)) return 0;
  const std::string pmp = std::string("/PMP:") + script.path;
  const intptr_t code = Exe_Spawn(0, "DRVVKFTF.EXE", "DRVVKFTF.EXE", record_file.path, pmp.c_str(), nullptr);
  // A non-zero exit is logged with its code and the document's path, and then counts 0 pages.
  if (code != 0) {
    DbgPrt_Printf("MKPDFCLI: DRVVKFTF ended with %ld on %s\n", static_cast<long>(code), ftf.c_str());
    return 0;
  }
  std::string text;
  return ReadAll(script.path, &text) ? MkPdfCli_CountScriptPages(text) : 0;
}

int CountByModule(const std::string& document) {
  // The module is loaded and freed on every call. The count is 0 when the module will not load,
  // when the entry point is missing, or when it returns non-zero.
  HMODULE module = LoadLibraryA(kPageCountModuleName);
  if (!module) {
    char text[300];
    std::snprintf(text, sizeof text, "モジュール [%s] がロードできませんでした。\n", kPageCountModuleName);
    MessageBoxA(0, text, "ＰＤＦ作成", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return 0;
  }
  int32_t count = 0;
  const auto proc = reinterpret_cast<VpGetAllPageCountProc>(GetProcAddress(module, "VP_GetAllPageCount"));
  const bool counted = proc && proc(document.c_str(), &count) == 0;
  FreeLibrary(module);
  return counted ? count : 0;
}

}  // namespace

// Example: "DRVVKPRN_PAGE_CHANGE\r\nX\nDRVVKPRN_END" gives 2. The '\r' is dropped before the
// comparison, and a last line without '\n' is still checked.
int MkPdfCli_CountScriptPages(const std::string& script) {
  int pages = 0;
  for (size_t start = 0; start < script.size();) {
    size_t end = script.find('\n', start);
    const size_t next = end == std::string::npos ? script.size() : end + 1;
    if (end == std::string::npos) end = script.size();
    if (end > start && script[end - 1] == '\r') --end;
    const std::string line = script.substr(start, end - start);
    for (const char* word : kFramingWords) pages += line == word;
    start = next;
  }
  return pages;
}

int MkPdfCli_PageCount(const std::string& document) {
  // A drawing counts 1 whatever its extension, because this check comes before the extension is
  // looked at.
  if (VekDb_IsDrawingFile(document.c_str(), 0)) return 1;
  const std::string ext = UpperExtension(document);
  if (ext == "TXT" || ext == "FTF") {
    VekPrintCondition sheet;
    std::memset(&sheet, 0, sizeof sheet);
    // A text reads the text kind's defaults and an FTF the FTF kind's; CountFtf then sets the FTF
    // output code on either.
    VekPrn_QuzDefReadByKind(kMkPdfCliMachine, ext == "TXT" ? kVekSheetText : kVekSheetFtf, 0, &sheet);
    if (ext == "FTF") return CountFtf(document, sheet);
    TempFile ftf;
    // The conversion must return exactly 1; any other result counts 0 pages.
    if (!ftf.made || MkPdf_TextToFtf(document.c_str(), &sheet, ftf.path) != 1) return 0;
    return CountFtf(ftf.path, sheet);
  }
  int32_t images = 0;
  // For these image extensions a failed count gives 0, and no other route is tried.
  if (OneOf(ext, {"JPG", "JPEG", "TIF", "TIFF", "BMP", "PCT", "GIF", "PNG", "PSD"}))
    return GetPageCntImageFile(document.c_str(), &images) == IMGKT_OK ? images : 0;
  // Besides the listed kinds, any file in which the image library finds at least one page is also
  // counted by the module.
  if (OneOf(ext, {"JDF", "CSF", "DOC", "XLS", "PDF"}) ||
      (GetPageCntImageFile(document.c_str(), &images) == IMGKT_OK && images >= 1))
    return CountByModule(document);
  return 1;
}
