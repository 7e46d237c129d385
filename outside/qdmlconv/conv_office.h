// OLECONV: the office suite makes a PDF of the document in a private
// folder, whose pages are then written as PDFCONV writes them.
#pragma once

#include <string>

// The office program: [converters] office of vek.conf, else
// /usr/bin/soffice, else /usr/lib/libreoffice/program/soffice; only an
// absolute path of an executable counts (PATH is never searched). Empty
// when there is none.
std::string Conv_OfficeProgram();
// [converters] office_seconds, 300 by default.
unsigned Conv_OfficeSeconds();

int Conv_OfficeDocument(const char* prm_path);
