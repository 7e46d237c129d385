// Client of the drawing-database manager ("\PIPE\DBMAN"): the 740-byte
// request block, the control block of an open drawing, the transactions and
// one function per request.
//
// Every transaction stops at its first failed step (open, send, receive),
// traces it and reports the failure: searches give -1, attribute numbers 0,
// results a non-zero value, reads a zero-filled buffer. The caller's DBCB is
// only updated from a reply that fully arrived, so a failure never hands out
// bytes of an earlier reply.
#pragma once

#include <cstddef>
#include <cstdint>

#include "maker/drawdb/dbcb.h"
#include "platform/kernel/win_types.h"

#pragma pack(push, 1)
constexpr int kDbcalRequestSize = 740;
constexpr int kDbcalArgs = 290;  // offset of the arguments in the block

// The pipe message: out as the request, back as the reply.
struct DbcalRequest {
  int16_t code;
  DBCB dbcb;
  uint8_t args[450];
};
static_assert(sizeof(DbcalRequest) == kDbcalRequestSize);
static_assert(offsetof(DbcalRequest, args) == kDbcalArgs);

// One extended layer as the get-all and put-all loops hold it (270 bytes).
struct DbExLayer {
  int16_t layer;
  char name[257];
  uint8_t bytes[3];
  int32_t value1;
  int32_t value2;
};
static_assert(sizeof(DbExLayer) == 270);
// One pen or paint-pen entry (21 bytes): colour and four words.
struct DbPenInfo {
  int16_t pen;
  uint8_t rgb[3];
  int32_t values[4];
};
static_assert(sizeof(DbPenInfo) == 21);
// One TrueType face name by font number (34 bytes).
struct DbTtFont {
  int16_t font;
  char face[32];
};
static_assert(sizeof(DbTtFont) == 34);
#pragma pack(pop)

inline constexpr const char* kDbManagerPipe = "\\PIPE\\DBMAN";
// DB_OPEN's answer when the manager cannot be reached.
constexpr int kDbOpenUnreachable = 0xFFFF;
// Result of a transaction that failed on the way (or was refused before
// sending).
constexpr int kDbTransportFailed = -1;

// --- transactions ---------------------------------------------------------
int Open_Client_IPC(DBCB* dbcb, const char* pipe_name, int length);  // 0, or 230
int Close_Client_IPC(DBCB* dbcb);                                     // 0
int Client_Send(DBCB* dbcb, const void* buffer, int length);          // 0 / -1
int Client_Receive(DBCB* dbcb, void* buffer, int length);             // 0 / -1
// Starts "DBSERVE.EXE" of the program folder and waits for its pipe; when
// it cannot be found, started or reached, a box and the trace say why (the
// program and the folder searched).
void DbServe_Start();
// Own connection: open (starting the manager once when needed), send,
// receive, close. 1 when the reply arrived, 0 otherwise.
int DbServe_Connect(DBCB* dbcb, const char* pipe_name, DbcalRequest* request, int length);
// 1 inside a session, 0 otherwise, -1 when a step failed.
int Client_Transact(DbcalRequest* request, int length);
// Positioning requests: parameter packets are gathered for the display list.
int Client_TransactPrm(DbcalRequest* request, int length);
// Attribute registrations: staged in the display list on the monitor drawing.
int Client_TransactAtr(DbcalRequest* request, int length);
// Code and DBCB into the caller's block, transaction, DBCB back.
int Client_TransactBuf(DBCB* dbcb, int16_t code, DbcalRequest* buffer);

// --- client tag, open and close --------------------------------------------
int32_t DB_ClientTag();
int DB_OPEN(DBCB* dbcb, const char* path);
int DB_OPEN_LONG(DBCB* dbcb, const char* path, int32_t mode);
int DB_OPEN_TAGGED(DBCB* dbcb, const char* path, int32_t tag);
// A drawing's close sends the bracket's end first while one is open.
int DB_CLOSE(DBCB* dbcb);
int DB_CLOSE_TAGGED(DBCB* dbcb);

// --- positions and element data (0, or -1) ---------------------------------
int DB_SEEK(DBCB* dbcb, int32_t element);
int DB_REWIND(DBCB* dbcb);
int DB_APPEND(DBCB* dbcb);
int DB_NEXT(DBCB* dbcb);
// Reads n bytes of the current element's data; the buffer is zero-filled
// from the failed piece on when the transport fails.
int DB_READ_DATA(DBCB* dbcb, void* buffer, int n);
int DB_WRITE_DATA(DBCB* dbcb, const void* data, int n);
int DB_DELETE(DBCB* dbcb, int32_t element);
// The current coordinate-system number; -1 on failure.
int DB_GET_CURCOORD(DBCB* dbcb);
int DB_SET_CURCOORD(DBCB* dbcb, int16_t number);
constexpr int kDbHeadSize = 136;
// header: 136 bytes (zero-filled on failure); extra may be null.
int DB_HEAD(DBCB* dbcb, void* header, int16_t* extra);
// Sends the header, then registers its attribute values by element type.
int DB_PUT_HEAD(DBCB* dbcb, const void* header, int16_t extra);
int DB_MIRROR(DBCB* dbcb, double x1, double y1, double x2, double y2);
int DB_TRANSFORM(DBCB* dbcb, const double matrix[16]);

