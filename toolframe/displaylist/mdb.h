// The process's monitor display list behind the MDB_* calls: the list the
// drawing-database client fills as a side effect of its requests on the
// monitor drawing ("*"), the monitor's loader fills when it loads a drawing,
// and the renderer walks. It exists from MDB_Init to MDB_Free and is active
// (changed and walked) from MDB_ResetPrmList until MDB_FreePrmList or
// MDB_Free; outside that every call changes nothing and finds nothing.
#pragma once

#include <cstdint>

#include "toolframe/displaylist/display_list.h"

// Makes the monitor list (once per process; further calls do nothing) and
// installs it as the client's display operations. 1, or 0 without memory.
int MDB_Init();
// Frees the list and removes the client's operations (only when they are
// still the list's own).
void MDB_Free();
// The monitor list, null outside MDB_Init .. MDB_Free.
DisplayList* MDB_List();

// Starts the list of a drawing stored mirrored or not (see
// DisplayList::Reset).
void MDB_ResetPrmList(int mirror);
void MDB_FreePrmList();
// The active flag (the arguments are not used).
int MDB_IsActive(const char* name, int flag);
int MDB_GetActive();
int MDB_GetMirror();
// Set when an element could not be stored for want of memory.
int MDB_OutOfMemory();

// Element nodes (1 changed, 0 not; see DisplayList).
int SETPRM(int32_t element, const uint8_t* data, int32_t length);
int DELPRM(int32_t element);
int SETPRMCLR(int32_t element, int32_t colour);
// Every element node's colour override at once (a check drawing starts from
// all elements in one colour); 0 while the list is not active.
int SETALLPRMCLR(int32_t colour);
int MDB_AddPrmData(const uint8_t* data, int32_t length);
int MDB_AppendPrm(int32_t element);
const DlNode* MDB_GetPrmHead();
const DlNode* MDB_GetPrmNext(const DlNode* node);
const DlNode* MDB_FindPrm(int32_t element);

// Attributes: the staged bytes (i16 kind and the values, at most 75) under
// the number; the bytes copied, 0 when inactive, full or refused.
int MDB_SETATR(int16_t number, const uint8_t* staged, int32_t length);
const DlAttr* MDB_FindAtr(int16_t number);
const DlAttr* MDB_PutAtrPoint(int16_t number, int16_t pen, const DlPen& pen_record);
const DlAttr* MDB_PutAtrLine(int16_t number, int16_t pen, int16_t line_kind, const double values[3],
                             const DlPen& pen_record);
const DlAttr* MDB_PutAtrFace(int16_t number, int16_t colour, int16_t pattern, const DlPen& paint_record);
const DlAttr* MDB_PutAtrText(int16_t number, int16_t pen, int16_t font, double height, const DlPen& pen_record,
                             const char* face, int32_t extra);
const DlAttr* MDB_PutAtrMark(int16_t number, int16_t pen, int16_t mark_kind, double size, const DlPen& pen_record);
const DlAttr* MDB_PutAtrArrow(int16_t number, int16_t arrow_kind, int16_t end_code, double size);
