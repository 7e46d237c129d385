/* A recording PDF maker library of the same soname and version node: each
 * call appends one line with its arguments to the file $MKPDF_RECORD and
 * succeeds; a job not abandoned leaves a PDF at the path Init named, put in
 * place under a new file as the real library does (the client checks that
 * one was made). Put first through LD_LIBRARY_PATH, it shows the calls a
 * caller makes through the dynamic linker. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "docprint/pdfmaker/include/mkpdf.h"

static void record(const char *format, ...) __attribute__((format(printf, 1, 2)));

static void record(const char *format, ...) {
  const char *path = getenv("MKPDF_RECORD");
  FILE *file = path ? fopen(path, "a") : NULL;
  va_list args;
  if (!file) return;
  va_start(args, format);
  vfprintf(file, format, args);
  va_end(args);
  fputc('\n', file);
  fclose(file);
}

static const char *text(const char *s) { return s ? s : "(null)"; }

static char made_pdf[4096];

int32_t MKPDF_Init(MKPDF_WINDOW parent, const char *pdf_path, const char *job_options) {
  record("Init %u %s %s", (unsigned)parent, text(pdf_path), text(job_options));
  snprintf(made_pdf, sizeof made_pdf, "%s", pdf_path ? pdf_path : "");
  return 1;
}

int32_t MKPDF_PageNoSet(int32_t vertical, int32_t horizontal) {
  record("PageNoSet %d %d", (int)vertical, (int)horizontal);
  return 1;
}

int32_t MKPDF_Page2(const char *document, int32_t first_page, int32_t last_page, int32_t paper_width,
                    int32_t paper_height, int32_t centring, int32_t scale_id, int32_t margin, int32_t first_number) {
  record("Page2 %s %d %d %d %d %d %d %d %d", text(document), (int)first_page, (int)last_page, (int)paper_width,
         (int)paper_height, (int)centring, (int)scale_id, (int)margin, (int)first_number);
  return 1;
}

int32_t MKPDF_Page(const char *document, int32_t first_page, int32_t last_page, int32_t paper_width,
                   int32_t paper_height, int32_t scale_id, int32_t margin, int32_t first_number) {
  record("Page %s %d %d %d %d %d %d %d", text(document), (int)first_page, (int)last_page, (int)paper_width,
         (int)paper_height, (int)scale_id, (int)margin, (int)first_number);
  return 1;
}

int32_t MKPDF_Fini(int32_t abandon, int32_t progress) {
  char next[4200];
  FILE *file;
  record("Fini %d %d", (int)abandon, (int)progress);
  if (abandon || !made_pdf[0]) return 1;
  snprintf(next, sizeof next, "%s.new", made_pdf);
  file = fopen(next, "wb");
  if (!file) return 1;
  fputs("%PDF-1.4\n", file);
  fclose(file);
  rename(next, made_pdf);
  return 1;
}
