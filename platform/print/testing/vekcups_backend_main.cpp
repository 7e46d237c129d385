// vekcups-backend: the CUPS backend of the test scheduler (installed there as
// "vekfile"). For device "vekfile:<folder>" it keeps each job as
// <job-id>.pdf (the document as received) and <job-id>.txt (user, title,
// copies and options, UTF-8), so tests read what CUPS handed a printer.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

constexpr int kBackendOk = 0;
constexpr int kBackendFailed = 1;

const char kUsage[] =
    "usage: vekcups-backend JOB USER TITLE COPIES OPTIONS [FILE]\n"
    "  the test scheduler's backend: DEVICE_URI=vekfile:FOLDER names where each\n"
    "  job is kept as JOB.pdf and JOB.txt; without arguments it names its device.\n";

bool CopyAll(int from, int to) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(from, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) return false;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buf + done, static_cast<size_t>(n - done));
      if (w <= 0) return false;
      done += w;
    }
  }
}

// Writes a file whole: a temporary name, then the rename, so a test that
// sees the name sees all of it.
bool WriteWhole(const std::string& path, int from, const std::string& text) {
  std::string temp = path + ".part";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  bool ok = from >= 0 ? CopyAll(from, fd) : write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 1) {
    // CUPS asks a backend without arguments which devices it offers.
    puts("file vekfile \"Unknown\" \"vek test backend\"");
    return kBackendOk;
  }
  if (argc != 6 && argc != 7) {
    fprintf(stderr, "ERROR: vekcups-backend: wrong number of arguments (%d)\n%s", argc - 1, kUsage);
    return 2;
  }
  const char* uri = getenv("DEVICE_URI");
  const char* scheme = "vekfile:";
  if (!uri || strncmp(uri, scheme, strlen(scheme)) != 0 || uri[strlen(scheme)] != '/') {
    fprintf(stderr, "ERROR: vekcups-backend: DEVICE_URI is not vekfile:/FOLDER (%s)\n", uri ? uri : "unset");
    return kBackendFailed;
  }
  std::string folder = uri + strlen(scheme);
  std::string job = argv[1];
  if (job.empty() || job.find_first_not_of("0123456789") != std::string::npos) {
    fprintf(stderr, "ERROR: vekcups-backend: job id '%s' is not a number\n", argv[1]);
    return kBackendFailed;
  }
  int in = argc == 7 ? open(argv[6], O_RDONLY) : 0;
  if (in < 0) {
    fprintf(stderr, "ERROR: vekcups-backend: cannot open %s\n", argv[6]);
    return kBackendFailed;
  }
  bool ok = WriteWhole(folder + "/" + job + ".pdf", in, "");
  if (argc == 7) close(in);
  std::string text = std::string("user=") + argv[2] + "\ntitle=" + argv[3] + "\ncopies=" + argv[4] +
                     "\noptions=" + argv[5] + "\n";
  ok = ok && WriteWhole(folder + "/" + job + ".txt", -1, text);
  if (!ok) {
    fprintf(stderr, "ERROR: vekcups-backend: cannot write job %s into %s: %s\n", job.c_str(), folder.c_str(),
            strerror(errno));
    return kBackendFailed;
  }
  fprintf(stderr, "INFO: job %s kept in %s\n", job.c_str(), folder.c_str());
  return kBackendOk;
}
