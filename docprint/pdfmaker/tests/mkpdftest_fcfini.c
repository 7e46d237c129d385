/* Preloaded into a test program: passes each FcFini on to fontconfig and
 * appends one line per call to the file named by MKPDFTEST_FCFINI, so a test
 * sees how often the process ended fontconfig. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

void FcFini(void) {
  const char* log = getenv("MKPDFTEST_FCFINI");
  if (log) {
    int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (write(fd, "FcFini\n", 7) != 7) _exit(3);
      close(fd);
    }
  }
  void (*next)(void) = (void (*)(void))dlsym(RTLD_NEXT, "FcFini");
  if (next) next();
}
