// The page-count module (V3ADAZEZ): how many pages a document other than a
// drawing prints to, asked by name ("VP_GetAllPageCount" of "V3ADAZEZ.DLL")
// by whoever numbers pages across documents. The suite links it in;
// VekPageCount_Register() puts it into the kernel's module table, and a
// program that wants it calls that once at start-up.
#pragma once

#include <cstdint>

#include "platform/kernel/modules.h"

constexpr const char* kPageCountModuleName = "V3ADAZEZ.DLL";

enum : int {
  VP_OK = 0,
  VP_NO_PATH = 1,      // no path or no count to fill
  VP_UNREADABLE = 2,   // a kind counted here, but the file cannot be read or is not of it
  VP_NOT_COUNTED = 3,  // a kind not counted here (office documents among them)
};

// The pages of the document (a suite path, or native when it begins with
// "/"): a PDF by pdfinfo, the text documents ".JDF", ".CSF" and ".QDF" by
// their converters' pagination, any image the image library reads by its
// pages. VP_OK with *count, else another VP_* code and *count untouched.
int VP_GetAllPageCount(const char* path, int32_t* count);

using VpGetAllPageCountProc = int (*)(const char*, int32_t*);

// Adds "V3ADAZEZ.DLL" with its one procedure; its handle, 0 on failure.
HMODULE VekPageCount_Register();
