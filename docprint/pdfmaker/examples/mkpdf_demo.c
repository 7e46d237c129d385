/* mkpdf_demo: one PDF from documents through the PDF maker library, as any
 * C program would call it. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "docprint/pdfmaker/include/mkpdf.h"

/* Printed whole to standard output for --help or -h, and after every argument error on standard
   error. */
static const char usage[] =
    "usage: mkpdf_demo OUT.pdf [DOCUMENT WIDTH HEIGHT FIRSTNUMBER]...\n"
    "  Makes OUT.pdf of the documents through the PDF maker library: MKPDF_Init without job\n"
    "  options, MKPDF_PageNoSet(2, 2), MKPDF_Page per document (paper WIDTH x HEIGHT mm, fit to\n"
    "  the paper, 10 mm margin, its pages numbered from FIRSTNUMBER), MKPDF_Fini(0, 0).\n"
    "  Exit codes: 0 made, 1 a call returned 0 or no PDF was made (named on standard error),\n"
    "  2 wrong arguments.\n";

/* Names the problem and the argument, then the usage, and returns exit code 2 so that each check
   can end main with return wrong(...). */
static int wrong(const char *what, const char *arg) {
  fprintf(stderr, "mkpdf_demo: %s '%s'\n%s", what, arg, usage);
  return 2;
}

/* Which file stands at the path: the library puts the PDF in place whole,
 * under a new identity, so an earlier run's PDF is never taken for this one. */
struct identity {
  /* 0 when no regular file stands at the path; the other fields are then all zero. */
  int exists;
  dev_t device;
  ino_t inode;
  struct timespec changed;
};

/* The memset zeroes every field, so two looks at a missing path compare equal; a directory counts
   as missing. */
static struct identity identity_of(const char *path) {
  struct identity id;
  struct stat info;
  memset(&id, 0, sizeof id);
  if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) {
    id.exists = 1;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    id.changed = info.st_mtim;
  }
  return id;
}

/* The device, inode and modification time must all match: a new file put in place by rename
   differs in the inode, and a file rewritten in place differs in its modification time. */
static int same_file(const struct identity *a, const struct identity *b) {
  return a->exists == b->exists && a->device == b->device && a->inode == b->inode &&
         a->changed.tv_sec == b->changed.tv_sec && a->changed.tv_nsec == b->changed.tv_nsec;
}

/* Takes only a whole decimal string that fits int32_t without INT32_MIN: "420" gives 420, while ""
   and "12x" fail because end stops at text or at 'x'. */
static int number(const char *text, int32_t *out) {
  char *end = NULL;
  long value = strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < -2147483647L || value > 2147483647L) return 0;
  *out = (int32_t)value;
  return 1;
}

int main(int argc, char **argv) {
  int i;
  struct identity before, after;
  /* Any -h or --help wins over everything else; any other argument starting with "--" is refused
     before the count is checked. */
  for (i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      fputs(usage, stdout);
      return 0;
    }
    if (strncmp(argv[i], "--", 2) == 0) return wrong("unknown argument", argv[i]);
  }
  if (argc < 2) {
    fprintf(stderr, "mkpdf_demo: the PDF to make is missing\n%s", usage);
    return 2;
  }
  /* Each document takes four arguments: "out.pdf a.drw 420 297 1" gives argc 6, and 4 % 4 is 0;
     dropping the 1 leaves 3 and names "297". */
  if ((argc - 2) % 4 != 0) return wrong("each document needs DOCUMENT WIDTH HEIGHT FIRSTNUMBER; incomplete after", argv[argc - 1]);
  /* Every number is checked before MKPDF_Init, so a bad argument never opens a job. */
  for (i = 2; i < argc; i += 4) {
    int32_t value;
    if (!number(argv[i + 1], &value) || !number(argv[i + 2], &value) || !number(argv[i + 3], &value))
      return wrong("not numbers after", argv[i]);
  }
  /* Taken before the job, so a PDF left by an earlier run is not counted as made. */
  before = identity_of(argv[1]);
  if (!MKPDF_Init(0, argv[1], NULL)) {
    fprintf(stderr, "mkpdf_demo: MKPDF_Init returned 0 for %s\n", argv[1]);
    return 1;
  }
  MKPDF_PageNoSet(2, 2);
  for (i = 2; i < argc; i += 4) {
    /* Cannot fail here: every value was checked above. */
    int32_t width = 0, height = 0, first = 0;
    number(argv[i + 1], &width);
    number(argv[i + 2], &height);
    number(argv[i + 3], &first);
    /* Pages 0 and 0 take every page, and scale -3 fits the page to the paper. */
    if (!MKPDF_Page(argv[i], 0, 0, width, height, -3, 10, first)) {
      fprintf(stderr, "mkpdf_demo: MKPDF_Page returned 0 for %s\n", argv[i]);
      /* Abandons the job so that it ends before the exit. */
      MKPDF_Fini(1, 0);
      return 1;
    }
  }
  if (!MKPDF_Fini(0, 0)) {
    fprintf(stderr, "mkpdf_demo: MKPDF_Fini returned 0\n");
    return 1;
  }
  /* MKPDF_Fini answers 1 whatever became of the pages: the PDF says it. */
  after = identity_of(argv[1]);
  /* Either nothing stands at the path or it is still the file that was there before the job. */
  if (!after.exists || same_file(&before, &after)) {
    fprintf(stderr, "mkpdf_demo: no PDF was made: %s\n", argv[1]);
    return 1;
  }
  return 0;
}
