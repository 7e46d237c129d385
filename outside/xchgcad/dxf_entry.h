// The suite's print-setting entries kept in a DXF file: a key of the root
// dictionary (the first object of OBJECTS), named "QUZVEK_PRN1".."4" or
// "QUZVEK_TPRN1".."4", pointing (350 or 360) to an XRECORD whose group 90
// gives the byte count and whose 310 chunks, joined, hold exactly that many
// bytes. A "QUZVEK_PRN" entry is a 2048-byte print condition; any entry is
// at most 1 MiB.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kDxfPrintEntryBytes = 2048;
constexpr size_t kDxfMaxEntryBytes = 1 << 20;

// The entry's bytes. Returns a DxfExit code: kDxfDone; kDxfMalformed,
// kDxfForeign (DWG); kDxfNothing when there is no such entry (R12 files
// have none); kDxfWrongSize when its bytes disagree with its count or its
// kind's size. `error` gets the reason (UTF-8).
int Dxf_ReadEntry(const std::string& bytes, const std::string& name, std::string* data, std::string* error);
