/* mkpdftest_host PDF JOBOPTIONS: a C host of the PDF maker's shared object
 * that runs under a locale of its own, opens a job and ends without
 * MKPDF_Fini. Prints MKPDF_Init's result and the host's character width
 * after the call. */
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

#include "docprint/pdfmaker/include/mkpdf.h"

int main(int argc, char **argv) {
  int32_t result;
  if (argc != 3) {
    fputs("usage: mkpdftest_host PDF JOBOPTIONS\n", stderr);
    return 2;
  }
  if (!setlocale(LC_ALL, "C.UTF-8")) {
    fputs("mkpdftest_host: no locale C.UTF-8\n", stderr);
    return 2;
  }
  result = MKPDF_Init(0, argv[1], argv[2]);
  printf("init=%d mb_cur_max=%d\n", (int)result, (int)MB_CUR_MAX);
  return 0;
}