// --- attributes: the number, 0 when not registered or on failure -----------
int16_t DB_PUT_ATT_POINT(DBCB* dbcb, int16_t value);
int16_t DB_PUT_ATT_LINE(DBCB* dbcb, int16_t value, int16_t line_kind, const int32_t params[6]);
int16_t DB_PUT_ATT_FACE(DBCB* dbcb, int16_t value1, int16_t value2);
int16_t DB_PUT_ATT_TEXT(DBCB* dbcb, int16_t a, int16_t b, int32_t c, int32_t d);
int16_t DB_PUT_ATT_MARK(DBCB* dbcb, int16_t a, int16_t b, int32_t c, int32_t d);
int16_t DB_PUT_ATT_ARROW(DBCB* dbcb, int16_t a, int16_t b, int32_t c, int32_t d);
// Symbol (text) attribute of a number: 0, or -1 with the outputs zeroed.
int DB_GET_ATT_SYMB(DBCB* dbcb, int16_t number, int16_t* pen, int16_t* font, double* height);

// --- layers, coordinate systems, header items (0, or -1) -------------------
int DB_DEF_LAYER(DBCB* dbcb, int16_t layer, const char* name, const int32_t values[18]);
int DB_PUT_COORD(DBCB* dbcb, int16_t number, const char* name, int16_t a, int16_t b,
                 const double values[9]);
// name: 17 bytes; undefined: 1 when the system is not defined.
int DB_GET_COORD(DBCB* dbcb, int16_t number, char* name, int16_t* a, int16_t* b, double values[9],
                 uint16_t* undefined);
int DB_COUNT_COORD(DBCB* dbcb);  // count, -1 on failure
// Items A and B: 16 characters (out: 17 bytes) and a word.
int DB_PUT_HEADITEM_A(DBCB* dbcb, const char* text, int16_t word);
int DB_GET_HEADITEM_A(DBCB* dbcb, char* text, int16_t* word);
int DB_PUT_HEADITEM_B(DBCB* dbcb, const char* text, int16_t word);
int DB_GET_HEADITEM_B(DBCB* dbcb, char* text, int16_t* word);
// Items C, D and the header lines: up to 255 bytes (out: 256 bytes).
int DB_PUT_HEADITEM_C(DBCB* dbcb, const char* text);
int DB_GET_HEADITEM_C(DBCB* dbcb, char* text);
int DB_PUT_HEADITEM_D(DBCB* dbcb, const char* text);
int DB_GET_HEADITEM_D(DBCB* dbcb, char* text);
int DB_PUT_HEADLINE(DBCB* dbcb, int16_t line, const char* text);
int DB_GET_HEADLINE(DBCB* dbcb, int16_t line, char* text);
int DB_PUT_HEADRECT_A(DBCB* dbcb, const double rect[4]);
int DB_GET_HEADRECT_A(DBCB* dbcb, double rect[4]);
int DB_PUT_HEADRECT_B(DBCB* dbcb, const double rect[4]);
int DB_GET_HEADRECT_B(DBCB* dbcb, double rect[4]);
// Header block bytes (offset 0..2047, in 256-byte pieces).
int DB_READ_HEADBLOCK(DBCB* dbcb, int offset, void* buffer, int n);
int DB_WRITE_HEADBLOCK(DBCB* dbcb, int offset, const void* data, int n);
// The word at byte 512 (current coordinate system); -1 on failure.
int DB_GET_HEADWORD512(DBCB* dbcb);
// In-out point conversion through stored coordinate system `system`; -1
// and the point unchanged when the system is undefined or not invertible.
int DB_DRAFT_TO_REAL(DBCB* dbcb, int16_t system, double* x, double* y);
int DB_REAL_TO_DRAFT(DBCB* dbcb, int16_t system, double* x, double* y);

