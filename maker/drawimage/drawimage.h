// The drawing image library (Q2IIMG): drawing kinds by id, their names,
// the kind text a drawing header holds at offset 54, and the pens of each
// kind, from the table DRAWKIND.INI in the suite's vek folder
// (VekIni_GetVekDir). The table is CP932: the list of ids, then one
// section per id:
//
//   [DRAWKIND]
//   IDS=1,2,9
//   [9]
//   NAME=一般図          8 bytes at most (padded with blanks when given out)
//   KIND=GENERAL         the header text, 16 bytes at most
//   PENS=2
//   PEN1=1,外形線         pen number, name of 16 bytes at most
//   PEN2=2,中心線
//
// Id 9, the general drawing, is the fall-back of callers that meet a kind
// the table does not know. The table is read again on every call.
#pragma once

#include <cstdint>

constexpr const char* kDrawKindTable = "DRAWKIND.INI";
constexpr int kDrawKindGeneral = 9;

// The kind's name, 8 characters padded with blanks, into out (9 bytes):
// nonzero when the id is known, else 0 and an empty text.
int VekIMG_ZmnID_GetZmnName(int id, int zero, char* out, int zero2);
// The id of a drawing-header kind text (16 bytes, trailing blanks and
// zeros ignored) into *id: nonzero when known, else 0 with *id 0.
int VekIMG_ZFile_GetDrawID(const char* name, int32_t* id, int zero);
// The number of pens the kind lists; 0 for an unknown id.
int VekIMG_ZmnID_GetDrawMaxCount(int id);
// Pen `index` (1..count) of the kind: its number and name (17 bytes);
// nonzero when it exists.
int VekIMG_ZmnID_GetDrawPenNoName(int id, int index, int32_t* pen, char* name);
// The kind's name of pen number `pen` (17 bytes): nonzero when named, else
// an empty text.
int VekIMG_ZmnID_GetDrawPenName(int id, int pen, char* name);
