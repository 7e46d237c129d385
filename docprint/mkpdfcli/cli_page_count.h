// How many pages a document of the client's list prints to, so that page
// numbers run on across the documents. A count that cannot be had is 0 (1
// for kinds nobody counts): it only shifts the later documents' numbers.
#pragma once

#include <string>

// The machine whose defaults the texts and FTF files are counted with.
constexpr int kMkPdfCliMachine = 12003;

// Pages of a page script: the lines that are exactly one of the framing
// words DRVVKPRN_PAGE_CHANGE, DRVVKPRN_OUTPUT and DRVVKPRN_END (a text
// that holds such a word is no framing line).
int MkPdfCli_CountScriptPages(const std::string& script);

// The document's page count: a drawing 1; a text (after turning it into
// FTF) or an FTF file by the FTF engine's page script; an image by the
// image library; documents by the page-count module "V3ADAZEZ.DLL"
// (loaded by name: when it does not load, an error box names it); anything
// else 1.
int MkPdfCli_PageCount(const std::string& document);
