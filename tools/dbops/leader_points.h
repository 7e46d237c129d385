// The point list of a leader (kind 10), and the point equality of cut and
// pick.
#pragma once

#include <cstdint>
#include <vector>

#include "toolframe/dbcal.h"
#include "toolframe/geometry/plane.h"

// By the point mode at header 36: 1 the first point of the data; 2 every
// point; 3 the first point twice, then the others; any other mode none.
// The context stands where it stood before (on the element, its data
// unread). 0, or -1 when the data cannot be read.
int VekDb_LeaderPoints(DBCB* dbcb, const uint8_t head[kDbHeadSize], std::vector<MathPt>* points);

// 1 when both coordinates differ by less than 0.0001.
int VekDb_PointsEqual(double x1, double y1, double x2, double y2);
