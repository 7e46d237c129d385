// Plane curve geometry of cut and pick: every piece (line, three-point arc,
// circle, contour span, clothoid) is parametrised from t = 0 at its start to
// t = 1 at its end; crossings with boundary segments and circles come back as
// parameter pairs. The parametrisation of the piece being cut is a CutCurve
// that the caller owns: set it from a piece, then evaluate and cross it.
// Lengths in mm, angles in radians. Degenerate pieces never yield NaN: a
// zero-sweep arc gives parameter 0, a clothoid of zero length is the line
// between its stored end points, parallel or coincident input gives no
// crossing.
#pragma once

#include <vector>

#include "drawlib/cutgeometry/cut_piece.h"
#include "toolframe/geometry/geom_codes.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/geometry/plane.h"

struct CutClothoidState {
  double a;       // negated when R1 + R2 < 0
  double turn;    // -1 then, else +1
  double dir;     // -1 when the arc lengths were negated (L2 < L1), else +1
  double l1, l2;  // arc lengths of the start and the end
  double d1, dd;  // offset at the start and its change to the end
  MathPt start;   // the axis start point of the data
  MathPt local_start, local_end;
  double rot_sin, rot_cos;  // turns the local chord onto the drawing chord
  bool straight;  // zero length: the line between the stored end points
  CutClothoidGeom data;
};

struct CutCurve {
  int16_t kind = 0;
  // line
  MathPt p0{}, d{};
  // arc and circle
  MathPt centre{};
  double radius = 0.0;  // negative for a clockwise arc
  double start_angle = 0.0, end_angle = 0.0, sweep = 0.0;
  MathPt start_vec{};
  // contour span: x(t) and y(t), coefficient k of t^k
  double cx[4]{}, cy[4]{};
  CutContourGeom contour{};
  // clothoid
  CutClothoidState clothoid{};
  // the chord or length used as the parameter scale
  double length = 0.0;
};

// One crossing: the parameter on the piece and on the other curve (segment:
// 0 at its start, 1 at its end; circle: angle / 2pi from angle 0).
struct CutCross {
  double t_piece;
  double t_other;
};

// Makes the piece current. 0, or kGeomErrDegenerate for an arc whose points
// are collinear (the curve is then a point at its start) or an unknown kind.
int Cut_SetPiece(CutCurve* curve, const CutPiece* piece);

// Writes the point at parameter t into the target piece: slot 1 start, 2
// middle, 3 end. A line has no middle; a circle writes arc slots (its pieces
// are arcs); a contour span writes x, y and the tangent angle of a record; a
// clothoid writes its axis point, radius and offset into the start or end
// part and the drawn point into the matching pair. 0, or kGeomErrArgument for
// a slot the piece does not have.
int Cut_Evaluate(const CutCurve* curve, CutPiece* target, int slot, double t);

// The point of the current piece at parameter t (the drawn curve).
MathPt Cut_PointAt(const CutCurve* curve, double t);

// Point 0; line |P1 - P0|; arc its arc length (0 when collinear); circle
// 2 pi r; contour span and clothoid the chord between the stored end points.
double Cut_PieceLength(const CutPiece* piece);

// Axis and drawn point of the current clothoid at arc length s, with the
// radius A^2/|s| (0 when |s| < 1e-5) and the offset d(s).
void Cut_ClothoidAt(const CutCurve* curve, double s, MathPt* axis, MathPt* drawn, double* radius,
                    double* offset);

// -1e-10 < t < 1 + 1e-10.
bool Cut_ParamInRange(double t);

// Angle from the direction p0 -> p1 to the direction p0 -> p2,
// counter-clockwise, in [0, 2pi).
double Math_SweepAngleCCW(const MathPt* p0, const MathPt* p1, const MathPt* p2);

// Distance of the point from the line through the segment (from the point
// itself when the segment's ends are equal).
double Cut_LineDistance(const MathPt* a, const MathPt* b, const MathPt* p);

// Parameter of an angle on an arc running from start to end (direction >= 0)
// or from end to start (direction < 0, result 1 - t); 0 for a zero sweep.
double Cut_AngleToParam(double angle, double start_angle, double end_angle, double direction);

// Edge k of a rectangle: 1 bottom, 2 top (length w along q), 3 left, 4 right
// (length h along q + pi/2). 0, or kGeomErrArgument for another k.
struct CutRect {
  double x, y, w, h, angle;
};
int Cut_RectEdge(int k, const CutRect* rect, MathPt* from, MathPt* to);

// Sides of the polygon that stands in for a boundary circle: 256 when
// r > 500, else max(32, floor(2 pi r + 0.5)).
int Cut_CircleSides(double r);

// The length times the transform's scale (ratio of the mapped to the plain
// distance of (0, 0) and (100, 100)); 0 when a point cannot be mapped.
double Mtx_ScaleLength(const Mtx* m, double length);

// x^y for x > 1e-5 and |y| > 1e-5; 1 when |y| < 1e-5; 0 otherwise.
double Cut_Pow(double x, double y);

// Real roots of a t^3 + b t^2 + c t + d = 0 (tolerances 1e-5). A double root
// comes twice. Returns the count (0..3).
int Cut_CubicRoots(double a, double b, double c, double d, double roots[3]);

// Circles crossing: 0 for coincident centres (within 1e-5) or no crossing; 1
// when they touch (outside, or two points within 1e-5); else 2. The points
// and their angles on both circles (Math_AngleOf).
int Cut_CircleCircle(const MathPt* c1, double r1, const MathPt* c2, double r2, MathPt pts[2],
                     double angles1[2], double angles2[2]);

// Crossings of the current piece with a boundary segment (at most 3 for a
// contour span, 2 for arcs, circles and clothoids, 1 for a line). Only pairs
// whose parameters are both in range count; touching points are dropped.
int Cut_CrossSegment(const CutCurve* curve, const MathPt* a, const MathPt* b, CutCross out[3]);

// The drawn points of a clothoid piece where its crossing walk looks: the
// start and end arc length and every 0.3 mm between. Taken once per piece,
// they serve its crossings with any number of segments.
struct CutClothoidWalk {
  std::vector<double> s;
  std::vector<MathPt> pts;
};
void Cut_ClothoidWalk(const CutCurve* curve, CutClothoidWalk* walk);
// Cut_CrossSegment of a clothoid piece on its walk (the same crossings);
// other pieces are crossed as Cut_CrossSegment does.
int Cut_CrossSegmentWalked(const CutCurve* curve, const CutClothoidWalk* walk, const MathPt* a, const MathPt* b,
                           CutCross out[3]);

// Crossings with a boundary circle; up to `capacity` are written, the count
// written is returned. Contour spans and clothoids meet the circle's polygon.
int Cut_CrossCircle(const CutCurve* curve, const MathPt* centre, double r, CutCross* out,
                    int capacity);
