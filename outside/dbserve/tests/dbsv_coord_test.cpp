// Survey conversion through the stored coordinate systems (requests 132, 133).
#include <gtest/gtest.h>

#include <cmath>

#include "maker/drawdb/drawing.h"
#include "outside/dbserve/tests/dbsv_test_util.h"

using namespace dbsv;

namespace {

// Converts through request 132 or 133; the result word at 294.
int32_t convert(DbsvOneOpen& m, int16_t code, int16_t system, double* x, double* y) {
  DbsvBlock b = m.req(code);
  put<int16_t>(b, 290, system);
  // Request 132 reads its point at 401 and answers at 385, and 133 does the reverse. With system 1
  // below, 132 turns drawing (1500, -2500) into (1.5, -2.5), so 132 goes from drawing to survey
  // and 133 goes back.
  size_t in = code == 132 ? 401 : 385, out = code == 132 ? 385 : 401;
  put<double>(b, in, *x);
  put<double>(b, in + 8, *y);
  b = m.send(b);
  *x = f64(b, out);
  *y = f64(b, out + 8);
  return i32(b, 294);
}

// Stores system n under request 62, with the name SURVEY in a 17-byte field at 292 and the nine
// values written raw as 72 bytes at 313.
void putCoordAs(DbsvOneOpen& m, int16_t n, std::initializer_list<double> v) {
  double a[9];
  std::copy(v.begin(), v.end(), a);
  DbsvBlock b = m.req(62);
  put<int16_t>(b, 290, n);
  putPascal(b, 292, 17, "SURVEY");
  std::memcpy(b.data() + 313, a, 72);
  m.send(b);
}

TEST(DbsvCoord, ConversionsFollowTheStoredSystemBothWaysAndAfterCommit) {
  DbsvOneOpen m;
  // New-drawing system: drawing millimetres are survey metres.
  putCoordAs(m, 1, {0, 0, 1000, 1000, 0, 1, 1, 0, 0});
  // Origin (100, 200), x axis turned a quarter, x units doubled, survey
  // origin (5000, 6000).
  putCoordAs(m, 6, {100, 200, 1000, 1000, M_PI / 2, 2, 1, 5000, 6000});
  double x = 1500, y = -2500;
  ASSERT_EQ(convert(m, 132, 1, &x, &y), 0);
  EXPECT_DOUBLE_EQ(x, 1.5);
  EXPECT_DOUBLE_EQ(y, -2.5);
  x = 100, y = 2200;  // 2000 units along the survey x axis
  ASSERT_EQ(convert(m, 132, 6, &x, &y), 0);
  EXPECT_NEAR(x, 5001, 1e-9);
  EXPECT_NEAR(y, 6000, 1e-9);
  ASSERT_EQ(convert(m, 133, 6, &x, &y), 0);
  EXPECT_NEAR(x, 100, 1e-9);
  EXPECT_NEAR(y, 2200, 1e-9);

  ASSERT_EQ(m.close(), 0);
  m.open();
  // Survey (5003, 6004) lies (3, 4) from the survey origin. The expected answer puts 3 survey x
  // units at 6000 drawing units along +y and 4 survey y units at 4000 along -x, so the turned,
  // doubled system came back from the file.
  x = 5003, y = 6004;
  ASSERT_EQ(convert(m, 133, 6, &x, &y), 0);
  EXPECT_NEAR(x, 100 - 4000, 1e-9);
  EXPECT_NEAR(y, 200 + 6000, 1e-9);
  ASSERT_EQ(convert(m, 132, 6, &x, &y), 0);
  EXPECT_NEAR(x, 5003, 1e-9);
  EXPECT_NEAR(y, 6004, 1e-9);
}

TEST(DbsvCoord, UndefinedOrDegenerateSystemsAnswerOneAndKeepThePoint) {
  DbsvOneOpen m;
  // System 2 has 0 where system 1 has its first 1000, and system 3 has a NaN turn. System 9 was
  // never stored and -1 is out of range. Each must answer 1 and leave x and y alone.
  putCoordAs(m, 2, {0, 0, 0, 1000, 0, 1, 1, 0, 0});
  putCoordAs(m, 3, {0, 0, 1000, 1000, NAN, 1, 1, 0, 0});
  for (int16_t code : {132, 133})
    for (int16_t system : {2, 3, 9, -1}) {
      double x = 7, y = 8;
      EXPECT_EQ(convert(m, code, system, &x, &y), 1) << code << " " << system;
      EXPECT_EQ(x, 7);
      EXPECT_EQ(y, 8);
    }
  // A block that carries no DBCB is refused the same way.
  DbsvBlock orphan = DbsvRequest(132);
  EXPECT_EQ(i32(m.send(orphan), 294), 1);
}

}  // namespace
