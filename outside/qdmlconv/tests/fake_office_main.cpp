// A stand-in of the office suite for the OLECONV tests: writes its argv to
// $QDMLTEST_OFFICE_LOG, sleeps $QDMLTEST_OFFICE_SLEEP seconds, then copies
// $QDMLTEST_OFFICE_PDF into --outdir as the document's stem + ".pdf".
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* log = std::getenv("QDMLTEST_OFFICE_LOG");
  if (log) {
    std::ofstream out(log);
    for (int i = 0; i < argc; ++i) out << argv[i] << "\n";
  }
  if (const char* sleep_for = std::getenv("QDMLTEST_OFFICE_SLEEP")) sleep(static_cast<unsigned>(std::atoi(sleep_for)));
  std::string outdir;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--outdir") outdir = argv[i + 1];
  const char* pdf = std::getenv("QDMLTEST_OFFICE_PDF");
  if (outdir.empty() || !pdf || argc < 2) return 1;
  const std::filesystem::path document(argv[argc - 1]);
  std::error_code error;
  std::filesystem::copy_file(pdf, outdir + "/" + document.stem().string() + ".pdf", error);
  return error ? 1 : 0;
}
