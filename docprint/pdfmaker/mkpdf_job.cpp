// The PDF maker's job: the five exports of mkpdf.h over the document job
// engine's PDF variant. One job at a time on the computer (the named mutex),
// one call at a time in the process (the library's lock).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "docprint/docjob/doc_job.h"
#include "docprint/docjob/doc_job_internal.h"
#include "docprint/pdfmaker/include/mkpdf.h"
#include "docprint/pdfmaker/mkpdf_job.h"
#include "docprint/pdfmaker/mkpdf_page.h"
#include "driver/printout/pdf/pdf_temp_name.h"
#include "platform/kernel/com.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/text.h"
#include "platform/kernel/threads.h"
#include "platform/user/x11/presenter.h"
#include "spooler/dos_delete.h"
#include "spooler/printobj/print_object.h"
#include "spooler/state/vek_state.h"
#include "toolframe/dos_files.h"

namespace {

constexpr long kMachine = 12003;
constexpr const char* kMutexName = "VekMakePDF_Q2SMKPDF";
constexpr const char* kBadParameter = "パラメータが違います。";
// A longer path would be cut to name another file.
constexpr size_t kPathMax = 259;
constexpr size_t kPropertyField = 260;

struct Job {
  bool open = false;
  HANDLE mutex = 0;
  std::string pdf;
  std::string job_options;  // the copy in the work folder; empty: none
  MkpdfNumberPlace place;
  std::vector<MkpdfPageRecord> pages;
};

Job& TheJob() {
  static Job job;
  return job;
}

std::recursive_mutex& Lock() {
  static std::recursive_mutex lock;
  return lock;
}

void Box(const char* text) { DocJob_Error(kDocJobPdfMaker, text); }

void ReleaseJobMutex(HANDLE* mutex) {
  if (!*mutex) return;
  ReleaseMutex(*mutex);
  CloseHandle(*mutex);
  *mutex = 0;
}

void RemoveWorkFolder() {
  char dir[MAX_PATH] = {};
  if (DocJob_WorkDir(kDocJobPdfMaker, dir)) VekDos_DeleteDir(dir, kVekDelSubFolders);
}

// The job's end, run or not: everything the job took is given back.
void EndJob(Job& job) {
  job.pages.clear();
  VekState_StopSet(kMachine, 0);
  VekState_StopGetTerm();
  VekR3Ctl_Fini();
  RemoveWorkFolder();
  CoUninitialize();
  job.open = false;
  job.pdf.clear();
  job.job_options.clear();
  ReleaseJobMutex(&job.mutex);
}

// Copies the job options into the work folder: the copy's path, or empty
// after the failure's box.
std::string CopyJobOptions(const std::string& options) {
  char dir[MAX_PATH] = {}, copy[MAX_PATH] = {};
  if (!DocJob_WorkDir(kDocJobPdfMaker, dir)) {
    Box("一時ディレクトリが作成できませんでした。");
    return {};
  }
  if (VekFile_MakeTempName(dir, "JOB", "JobOptions", copy) != 0) {
    Box("ジョブオプション一時ファイルが作成できませんでした。");
    return {};
  }
  if (!CopyFile(options.c_str(), copy, FALSE)) {
    DeleteFile(copy);
    Box("ジョブオプションファイルのコピーに失敗しました。");
    return {};
  }
  return copy;
}

// One document through the PDF variant of the document job engine.
bool RunPage(const Job& job, const MkpdfPageRecord& page, int count, int index, const char* property_file) {
  const DocJobVariant& v = kDocJobPdfMaker;
  if (DocJob_Stopped(v)) return false;
  if (!DocJob_IsPrintable(page.document.c_str())) {
    Box(v.refusal);
    return false;
  }
  auto record = std::make_unique<VekSheetRecord>();
  std::memset(record.get(), 0, sizeof *record);
  std::string path;
  switch (DocJob_Convert(v, page.document.c_str(), &path)) {
    case kDocJobFailed:
      return false;
    case kDocJobAsItIs:
      path = page.document;
      break;
    case kDocJobConverted:
      break;
  }
  if (!DocJob_FillRecord(v, &path, v.page_title, record.get())) {
    Box(kDocJobNoRecordText);
    return false;
  }
  if (record->print.output_code == 1 && record->print.pens_from_drawing == 1) {
    char ppp[MAX_PATH] = {};
    if (VekDos_ChangeExt(path.c_str(), ".PPP", ppp, sizeof ppp) == 0 && DocJob_PdbToPpp(v, path.c_str(), ppp, kMachine) == 0)
      record->print.file_flags |= 1;
  }
  MkPdf_ApplyPageSettings(page, job.place, count, index, &record->print);
  if (!DocJob_Dispatch(v, path.c_str(), record.get(), nullptr, property_file)) {
    Box(kDocJobNoDriverText);
    return false;
  }
  return true;
}

void RunPages(const Job& job) {
  char dir[MAX_PATH] = {}, ppt[MAX_PATH] = {};
  if (!DocJob_WorkDir(kDocJobPdfMaker, dir)) return Box("一時ディレクトリが作成できませんでした。");
  if (VekFile_MakeTempName(dir, "PDF", "PPT", ppt) != 0) return Box("一時ファイルが作成できませんでした。");
  char property[2 * kPropertyField] = {};
  std::memcpy(property, job.pdf.c_str(), job.pdf.size());
  std::memcpy(property + kPropertyField, job.job_options.c_str(), job.job_options.size());
  FILE* file = crt_fopen(ppt, "wb");
  const bool written = file && std::fwrite(property, 1, sizeof property, file) == sizeof property;
  if (file && std::fclose(file) != 0) file = nullptr;
  if (!file || !written) {
    DeleteFile(ppt);
    return Box("コピージョブオプションファイルの書き込みに失敗しました");
  }
  const int count = static_cast<int>(job.pages.size());
  for (int i = 0; i < count; ++i) {
    if (!RunPage(job, job.pages[i], count, i + 1, ppt)) {
      DbgPrt_Printf("MKPDF_Fini: page %d of %d (%s) failed; the run ends\n", i + 1, count, job.pages[i].document.c_str());
      break;
    }
  }
  DeleteFile(ppt);
}

// MKPDF_Init inside the lock, the job mutex already held: 1, or 0.
int32_t Open(Job& job, const char* pdf_path, const char* job_options) {
  if (!pdf_path || !*pdf_path || std::strlen(pdf_path) > kPathMax || (job_options && std::strlen(job_options) > kPathMax)) {
    Box(kBadParameter);
    return 0;
  }
  job.pdf = pdf_path;
  job.job_options.clear();
  job.place = MkpdfNumberPlace{};
  if (job_options) {
    std::string chosen = job_options;
    if (chosen == MKPDF_JOB_USER_SELECT && !MkPdf_ChooseJobOptions(&chosen)) return 0;
    job.job_options = CopyJobOptions(chosen);
    if (job.job_options.empty()) {
      RemoveWorkFolder();
      return 0;
    }
  }
  CoInitialize(nullptr);
  VekR3Ctl_Create();
  VekState_StopGetInit();
  VekState_ClaimSlot(kMachine);
  VekState_StopSet(kMachine, 0);
  job.pages.clear();
  job.open = true;
  return 1;
}

// Every export's body: under the C locale (the host's given back on return),
// and no exception reaches a C caller, which could not unwind it.
template <class Body>
int32_t AtCBoundary(const char* name, int32_t on_exception, Body&& body) {
  KernelCLocale c_locale;
  try {
    return body();
  } catch (const std::exception& e) {
    DbgPrt_Printf("%s: exception (%s); %d\n", name, e.what(), on_exception);
  } catch (...) {
    DbgPrt_Printf("%s: exception; %d\n", name, on_exception);
  }
  return on_exception;
}

int32_t JobInit(MKPDF_WINDOW parent, const char* pdf_path, const char* job_options) {
  // A host that is no suite program has not installed the presenter: the
  // library's boxes and dialogs would never reach the operator's display.
  static const bool presenter = UiX11_Install();
  (void)presenter;
  MkPdf_Register();
  MkPdf_SetParentWindow(parent);
  // Not owned at creation: the wait takes it, once, whether the mutex is new or not.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kMutexName);
  if (!mutex) return 0;
  WaitForSingleObject(mutex, INFINITE);
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Job& job = TheJob();
  // A job still open ends unrun; it gives back its own handle only (this
  // thread holds the mutex once more through the new one).
  if (job.open) EndJob(job);
  job.mutex = mutex;
  DbgPrt_Printf("MKPDF_Init: %s\n", pdf_path ? pdf_path : "(null)");
  try {
    if (Open(job, pdf_path, job_options)) {
      // A job the host leaves open ends with the process or the object's
      // unload. Registered after the objects the job's end uses were made,
      // so it runs before they are destroyed (a load-time destructor would
      // run after them).
      static const bool end_at_exit = std::atexit(&MkPdf_Unload) == 0;
      (void)end_at_exit;
      return 1;
    }
  } catch (...) {
    // The boundary traces it; the mutex must not stay taken by a job that
    // never opened.
    job.pdf.clear();
    ReleaseJobMutex(&job.mutex);
    throw;
  }
  job.pdf.clear();
  ReleaseJobMutex(&job.mutex);
  return 0;
}

int32_t JobPageNoSet(int32_t vertical, int32_t horizontal) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  TheJob().place = MkpdfNumberPlace{vertical, horizontal};
  return 1;
}

