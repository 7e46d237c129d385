/*
 * Turns Distiller-style requests into a DistillJob, from an argument list, a command line split by
 * the kernel's Windows rules, or a fixed 524-byte block, and builds the Ghostscript pdfwrite
 * argument vector for a job. The PDF path comes from the job's /O, or from the book's name with
 * ".pdf", and the log path is the PDF path with ".LOG".
 */
#include "outside/distiller/distill_command.h"

#include <cstring>

#include "platform/kernel/path_split.h"
#include "platform/kernel/process.h"

namespace {

// Reads up to the NUL or size bytes, then strips one pair of surrounding quotes: "\"C:\\A.PS\""
// gives C:\A.PS, while a single quote character stays as it is.
std::string Unquoted(const char* field, size_t size) {
  std::string text(field, strnlen(field, size));
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

// The folder of a native path (UTF-8, "/" alone separates: no Windows
// text), "." for a bare name.
std::string NativeFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

bool Distill_ParseArguments(const std::vector<std::string>& args, DistillJob* job) {
  *job = DistillJob{};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // /Q and /N are accepted and ignored.
    if (a == "/Q" || a == "/q" || a == "/N" || a == "/n") continue;
    if (a == "/O" || a == "/o" || a == "/J" || a == "/j") {
      // An /O or /J with no value after it fails the whole parse.
      if (i + 1 >= args.size()) return false;
      (a == "/O" || a == "/o" ? job->pdf : job->jobOptions) = args[++i];
      continue;
    }
    // Any other argument is the book; a later one replaces an earlier one.
    job->postscript = a;
  }
  return !job->postscript.empty();
}

bool Distill_ParseCommandText(const char* text, size_t size, DistillJob* job) {
  if (!text) return false;
  std::string line(text, strnlen(text, size));
  return Distill_ParseArguments(Kernel_SplitCommandLine(line.c_str()), job);
}

bool Distill_ParseBlock(const void* bytes, size_t size, DistillJob* job) {
  // Short blocks are refused before anything is read; each path is up to 260 bytes, the book at
  // offset 4 and the PDF at 264.
  if (!bytes || size < kDistillBlockSize) return false;
  const char* block = static_cast<const char*>(bytes);
  *job = DistillJob{};
  job->postscript = Unquoted(block + 4, 260);
  job->pdf = Unquoted(block + 264, 260);
  return !job->postscript.empty();
}

std::string Distill_PdfPath(const DistillJob& job) {
  return job.pdf.empty() ? Path_WithExt(job.postscript, ".pdf") : job.pdf;
}

std::string Distill_LogPath(const DistillJob& job) { return Path_WithExt(Distill_PdfPath(job), ".LOG"); }

std::vector<std::string> Distill_GsArguments(const std::string& book, const std::string& output,
                                             const std::string& job_options) {
  // "%" in an output name is Ghostscript's page-number format: doubled, it
  // stays a "%".
  std::string file;
  // For example, "a%d.pdf" becomes "a%%d.pdf".
  for (char c : output) {
    file += c;
    if (c == '%') file += '%';
  }
  std::vector<std::string> argv = {"gs",        "-q",       "-dBATCH", "-dNOPAUSE", "-dSAFER",
                                   "-sDEVICE=pdfwrite", "-sOutputFile=" + file,
                                   "--permit-file-read=" + NativeFolderOf(book) + "/"};
  if (!job_options.empty()) {
    argv.push_back("-f");
    argv.push_back(job_options);
  }
  // The wrapper of a book of several parts runs each through RunFile.
  argv.insert(argv.end(), {"-c", "/RunFile { run } bind def", "-f", book});
  return argv;
}
