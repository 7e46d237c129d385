/*
 * mkpdf.h: the PDF maker library (libq2smpdft.so, "Q2SMPDFT.DLL").
 *
 * Turns a list of documents (drawings, CAD files, PDF and office documents,
 * images, FTF and text files) into one PDF file with the suite's engines:
 *
 *   MKPDF_Init(0, "C:\\out\\book.pdf", 0);
 *   MKPDF_PageNoSet(2, 2);
 *   MKPDF_Page("C:\\data\\KINDS.DRW", 0, 0, 420, 297, -3, 10, 1);
 *   MKPDF_Fini(0, 0);
 *
 * Rules a caller must know:
 * - Texts are CP932 (Shift_JIS as Windows extends it), not UTF-8.
 * - Paths are in Windows form ("C:\\data\\a.drw") on the suite's drives, or
 *   native when they begin with "/". A path of more than 259 bytes is refused.
 * - The environment variable VEK_ROOT names the suite root.
 * - Boxes (errors, the progress dialog, the job-options dialog) follow
 *   VEK_MSGBOX or the suite's presenter.
 * - Every call runs on the thread that called MKPDF_Init. One job runs at a
 *   time on the computer: a second MKPDF_Init, in any process, waits until
 *   the first job has ended.
 * - Results are 1 for success and 0 for failure (the failure shown in a
 *   message box captioned "ＰＤＦ作成"); MKPDF_Fini always returns 1.
 *
 * The functions use the platform's C calling convention. A shared object
 * exports by name only, with no ordinal numbers: callers link against the
 * library or look each function up by its name (dlsym).
 */
#ifndef VEK_MKPDF_H
#define VEK_MKPDF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The five functions are the shared object's only exports. */
#if defined(__GNUC__)
#define MKPDF_API __attribute__((visibility("default")))
#else
#define MKPDF_API
#endif

/* The suite's 32-bit window handle; 0 for none. */
typedef uint32_t MKPDF_WINDOW;

/* As the job options of MKPDF_Init: let the operator choose them. */
#define MKPDF_JOB_USER_SELECT "** MKPDF_JOB_USER_SELECT **"

/* Opens a job making the PDF `pdf_path`. `job_options`: null for
 * Distiller's default, a job-options file, or MKPDF_JOB_USER_SELECT.
 * `parent` owns the job-options dialog (0: none). */
MKPDF_API int32_t MKPDF_Init(MKPDF_WINDOW parent, const char *pdf_path, const char *job_options);

/* Where page numbers go: vertical 1 top, 2 bottom; horizontal 1 left,
 * 2 centre, 3 right. Both are 2 after MKPDF_Init. */
MKPDF_API int32_t MKPDF_PageNoSet(int32_t vertical, int32_t horizontal);

/* Appends one document. first_page and last_page both 1 or more print that
 * range, else every page; paper width and height in mm (0 or more) as a free
 * paper; centring 2 centres a full-size page; scale_id -1 full size, -2
 * shrink only, 0 the machine's defaults, anything else fit to the paper;
 * margin in mm; first_number above 0 numbers the pages from it. */
MKPDF_API int32_t MKPDF_Page2(const char *document, int32_t first_page, int32_t last_page, int32_t paper_width,
                              int32_t paper_height, int32_t centring, int32_t scale_id, int32_t margin,
                              int32_t first_number);

/* MKPDF_Page2 with centring 1 (a full-size page at the origin). */
MKPDF_API int32_t MKPDF_Page(const char *document, int32_t first_page, int32_t last_page, int32_t paper_width,
                             int32_t paper_height, int32_t scale_id, int32_t margin, int32_t first_number);

/* Ends the job: runs the pages and makes the PDF unless `abandon` is
 * non-zero; `progress` non-zero shows the progress dialog, whose button
 * "中止" stops the remaining pages. */
MKPDF_API int32_t MKPDF_Fini(int32_t abandon, int32_t progress);

#ifdef __cplusplus
}
#endif

#endif /* VEK_MKPDF_H */
