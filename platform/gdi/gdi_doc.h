// Printer documents by their Windows names: they work on vector DCs
// (gdi::CreateVectorDC in vector_dc.h); other DCs refuse them.
#pragma once

#include "platform/gdi/gdi_types.h"

struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;    // ignored: the vector DC's target names the output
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
