// Printer DCs: CreateDC("WINSPOOL", printer, output, DEVMODE) is a vector
// DC for the paper in its orientation, CreateIC an information DC; ResetDC
// takes a new DEVMODE for the next page.
//
// Documents: with DOCINFO's lpszOutput the document goes to that file (PDF,
// PostScript for a ps printer). A file printer writes
// "<title>_<yyyymmdd-hhmmss>_<n>.pdf" (".ps") into its folder, all papers in
// one file. A queue gets one PDF job per run of equal paper with the
// DEVMODE's options. Files appear whole: written under a temporary name and
// renamed. A document a queue refuses fails EndDoc (the queue's error is
// the last error) and is kept in the root's print\unsent. A temporary file a
// killed print left in the folder is removed when the next document starts
// there (held_temp.h).
#pragma once

#include <string>

#include "platform/gdi/gdi_types.h"

// Installs the printer hook of the graphics layer; programs that print
// call it first. Idempotent; it displaces an information-only hook
// (printer_info.h).
void Prn_Register();

// The file the document of a printer DC goes to (native path): kept after
// its end failed, so the caller can say which file could not be written.
// Empty for a queue's document, or before a document started.
std::string Prn_DocumentFile(HDC dc);

// Where undeliverable documents are kept (a Windows text).
inline constexpr const char* kPrnUnsentFolder = "C:\\print\\unsent";

// Takes the file name for a document: its title made a file name
// (characters a file name cannot hold become "_", cut on a character), a
// time stamp and the first number that names no file in `native_folder`
// and that no other print is writing. The name is taken atomically: its
// temporary file ".<name>.tmp" is created (owner-only) and its native path
// left in `temp_path`; the document is written there and renamed to the
// name. With `hold` the temporary file stays locked for the writer
// (held_temp.h: a sweep leaves it) until Prn_ReleaseHeldTemp(*hold); without,
// it is released at once. Empty when no temporary file could be made (the
// last error says why).
std::string Prn_TakeDocumentFile(const std::string& title, const std::string& native_folder, const char* ext,
                                 std::string* temp_path, int* hold = nullptr);
