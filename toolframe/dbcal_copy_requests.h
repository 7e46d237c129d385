// Drawing-database requests the element copy of the division tools needs
// beyond the common set: whole element records in pieces, attribute values
// read back, a layer undefined, fill outlines item by item; and the second
// names some tools call landed requests by.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"

constexpr int kDbFillItemSize = 50;  // i16 item kind, six doubles

// The current element's whole record of `length` bytes (1..65535), in
// pieces of 256 bytes (requests 17/18) and a last piece of 1..256 bytes
// (977/976); the context of the last reply comes back into dbcb. 0; -1 for
// a length outside 1..65535 (nothing sent) or a failed transaction.
int DB_READ_ELEMENT(DBCB* dbcb, void* buffer, int length);
int DB_WRITE_ELEMENT(DBCB* dbcb, const void* buffer, int length);

// Attribute values of a number, the reading counterparts of DB_PUT_ATT_*:
// 0, or -1 with the outputs zeroed. Outputs may be null.
int DB_GET_ATT_POINT(DBCB* dbcb, int16_t number, int16_t* value);
int DB_GET_ATT_LINE(DBCB* dbcb, int16_t number, int16_t* value, int16_t* line_kind, double pitches[3]);
int DB_GET_ATT_FACE(DBCB* dbcb, int16_t number, int16_t* value1, int16_t* value2);
// The text attribute: DB_GET_ATT_SYMB under the name of its class.
int DB_GET_ATT_TEXT(DBCB* dbcb, int16_t number, int16_t* pen, int16_t* font, double* height);
int DB_GET_ATT_MARK(DBCB* dbcb, int16_t number, int16_t* value1, int16_t* value2, double* size);
int DB_GET_ATT_ARROW(DBCB* dbcb, int16_t number, int16_t* value1, int16_t* value2, double* size);

// Undefines the layer; the context comes back from the reply. 0, or -1.
int DB_UNDEF_LAYER(DBCB* dbcb, int16_t layer);

// Fill outlines of an element. The count (-1 on failure); the first or next
// item of outline i (0 when an item was given); items written to outline i
// of the target and the outline ended (the manager's result).
int32_t DB_FILL_COUNT(DBCB* dbcb, int32_t element);
int32_t DB_FILL_GET_FIRST(DBCB* dbcb, int32_t element, int32_t outline, uint8_t item[kDbFillItemSize]);
int32_t DB_FILL_GET_NEXT(DBCB* dbcb, int32_t element, int32_t outline, uint8_t item[kDbFillItemSize]);
int32_t DB_FILL_PUT_FIRST(DBCB* dbcb, int32_t element, int32_t outline, const uint8_t item[kDbFillItemSize]);
int32_t DB_FILL_PUT_NEXT(DBCB* dbcb, int32_t element, int32_t outline, const uint8_t item[kDbFillItemSize]);
int32_t DB_FILL_END(DBCB* dbcb, int32_t element, int32_t outline);

// Second names: the next element of the running search, and the two twins
// of MDB_HiliteOff that open and close a highlight reset.
int32_t VekDb_SearchNext(DBCB* dbcb);
void MDB_HiliteResetBegin();
void MDB_HiliteResetEnd();
