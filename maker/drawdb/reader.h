// The drawing-database reader: read-only access to a drawing file through
// the caller's DBCB. The file is mapped read-only and its header block
// copied at open; walking, seeking and copying records make no system call.
// Positions are element numbers (1..N; N + 1 is the end). Every length,
// count and offset of the file is checked at open: a malformed file does
// not open.
#pragma once

#include <cstdint>

#include "maker/drawdb/dbcb.h"
#include "maker/drawdb/reader_walk.h"

// Brackets of an open (kept for the callers' sake; they do nothing).
int ODBX_DLL_INIT(DBCB* dbcb);
int ODBX_DLL_FIN(DBCB* dbcb);

// 0 when opened; non-zero (and the DBCB's reader area cleared) otherwise.
int ODB_OPEN_forREAD(DBCB* dbcb, const char* path);
// The same for a path of any length.
int ODB_OPEN_LONG(DBCB* dbcb, const char* path);
int ODB_CLOSE(DBCB* dbcb);

// To the first element / the next one / past the last. 0, or -1 when the
// DBCB names no open.
int ODB_HEAD(DBCB* dbcb);
int ODB_EOF(DBCB* dbcb);
// ODB_SKP (next element), ODB_RTN (the current position; 1 at the end,
// position N + 1, else 0), ODB_REST_RECORD (the current record's length: 0
// for a deleted element or at the end) and ODB_GET (copies the current
// record, at most `length` bytes; the bytes copied, -1 at the end) are
// inline, in reader_walk.h, with ODB_RecordAt (a record in place).
// Element `position` becomes current (1..N + 1); -1 outside.
int ODB_SEEK(DBCB* dbcb, int32_t position);
// Copies the whole current record (the buffer holds 65535 bytes).
int ODB_READ(DBCB* dbcb, void* buffer);

// Rectangle A (the frame) / rectangle B (the paper). 0.
int OGET_PFRAME(DBCB* dbcb, double* min_x, double* min_y, double* max_x, double* max_y);
int OGET_PSIZE(DBCB* dbcb, double* min_x, double* min_y, double* max_x, double* max_y);
// The extension level, zero-terminated in 8 characters ("STEP" in any case).
int OGET_EXTEND_LEVEL(DBCB* dbcb, int zero, char out[8]);
// The header flag (text mode).
int ODB_Get_PDBHeadInfo(DBCB* dbcb, int zero, int32_t* flag);
// `length` (up to 8) bytes at a header-block position; positions
// 1580..1739 read the STEP arrow-angle table (1580 + 8 i is angle i). 0, -1
// for a range outside the block.
int OGET_MODE_INF(DBCB* dbcb, int32_t position, void* out, int32_t length);

// Attribute values by number; 0 when found, -1 otherwise (outputs zeroed).
int OGET_ATT_PNT(DBCB* dbcb, int16_t number, int16_t* pen);
int OGET_ATT_FACE(DBCB* dbcb, int16_t number, int16_t* v1, int16_t* v2);
int OGET_ATT_SYMB(DBCB* dbcb, int16_t number, int16_t* pen, int16_t* font, double* height);
int OGET_ATT_MARK(DBCB* dbcb, int16_t number, int16_t* pen, int16_t* kind, double* size);
int OGET_ATT_ARROW(DBCB* dbcb, int16_t number, int16_t* kind, int16_t* end_code, double* size);
int OGET_ATT_LINE(DBCB* dbcb, int16_t number, int16_t* pen, int16_t* line_kind, double pitches[3]);

// Per-element tables, by position: non-zero when present.
int ODB_GET_ATT_LINE_Plus(DBCB* dbcb, int32_t position, int16_t* count, float values[10]);
int ODB_GET_ATT_SYMB_Plus(DBCB* dbcb, int32_t position, double* a, int32_t* n, double* b, double* c);

// Pen tables: non-zero when the pen is defined. The two i32 outputs may be null.
int ODB_Get_PenInfo_CL(DBCB* dbcb, int16_t pen, uint8_t* r, uint8_t* g, uint8_t* b, double* width,
                       int32_t* value, int32_t* width_number);
int ODB_Get_PaintPenInfo_CL(DBCB* dbcb, int16_t pen, uint8_t* r, uint8_t* g, uint8_t* b, double* width,
                            int32_t* value, int32_t* width_number);
// The TrueType face of a font number (32 bytes, zero-terminated): 0 when
// found, -1 otherwise (empty face).
int ODB_DB_Get_TrueTypeFontName(DBCB* dbcb, int16_t font, char face[32]);

// Holes of the element at `position`: the count; the first / next segment
// of hole `hole` (from 1): 0 while a segment was given, -1 after the last.
int ODB_Get_hole_chk(DBCB* dbcb, int32_t position);
int ODB_Get_hole_prm(DBCB* dbcb, int32_t position, int16_t hole, void* segment50);
int ODB_Get_hole_prmNext(DBCB* dbcb, int32_t position, int16_t hole, void* segment50);

// Background image: 0 when set (name 257 bytes, x, y, four bytes).
int ODB_GET_IMAGE_File_Inf2(DBCB* dbcb, char name[257], int32_t* x, int32_t* y, uint8_t four[4]);
int16_t ODB_GET_IMAGE_File_PasteCount(DBCB* dbcb);

// The next element of `kind` after `start` (0 = from the first): its
// position in *position and as the result; negative when none. The other
// outputs (may be null) are set to 0.
int32_t OPIC_LAYVIEW(DBCB* dbcb, int32_t start, int a, int b, int c, int d, int16_t kind, int32_t* position,
                     int32_t* out2, int32_t* out3, int32_t* out4);
// Layer text: "name,number" (long name when set, else the short one) and
// status 0 when defined; status 1 and an empty text otherwise. `text` holds
// 280 bytes. The three i32 outputs (may be null) get the first three values.
int OREP_LAYER(DBCB* dbcb, int16_t layer, int32_t* v1, int32_t* v2, int32_t* v3, char* text, int16_t* status);
// The highest defined layer, -1 when none.
int OMAX_LAYER(DBCB* dbcb);

// Stored print conditions: non-zero when any is stored; condition n (1..4)
// copied into `buffer` (up to `size`, at most 2048): 0, or -1 when absent.
int OPRTJKN_CHKREP(DBCB* dbcb);
int OPRTJKN_INFREP(DBCB* dbcb, int16_t n, int zero, void* buffer, int32_t size);

// The open's element count N (for tools and tests); -1 when the DBCB names no open.
int32_t ODB_ElementCount(DBCB* dbcb);
// How many elements have entries in the per-element tables that
// ODB_GET_ATT_LINE_Plus and ODB_GET_ATT_SYMB_Plus read (a load of a drawing
// without any need not ask them element by element); -1 when the DBCB
// names no open.
int32_t ODB_LinePlusCount(DBCB* dbcb);
int32_t ODB_SymbPlusCount(DBCB* dbcb);
// Bytes of all the open's records together; -1 when the DBCB names no open.
int64_t ODB_RecordBytes(DBCB* dbcb);
