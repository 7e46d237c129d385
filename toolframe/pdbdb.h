// Drawing operations above the drawing-database client: header copy,
// element writers, named groups, picking and survey-coordinate conversion.
// Results are 0 for success and -1 for a failed request unless said.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"

// Layer of an element by its pen: 32767 for pen -1, else 1.
int16_t DB_IsNullKey(int16_t pen);

// Copies header items, rectangles, coordinate systems, head information,
// extended layers, pens, paint pens and TrueType names; *result 0, or -1
// when a read of the source failed.
void VekDb_DBCBHead_Copy(DBCB* target, DBCB* source, int* result);

// Element writers: *number is the new element's number (-1 when nothing was
// written).
int VekDb_PutPolyline(DBCB* dbcb, int32_t* number, int16_t pen, int16_t line_kind, int32_t param1,
                      int32_t param2, const double* points, int length);
int VekDb_PutPolylineAt(DBCB* dbcb, int32_t* number, int16_t pen, int16_t face, const double* points,
                        int length);
int VekDb_PutCircle(DBCB* dbcb, int32_t* number, int16_t pen, double x, double y, double radius);
int VekDb_PutText(DBCB* dbcb, int32_t* number, int16_t pen, double size, double value50, double x1,
                  double y1, double x2, double y2, const char* text);
int VekDb_PutLeader(DBCB* dbcb, int32_t* number, int16_t pen, int16_t line_kind, int32_t param1,
                    int32_t param2, double arrow_size, double x1, double y1, double x2, double y2);
int VekDb_PutRectangle(DBCB* dbcb, double x1, double y1, double x2, double y2);
// Data strings: i16 length, then the bytes.
int VekDb_WriteDataString(DBCB* dbcb, const char* text);
// Reads the current element's string into out (size bytes); the length is
// bounded by the buffer and the element's data.
int VekDb_ReadDataString(DBCB* dbcb, char* out, int size);

// Members of the group under construction (process-wide).
void VekDb_GroupCountReset();
void VekDb_GroupCountAdd(int32_t element);
int VekDb_GroupCount();
// Removes an earlier group of the name with all its members.
int VekDb_GroupBegin(DBCB* dbcb, const char* name);
// Writes the group of the counted members.
int VekDb_GroupEnd(DBCB* dbcb, int32_t* number, const char* name);

// Snap point near (x, y) within `box`; elements -1 when none.
int VekDb_PickSnapPoint(DBCB* dbcb, double x, double y, double box, double* out_x, double* out_y,
                        int32_t* first, int32_t* second);

// The nearer of the first and last points of a line (2), text (7, 8) or
// polyline (6, 10) to (x, y): 1. Other kinds or a failed read leave the
// point: 0. The aperture is the search's; it is not used here.
int VekDb_PickNearEnd(DBCB* dbcb, int32_t element, double x, double y, double aperture, double* out_x,
                      double* out_y);

// Snaps a picked point to an end point: the first element found within the
// aperture about (x, y) (DB_SEARCH_AREA), then its nearer end
// (VekDb_PickNearEnd; an element without end points leaves the point). The
// element found, -1 with the point unchanged when there is none; the same
// in *element when it is given.
int32_t VekDb_PickSnapEnd(DBCB* dbcb, double x, double y, double aperture, double* out_x, double* out_y,
                          int32_t* element);

// Point conversion in coordinate system 1 (6 for coordinate kind 2).
int VekDb_DraftToRealPoint(DBCB* dbcb, int coord_kind, double* x, double* y);
int VekDb_RealToDraftPoint(DBCB* dbcb, int coord_kind, double* x, double* y);