int32_t JobPage2(const char* document, int32_t first_page, int32_t last_page, int32_t paper_width,
                 int32_t paper_height, int32_t centring, int32_t scale_id, int32_t margin, int32_t first_number) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (!document || std::strlen(document) > kPathMax || paper_width < 0 || paper_height < 0) {
    Box(kBadParameter);
    return 0;
  }
  Job& job = TheJob();
  if (!job.open) {
    Box("追加ページを登録できませんでした。");
    return 0;
  }
  // A document that cannot be printed is refused here, where its caller
  // hears of it: met in MKPDF_Fini it ended the run half way, and the pages
  // already filed into the book never became a PDF.
  const DWORD attributes = GetFileAttributes(document);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !DocJob_IsPrintable(document)) {
    DbgPrt_Printf("MKPDF_Page2: %s [%s]; 0\n",
                  attributes == INVALID_FILE_ATTRIBUTES ? "no such document" : "not a printable document", document);
    Box("印刷できないファイルが含まれています。");
    return 0;
  }
  MkpdfPageRecord page;
  page.document = document;
  // A range needs both ends; otherwise every page.
  const bool range = first_page >= 1 && last_page >= 1;
  page.first_page = range ? first_page : 0;
  page.last_page = range ? last_page : 0;
  page.paper_width = paper_width, page.paper_height = paper_height;
  page.centring = centring, page.scale_id = scale_id, page.margin = margin, page.first_number = first_number;
  job.pages.push_back(page);
  return 1;
}

