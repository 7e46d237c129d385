// Extended values by element number (requests 1407, 1408).
#include <gtest/gtest.h>

#include "maker/drawdb/drawing.h"
#include "outside/dbserve/tests/dbsv_test_util.h"

using namespace dbsv;

namespace {

TEST(DbsvExtValue, PutAndGetNameTheElementAt290NotTheCurrentOne) {
  DbsvOneOpen m;
  DrawDbBytes point(24, 0);
  point[0] = 1;
  ASSERT_EQ(m.append(point), 1);
  ASSERT_EQ(m.append(point), 2);
  m.seek(1);  // the current element is not the one named

  DbsvBlock put_ = m.req(1408);
  put<int32_t>(put_, 290, 2);
  put<double>(put_, 294, 0.8);
  put<double>(put_, 302, 1.5);
  put<double>(put_, 310, 2.5);
  put<int32_t>(put_, 318, 7);
  put<int32_t>(put_, 322, 99);
  DbsvBlock r = m.send(put_);
  EXPECT_EQ(i32(r, 326), 0);
  EXPECT_EQ(i32(r, 322), 99);  // 322 is an argument's place only for 1407's answer

  auto get = [&](int32_t n) {
    DbsvBlock b = m.req(1407);
    put<int32_t>(b, 290, n);
    return m.send(b);
  };
  r = get(2);
  EXPECT_EQ(i32(r, 322), 0);
  EXPECT_DOUBLE_EQ(f64(r, 294), 0.8);
  EXPECT_DOUBLE_EQ(f64(r, 302), 1.5);
  EXPECT_DOUBLE_EQ(f64(r, 310), 2.5);
  EXPECT_EQ(i32(r, 318), 7);
  EXPECT_NE(i32(get(1), 322), 0);  // none stored

  // Elements that do not exist; and a request without an open.
  for (int32_t n : {0, -1, 3}) {
    DbsvBlock b = m.req(1408);
    put<int32_t>(b, 290, n);
    EXPECT_NE(i32(m.send(b), 326), 0) << n;
  }
  EXPECT_NE(i32(m.send(DbsvRequest(1408)), 326), 0);
  EXPECT_NE(i32(m.send(DbsvRequest(1407)), 322), 0);

  ASSERT_EQ(m.close(), 0);
  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(m.path, &d, &error)) << error;
  ASSERT_EQ(d.ext_values.count(2), 1u);
  EXPECT_EQ(d.ext_values.at(2).n, 7);
}

}  // namespace
