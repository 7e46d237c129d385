// A book: page scripts collected run by run as page files
// ("001NNNNN.PMP") in the machine's book folder, put out together once the
// book is complete.
#pragma once

#include <string>

// The page file of page n (1..99999); false when the book folder cannot be
// obtained or n is out of range.
bool DrvBook_PageName(long machine_id, long page, std::string* out);
// Consecutive existing page files from page 1 (100000 when all exist).
long DrvBook_CountPages(long machine_id);
// The first page whose file does not exist; false when all are taken.
bool DrvBook_NextFreePage(long machine_id, std::string* out);
// Copies the script into the next free page file. Absolute FILENAME and
// PROPERTY_FILE values are copied into the book folder and the line points
// at the copy (a copy that fails leaves the line as it was). 1, or 0 when
// a file does not open or no page is free.
int DrvBook_AppendScript(long machine_id, const char* script);
// Deletes the page file and the copies it names, but only files inside the
// book folder: a user's own file is never touched.
void DrvBook_DeletePage(long machine_id, const char* page_file);
// Removes the book folder with all it holds.
void DrvBook_Clear(long machine_id);