// --- searches: element numbers, -1 at the end or on failure ----------------
constexpr int kDbSearchConditionSize = 42;
int32_t DB_SEARCH_AREA(DBCB* dbcb, double x, double y, double radius);
int32_t DB_SEARCH_COND(DBCB* dbcb, const void* condition);
int32_t DB_SEARCH_NEXT(DBCB* dbcb);
int32_t DB_FIND_GROUP(DBCB* dbcb, const char* name);
// Region searches (415; 421 for drawings whose header asks for the other
// search; 422 for a sheet printed on its back side): the 42-byte region
// as bytes at 290, the first hit back from 332. The area search of the back
// side (416): x, y, radius as 409 takes them, the first hit from 314. Each
// keeps its condition for DB_SEARCH_NEXT and starts a new batch; -1 when
// nothing is found or the transaction failed.
int32_t DB_SEARCH_REGION(DBCB* dbcb, const void* region);
int32_t DB_SEARCH_REGION_ALT(DBCB* dbcb, const void* region);
int32_t DB_SEARCH_REGION_BACK(DBCB* dbcb, const void* region);
int32_t DB_SEARCH_AREA_BACK(DBCB* dbcb, double x, double y, double radius);
// The group figure that holds an element (413; the element is kept for
// the next call) and the next group after `group` that holds the kept one
// (414): the group's element number, -1 for none or a failed transaction.
int32_t DB_GROUP_OF(DBCB* dbcb, int32_t element);
int32_t DB_GROUP_NEXT(DBCB* dbcb, int32_t group);

// --- sessions ----------------------------------------------------------------
int DB_SESSION_BEGIN(DBCB* dbcb);
int DB_SESSION_END(DBCB* dbcb);
// A bracket around a run of changes (301) and its end (302); the client
// remembers, process-wide, that one is open. 0, or -1.
int DB_BRACKET_OPEN(DBCB* dbcb);
int DB_BRACKET_CLOSE(DBCB* dbcb);
int DB_BracketIsOpen();

// --- tables of the header copy -------------------------------------------------
// Counts: the count, -1 on failure.
int32_t DB_COUNT_EXLAYER(DBCB* dbcb);
int32_t DB_COUNT_PENINFO(DBCB* dbcb);
int32_t DB_COUNT_TTFONT(DBCB* dbcb);
int32_t DB_COUNT_PAINTPEN(DBCB* dbcb);
// Get-all loops: 0, the first non-zero entry result, or -1.
int DB_GET_EXLAYERS(DBCB* dbcb, int32_t count, DbExLayer* out);
int DB_GET_PENINFOS(DBCB* dbcb, int32_t count, DbPenInfo* out);
int DB_GET_PAINTPENS(DBCB* dbcb, int32_t count, DbPenInfo* out);
int DB_GET_TTFONTS(DBCB* dbcb, int32_t count, DbTtFont* out);
// Single puts: the manager's result, -1 on failure or refusal.
int DB_DEF_LAYER_Plus(DBCB* dbcb, int16_t layer, const char* name, const uint8_t bytes[3],
                      int32_t value1, int32_t value2);
int DB_Put_PenInfo_CL(DBCB* dbcb, int16_t pen, const uint8_t rgb[3], const int32_t values[4]);
int DB_Put_PaintPenInfo_CL(DBCB* dbcb, int16_t pen, const uint8_t rgb[3], const int32_t values[4]);
int DB_Put_TrueTypeFontName(DBCB* dbcb, int16_t font, const char* face);
// Put-all loops: every entry is tried, failures traced; 0 or the last failure.
int DB_PUT_EXLAYERS(DBCB* dbcb, int32_t count, const DbExLayer* entries);
int DB_PUT_PENINFOS(DBCB* dbcb, int32_t count, const DbPenInfo* entries);
int DB_PUT_PAINTPENS(DBCB* dbcb, int32_t count, const DbPenInfo* entries);
int DB_PUT_TTFONTS(DBCB* dbcb, int32_t count, const DbTtFont* entries);
// Head information: value1, value2 (either may be null); the result, -1.
int DB_GET_HEADINFO(DBCB* dbcb, int32_t* value1, int32_t* value2);
int DB_PUT_HEADINFO(DBCB* dbcb, int32_t value);

// --- the DBCB itself --------------------------------------------------------
// End flag; the element number of the record position into *element.
int DB_EOF(const DBCB* dbcb, int32_t* element);
int DB_DATALEN(const DBCB* dbcb);
int DB_IsMonitorDb(const DBCB* dbcb);
int DB_SessionFlag(const DBCB* dbcb);
int32_t DB_PositionToElement(int32_t position);

// --- length-prefixed text ------------------------------------------------------
// Writes text into field (length byte + characters). -1 without writing when
// the text is longer than field_size - 1 (at most 255).
int DB_PutPascalStr(uint8_t* field, int field_size, const char* text);
// Reads a length-prefixed field back as a zero-terminated text (out of
// out_size bytes); the length byte is bounded by the field.
void DB_GetPascalStr(const uint8_t* field, int field_size, char* out, int out_size);

// --- highlighting on the monitor drawing -------------------------------------
void MDB_HiliteOn();
void MDB_HiliteOff();
void MDB_HiliteOff2();
void MDB_HiliteOff3();
void MDB_HiliteElement(const DBCB* dbcb, int32_t element);
