// Error codes of the plane geometry, the transforms and the fit solvers.
// Every function that can refuse its input returns 0 (or its documented
// positive result) on success and one of these codes otherwise; a refused
// call leaves its outputs as they were unless its own comment says what it
// writes.
#pragma once

// An angle or a transform argument is not finite (NaN or infinite).
constexpr int kGeomErrNonFinite = -9950;
// A point cannot be mapped: the transform's w term is within 0.00001 of 0
// (or not finite). The mapped coordinates are still written as 0.
constexpr int kGeomErrUnmappable = -9951;
// The matrix has no inverse: its determinant is 0 or not finite. The
// identity is still written.
constexpr int kGeomErrSingular = -9952;
// A fit cannot be computed: coincident or collinear points, a zero frame,
// a scale or divisor of 0.00001 or less, or a result that is not finite.
constexpr int kGeomErrDegenerate = -9953;
// A required pointer is missing or a selector (reading order, mode) is out
// of its range.
constexpr int kGeomErrArgument = -9954;

// The one tolerance of the framework's geometry.
constexpr double kGeomTol = 0.00001;
constexpr double kGeomPi = 3.14159265358979323846;
constexpr double kGeomTwoPi = 6.28318530717958647692;
