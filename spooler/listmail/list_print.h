// The lines veklist prints for a list record, in UTF-8: a head line and one
// line per entry, control bytes and bytes that are no CP932 character
// written as \xNN (as vekmon does), so a record from the pipe cannot drive
// the terminal.
#pragma once

#include <string>

#include "spooler/listmail/list_mail.h"

// "list MID net N state S count K" and the entries (the count bounded by
// 199 and every entry by its 120 bytes), or "closed MID".
std::string VekList_FormatRecord(const ListMailRecord& record);
// CP932 bytes for the terminal.
std::string VekList_TerminalText(const std::string& cp932);