int32_t JobFini(int32_t abandon, int32_t progress) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Job& job = TheJob();
  if (!job.open) {
    DbgPrt_Printf("MKPDF_Fini: no job open; 1\n");
    return 1;
  }
  if (!abandon) {
    MkPdfProgress progress_dialog(progress != 0);
    RunPages(job);
  }
  // Traced while the job still holds the mutex, so that the trace shows one
  // process's job ending before the next one's MKPDF_Init.
  DbgPrt_Printf("MKPDF_Fini: %s; 1\n", abandon ? "abandoned" : "ended");
  EndJob(job);
  return 1;
}

}  // namespace

extern "C" int32_t MKPDF_Init(MKPDF_WINDOW parent, const char* pdf_path, const char* job_options) {
  return AtCBoundary("MKPDF_Init", 0, [&] { return JobInit(parent, pdf_path, job_options); });
}

extern "C" int32_t MKPDF_PageNoSet(int32_t vertical, int32_t horizontal) {
  return AtCBoundary("MKPDF_PageNoSet", 0, [&] { return JobPageNoSet(vertical, horizontal); });
}

extern "C" int32_t MKPDF_Page2(const char* document, int32_t first_page, int32_t last_page, int32_t paper_width,
                               int32_t paper_height, int32_t centring, int32_t scale_id, int32_t margin,
                               int32_t first_number) {
  return AtCBoundary("MKPDF_Page2", 0, [&] {
    return JobPage2(document, first_page, last_page, paper_width, paper_height, centring, scale_id, margin, first_number);
  });
}

extern "C" int32_t MKPDF_Page(const char* document, int32_t first_page, int32_t last_page, int32_t paper_width,
                              int32_t paper_height, int32_t scale_id, int32_t margin, int32_t first_number) {
  return AtCBoundary("MKPDF_Page", 0, [&] {
    return JobPage2(document, first_page, last_page, paper_width, paper_height, 1, scale_id, margin, first_number);
  });
}

extern "C" int32_t MKPDF_Fini(int32_t abandon, int32_t progress) {
  return AtCBoundary("MKPDF_Fini", 1, [&] { return JobFini(abandon, progress); });
}

void MkPdf_Unload() {
  AtCBoundary("unload", 1, [] {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (TheJob().open) {
      DbgPrt_Printf("Q2SMPDFT: unloaded with a job open; abandoned\n");
      EndJob(TheJob());
    }
    return 1;
  });
}
