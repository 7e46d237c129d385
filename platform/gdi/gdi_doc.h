// Printer documents by their Windows names: they work on vector DCs
// (gdi::CreateVectorDC in vector_dc.h); other DCs refuse them.
#pragma once

#include "platform/gdi/gdi_types.h"

struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;    // for the print layer's start hook (vector_dc.h)
  LPCSTR lpszDatatype;
  DWORD fwType;
};

enum : int { SP_ERROR = -1, SP_APPABORT = -2, SP_USERABORT = -3, SP_OUTOFDISK = -4 };

// The job number (> 0) on success, SP_ERROR otherwise.
int StartDocA(HDC hdc, const DOCINFOA* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);

// Asked at StartPage, EndPage and EndDoc with the DC and 0; 0 from it
// aborts the document (the call gives SP_APPABORT). Printer DCs only.
typedef BOOL (*ABORTPROC)(HDC hdc, int error);
int SetAbortProc(HDC hdc, ABORTPROC proc);
