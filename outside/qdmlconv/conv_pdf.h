// PDF pages through poppler's command-line tools: each page as displayed
// (its rotation applied) at 300 dpi, lowered so that no page passes 64
// Mpixel, as a 24-bit PNG whose pHYs chunk holds the resolution.
#pragma once

#include <string>
#include <vector>

#include "maker/pagecount/pdf_info.h"

// The resolution for a page: 300 dpi, or less to stay within 64 Mpixel.
double Conv_PdfDpi(const ConvPdfPage& page);

// Writes every page of a PDF (native path) into the metafile folder (suite
// path): kConvDone, kConvPdfFailed when poppler cannot open or render it,
// kConvNotWritten.
int Conv_PdfPages(const std::string& pdf_native, const std::string& folder);

// PDFCONV's whole run on a parameter file.
int Conv_PdfDocument(const char* prm_path);
