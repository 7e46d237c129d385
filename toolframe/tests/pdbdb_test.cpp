/*
 * Checks the drawing-database helpers against a fake manager whose answers come from an in-memory
 * table of elements. Each test fills `Elements` with element numbers, header bytes and data bytes,
 * then builds a `FakeDbMan` from its handler, so every request the code sends is echoed back with
 * fields patched from that table. The tests then check the helpers' outputs and, for group, text
 * and rectangle output, the recorded request codes and the byte fields they carry. When one test
 * needs a second table, the first fake is stopped before the second is built.
 */
#include "toolframe/pdbdb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "toolframe/tests/fake_dbman.h"
#include "toolframe/tests/db_test_root.h"

namespace {

using F = FakeDbMan;

// Elements by number: header bytes and variable data. Answers searches
// (every element is a hit), positioning, headers, data, groups, deletes.
struct Elements {
  // Keyed by element number, each entry holding header bytes (`kDbHeadSize` long) and data bytes;
  // `std::map` keeps the numbers ascending, so case 409 lists them in that order.
  std::map<int32_t, std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> items;
  // Numbers from code 21 requests, in arrival order; the group test expects members 5 and 6 before
  // the group 8 itself.
  std::vector<int32_t> deleted;
  // Set by code 11; codes 26 and 17 read the element it names.
  int32_t current = 0;
  // Byte cursor into the current element's data: reset by code 11 and advanced by each code 17
  // read, so successive reads continue where the last stopped.
  size_t read_at = 0;
  // Returned for code 417; the default -1 is what tests that never set it answer.
  int32_t group = -1;
  // Snapshot of element numbers taken at code 409.
  std::vector<int32_t> order;
  // Index of the next number code 408 hands out; 409 sets it to 1 because it has already returned
  // `order[0]` itself.
  size_t handed = 0;

  // A type-2 element whose header carries x1, y1, x2, y2 as doubles from byte 34, with no data.
  void Line(int32_t n, double x1, double y1, double x2, double y2) {
    std::vector<uint8_t> h(kDbHeadSize, 0);
    int16_t type = 2;
    std::memcpy(h.data(), &type, 2);
    const double p[4] = {x1, y1, x2, y2};
    std::memcpy(h.data() + 34, p, sizeof p);
    items[n] = {h, {}};
  }
  // An element with doubles in its header at `at`, and optional data.
  void Head(int32_t n, int16_t type, int at, std::vector<double> v, std::vector<double> points = {}) {
    std::vector<uint8_t> h(kDbHeadSize, 0);
    std::memcpy(h.data(), &type, 2);
    if (!v.empty()) std::memcpy(h.data() + at, v.data(), v.size() * 8);
    std::vector<uint8_t> data(points.size() * 8);
    if (!points.empty()) std::memcpy(data.data(), points.data(), data.size());
    items[n] = {h, data};
  }
  // An element whose header is all zero except its type; `data` is raw, as with the group test's
  // name area and member numbers.
  void Kind(int32_t n, int16_t type, std::vector<uint8_t> data = {}) {
    std::vector<uint8_t> h(kDbHeadSize, 0);
    std::memcpy(h.data(), &type, 2);
    items[n] = {h, data};
  }
  // The lambda captures `this`, so the `Elements` must outlive the fake built from it; each
  // request is answered with one copy of itself with fields patched.
  F::Handler handler() {
    return [this](const DbcalRequest& in) {
      DbcalRequest out = in;
      // Byte view of the reply, so the cases below can write at raw offsets.
      auto* o = reinterpret_cast<uint8_t*>(&out);
      switch (in.code) {
        // Snapshots every number and replies with the first at 314, or -1 when there are no
        // elements.
        case 409:
          order.clear();
          for (auto& [n, e] : items) order.push_back(n);
          handed = 1;
          F::Set<int32_t>(out, 314, order.empty() ? -1 : order[0]);
          break;
        // Hands out up to 99 further numbers from byte 338, four bytes apart, then a -1
        // terminator; the count at 336 includes the terminator. With three elements, 409 gives
        // `order[0]` and 408 gives `order[1]`, `order[2]`, -1 with a count of 3.
        case 408: {
          int count = 0;
          while (handed < order.size() && count < 99) F::Set<int32_t>(out, 338 + 4 * count++, order[handed++]);
          F::Set<int32_t>(out, 338 + 4 * count++, -1);
          F::Set<int16_t>(out, 336, static_cast<int16_t>(count));
          break;
        }
        // Takes the element number at 290 as current and rewinds the data cursor.
        case 11: current = F::Get<int32_t>(in, 290); read_at = 0; break;
        // Copies the whole header to 290 and reports the data span as 1 to its byte length.
        case 26: {
          auto& e = items[current];
          std::memcpy(o + 290, e.first.data(), kDbHeadSize);
          out.dbcb.data_start = 1;
          out.dbcb.data_end = static_cast<uint16_t>(e.second.size());
          break;
        }
        // The byte count is at 290 and the bytes go from 292; reads past the data's end yield
        // zeros.
        case 17: {
          auto& data = items[current].second;
          int n = F::Get<uint16_t>(in, 290);
          for (int i = 0; i < n; ++i, ++read_at) o[292 + i] = read_at < data.size() ? data[read_at] : 0;
          break;
        }
        case 417: F::Set<int32_t>(out, 307, group); break;
        case 21: deleted.push_back(F::Get<int32_t>(in, 290)); break;
        // Codes 31 to 41 and 23 are answered with 1 at a fixed offset each and nothing more.
        case 31: F::Set<int16_t>(out, 292, 1); break;
        case 33: F::Set<int16_t>(out, 318, 1); break;
        case 35: F::Set<int16_t>(out, 294, 1); break;
        case 37: case 39: case 41: F::Set<int16_t>(out, 302, 1); break;
        case 23: F::Set<int16_t>(out, 290, 1); break;
        // `21 / 127` is 0 in integer division, so the position is 21.
        case 14: out.dbcb.position = 21 + 21 / 127; break;
      }
      return std::vector<DbcalRequest>{out};
    };
  }
};

// Each test gets a fresh `DbTestRoot` and an empty `Elements`.
class PdbdbTest : public ::testing::Test {
 protected:
  DbTestRoot root_;
  Elements elements_;
};

// The diagonals cross at (5, 5); the pick at (5.2, 4.9) lies within aperture 1, so it snaps to the
// crossing and names both lines in number order. Elements 1 and 3, of types 13 and 16, are not
// named.
TEST_F(PdbdbTest, PickOnCrossingLinesGivesTheCrossingAndBothElements) {
  elements_.Kind(1, 13);
  elements_.Line(2, 0, 0, 10, 10);
  elements_.Kind(3, 16);
  elements_.Line(4, 0, 10, 10, 0);
  F fake(elements_.handler());
  DBCB dbcb{};
  double x, y;
  int32_t first, second;
  ASSERT_EQ(VekDb_PickSnapPoint(&dbcb, 5.2, 4.9, 1, &x, &y, &first, &second), 0);
  EXPECT_NEAR(x, 5, 1e-9);
  EXPECT_NEAR(y, 5, 1e-9);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 4);
}

// (9.5, 9.8) is about 0.54 from the end (10, 10), inside aperture 1, so the exact end is returned;
// with only one element, `second` stays -1.
TEST_F(PdbdbTest, PickNearALineEndGivesTheEnd) {
  elements_.Line(2, 0, 0, 10, 10);
  F fake(elements_.handler());
  DBCB dbcb{};
  double x, y;
  int32_t first, second;
  ASSERT_EQ(VekDb_PickSnapPoint(&dbcb, 9.5, 9.8, 1, &x, &y, &first, &second), 0);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, -1);
}

// Picks that must meet the element itself, not only its box: arcs (3, 12)
// by their curve, arrow lines (11), and the polyline segment the pick
// circle meets; groups and fills are passed over.
TEST_F(PdbdbTest, PickMeetsArcsArrowLinesAndPolylineSegments) {
  // An `at` of 0 marks cases whose head is empty and whose points go in the data; the test then
  // uses offset 34. `first` is -1 where no hit is expected, with (`ex`, `ey`) equal to the pick
  // point.
  struct Case {
    int16_t type;
    int at;
    std::vector<double> head, points;
    double px, py;
    int32_t first;
    double ex, ey;
  };
  // Start, middle and end points (10, 0), (0, 10), (-10, 0); in the first case, (-7, 7.3) is about
  // 10.11 from the centre and so within aperture 1 of the curve.
  const std::vector<double> arc = {10, 0, 0, 10, -10, 0};  // upper half circle, radius 10
  const std::vector<double> square = {0, 0, 10, 0, 10, 10, 0, 10};
  const Case cases[] = {
      {3, 34, arc, {}, -7.0, 7.3, 5, -10, 0},  // on the curve, nearer the end
      {3, 34, arc, {}, 9.8, 1.0, 5, 10, 0},
      {3, 34, arc, {}, 0, 0, -1, 0, 0},        // the centre: inside the box, far off the arc
      {3, 34, arc, {}, 0, -9.9, -1, 0, -9.9},  // the other half of the circle
      {12, 46, arc, {}, -9.5, 2.0, 5, -10, 0},
      {11, 46, {0, 0, 10, 10}, {}, 1, 0.8, 5, 0, 0},
      {11, 46, {0, 0, 10, 10}, {}, 8, 2, -1, 8, 2},
      {6, 0, {}, square, 10.3, 6, 5, 10, 10},  // walked to the right-hand side
      {10, 0, {}, square, 4, 10.2, 5, 0, 10},
      {6, 0, {}, square, 5, 5, -1, 5, 5},      // inside the outline, on no segment
  };
  // Elements 1 and 2, of types 13 and 16, come before the tested element 5, so a hit has to pass
  // over them.
  for (const Case& c : cases) {
    Elements elements;
    elements.Kind(1, 13);
    elements.Kind(2, 16);
    elements.Head(5, c.type, c.at == 0 ? 34 : c.at, c.head, c.points);
    F fake(elements.handler());
    DBCB dbcb{};
    double x, y;
    int32_t first, second;
    ASSERT_EQ(VekDb_PickSnapPoint(&dbcb, c.px, c.py, 1, &x, &y, &first, &second), 0);
    EXPECT_EQ(first, c.first) << c.type << " at " << c.px << "," << c.py;
    EXPECT_NEAR(x, c.ex, 1e-9) << c.type << " at " << c.px << "," << c.py;
    EXPECT_NEAR(y, c.ey, 1e-9) << c.type << " at " << c.px << "," << c.py;
    // Only element 5 can be hit, so there is never a second element.
    EXPECT_EQ(second, -1);
  }
}

TEST_F(PdbdbTest, PickCrossesArrowLineAndPolylineSegmentButNotAnArc) {
  elements_.Head(1, 11, 46, {0, 0, 10, 10});
  // The segment from (4, 6) to (20, 6) lies on y = 6 and meets the diagonal at (6, 6); the pick
  // (6.3, 6.2) is about 0.36 away.
  elements_.Head(2, 6, 34, {}, {0, 10, 4, 6, 20, 6});  // second segment crosses at (6, 6)
  F fake(elements_.handler());
  DBCB dbcb{};
  double x, y;
  int32_t first, second;
  ASSERT_EQ(VekDb_PickSnapPoint(&dbcb, 6.3, 6.2, 1, &x, &y, &first, &second), 0);
  EXPECT_NEAR(x, 6, 1e-9);
  EXPECT_NEAR(y, 6, 1e-9);
  EXPECT_EQ(second, 2);
  // The second fake below answers the following requests only after this one stops.
  fake.Stop();

  // An arc's chord is no line: the nearer end of the first element instead.
  Elements arcs;
  arcs.Head(1, 11, 46, {0, 0, 10, 10});
  // All three points lie on x + y = 12.
  arcs.Head(2, 3, 34, {0, 12, 6, 6, 12, 0});  // collinear: a straight arc
  arcs.Head(3, 3, 34, {10, 0, 6.5, 6.5, 0, 10});
  F fake2(arcs.handler());
  // The same `dbcb` is reused; the expected result is element 1's end (10, 10), with element 2
  // named second.
  ASSERT_EQ(VekDb_PickSnapPoint(&dbcb, 6.3, 6.2, 1, &x, &y, &first, &second), 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
}

// With no elements, the pick point comes back unchanged and both numbers are -1.
TEST_F(PdbdbTest, PickOnNothingKeepsThePoint) {
  F fake(elements_.handler());
  DBCB dbcb{};
  double x, y;
  int32_t first, second;
  ASSERT_EQ(VekDb_PickSnapPoint(&dbcb, 3, 4, 1, &x, &y, &first, &second), 0);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
}

// Group element 8 holds a 60-byte blank name area followed by member numbers 5 and 6; because code
// 417 answers 8, `VekDb_GroupBegin` deletes the members first and the group last.
TEST_F(PdbdbTest, GroupRedrawnReplacesTheOldOne) {
  std::vector<uint8_t> data(60, ' ');
  for (int32_t m : {5, 6}) data.insert(data.end(), reinterpret_cast<uint8_t*>(&m), reinterpret_cast<uint8_t*>(&m) + 4);
  elements_.Kind(8, 13, data);
  elements_.group = 8;
  F fake(elements_.handler());
  DBCB dbcb{};
  ASSERT_EQ(VekDb_GroupBegin(&dbcb, "OVERLAY"), 0);
  EXPECT_EQ(elements_.deleted, (std::vector<int32_t>{5, 6, 8}));
  // The first request looks the group up by its name, blank-padded to 16 bytes from byte 291.
  DbcalRequest find = fake.requests()[0];
  EXPECT_EQ(find.code, 417);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&find) + 291, 16), "OVERLAY         ");

  int32_t number = 0;
  // The fake's position answer makes the new circle number 20.
  ASSERT_EQ(VekDb_PutCircle(&dbcb, &number, 1, 0, 0, 5), 0);
  EXPECT_EQ(number, 20);
  VekDb_GroupCountAdd(11);
  VekDb_GroupCountAdd(13);
  // Only requests sent by `VekDb_GroupEnd` are checked below.
  size_t before = fake.requests().size();
  ASSERT_EQ(VekDb_GroupEnd(&dbcb, &number, "OVERLAY"), 0);
  std::vector<uint8_t> written;
  int heads = 0;
  const auto requests = fake.requests();
  for (size_t i = before; i < requests.size(); ++i) {
    const auto& r = requests[i];
    if (r.code == 27) {
      ++heads;
      // The group's header: kind 13, layer 1, the current system, no pen.
      EXPECT_EQ(F::Get<int16_t>(r, 290), 13);
      EXPECT_EQ(F::Get<int16_t>(r, 292), 1);
      EXPECT_EQ(F::Get<int16_t>(r, 294), 1);
      EXPECT_EQ(F::Get<int16_t>(r, 296), 0);
    }
    // Data requests carry their byte count at 290, with the bytes following it.
    if (r.code == 18) {
      int n = F::Get<uint16_t>(r, 290);
      written.insert(written.end(), r.args + 2, r.args + 2 + n);
    }
  }
  EXPECT_EQ(heads, 1);
  // The 60-byte name area plus three four-byte member numbers; the last one, at 60 + 2 * 4 = 68,
  // is the last count added (13).
  ASSERT_EQ(written.size(), 60u + 3 * 4);
  EXPECT_EQ(std::string(written.begin(), written.begin() + 16), "OVERLAY         ");
  int32_t last;
  std::memcpy(&last, written.data() + 68, 4);
  EXPECT_EQ(last, 13);
  // `VekDb_GroupEnd` leaves the group count at zero.
  EXPECT_EQ(VekDb_GroupCount(), 0);
}

// Empty text sends no request and sets the number to -1; "ab" with pen -1 is written and numbered
// 20.
TEST_F(PdbdbTest, EmptyTextWritesNothing) {
  F fake(elements_.handler());
  DBCB dbcb{};
  int32_t number = 5;
  EXPECT_EQ(VekDb_PutText(&dbcb, &number, 1, 3.5, 0, 0, 0, 10, 0, ""), 0);
  EXPECT_EQ(number, -1);
  EXPECT_TRUE(fake.requests().empty());
  ASSERT_EQ(VekDb_PutText(&dbcb, &number, -1, 3.5, 0, 0, 0, 10, 0, "ab"), 0);
  EXPECT_EQ(number, 20);
  for (const auto& r : fake.requests()) {
    if (r.code == 27) {
      // Pen -1 is written as 32767.
      EXPECT_EQ(F::Get<int16_t>(r, 290 + 2), 32767);  // pen -1: the null layer
      EXPECT_EQ(F::Get<int16_t>(r, 290 + 8), 2);
    }
    if (r.code == 18) {
      EXPECT_EQ(F::Get<int16_t>(r, 292), 2);
    }
  }
}

// A rectangle sends exactly these five codes in this order; the data request (index 3) carries 90
// bytes, 6 at 292, 32767 at 294, and doubles from 302, the fifth of which is 4.0.
TEST_F(PdbdbTest, RectangleIsARawRecord) {
  F fake(elements_.handler());
  DBCB dbcb{};
  ASSERT_EQ(VekDb_PutRectangle(&dbcb, 0, 0, 4, 3), 0);
  EXPECT_EQ(fake.codes(), (std::vector<int16_t>{33, 35, 13, 18, 14}));
  DbcalRequest data = fake.requests()[3];
  EXPECT_EQ(F::Get<uint16_t>(data, 290), 90);
  EXPECT_EQ(F::Get<int16_t>(data, 292), 6);
  EXPECT_EQ(F::Get<int16_t>(data, 294), 32767);
  EXPECT_EQ(F::Get<double>(data, 302 + 8 * 4), 4.0);
}

}  // namespace

namespace {

// Survey conversion: system 1, or 6 for coordinate kind 2; a manager that
// cannot convert leaves the point as it was.
TEST_F(PdbdbTest, SurveyConversionPicksTheSystemAndKeepsThePointOnFailure) {
  // Codes 132 and 133 copy a point between offsets 401 and 385 in opposite directions, adding the
  // system number at 290 to each coordinate; the status at 294 is 0 for system 6 and 1 otherwise.
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    const int16_t system = F::Get<int16_t>(in, 290);
    if (in.code == 132 || in.code == 133) {
      const int from = in.code == 132 ? 401 : 385, to = in.code == 132 ? 385 : 401;
      F::Set<double>(out, to, F::Get<double>(in, from) + system);
      F::Set<double>(out, to + 8, F::Get<double>(in, from + 8) + system);
      F::Set<int32_t>(out, 294, system == 6 ? 0 : 1);
    }
    return std::vector<DbcalRequest>{out};
  });
  DBCB dbcb{};
  double x = 10, y = 20;
  // Kind 2 selects system 6: 10 + 6 = 16 and 20 + 6 = 26.
  ASSERT_EQ(VekDb_DraftToRealPoint(&dbcb, 2, &x, &y), 0);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 26);
  // The reverse direction adds 6 again in this fake: 16 + 6 = 22 and 26 + 6 = 32.
  ASSERT_EQ(VekDb_RealToDraftPoint(&dbcb, 2, &x, &y), 0);
  EXPECT_EQ(x, 22);
  EXPECT_EQ(y, 32);
  // Status 1 makes the call return -1 and leave 22, 32 untouched.
  EXPECT_EQ(VekDb_DraftToRealPoint(&dbcb, 1, &x, &y), -1);  // system 1: refused here
  EXPECT_EQ(x, 22);
  EXPECT_EQ(y, 32);
}

}  // namespace

// Element 1 is a line, 2 a type-7 element with ends (1, 2) and (30, 2) at header byte 18, 3 a
// polyline whose ends are (0, 0) and (20, 0), and 4 a type-9 element without ends.
TEST_F(PdbdbTest, PickNearEndTakesTheNearerEndOfLinesTextsAndPolylines) {
  elements_.Line(1, 0, 0, 10, 10);
  elements_.Head(2, 7, 18, {1, 2, 30, 2});
  elements_.Head(3, 6, 0, {}, {0, 0, 5, 5, 20, 0});
  elements_.Kind(4, 9);
  F fake(elements_.handler());
  DBCB dbcb{};
  struct Case { int32_t element; double x, y; int moved; double ex, ey; };
  for (Case c : {Case{1, 8, 7, 1, 10, 10}, Case{1, 1, 2, 1, 0, 0}, Case{2, 25, 0, 1, 30, 2}, Case{3, 15, 1, 1, 20, 0},
                 Case{4, 3, 4, 0, 3, 4}}) {
    double x = -1, y = -1;
    // The return is 1 when the point moved to an end and 0 otherwise; `x` and `y` start at -1, so
    // even an unmoved result writes the pick point back.
    EXPECT_EQ(VekDb_PickNearEnd(&dbcb, c.element, c.x, c.y, 1, &x, &y), c.moved) << c.element;
    EXPECT_EQ(x, c.ex) << c.element;
    EXPECT_EQ(y, c.ey) << c.element;
  }
}

// A pick snaps to the nearer end of the first element under the aperture
// and names it; with nothing there the point stays and the element is -1;
// an element without ends is named and leaves the point.
TEST_F(PdbdbTest, PickSnapEndTakesTheFirstHitsNearerEnd) {
  // `x`, `y` and `element` are reused across three fakes, each built from the table as it stands.
  DBCB dbcb{};
  double x = -1, y = -1;
  int32_t element = 0;
  {
    F empty(elements_.handler());
    // With no hit, the return and `element` are both -1 and the pick point is written back.
    EXPECT_EQ(VekDb_PickSnapEnd(&dbcb, 3, 4, 2, &x, &y, &element), -1);
    EXPECT_EQ(element, -1);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
  }
  elements_.Line(5, 0, 0, 10, 10);
  elements_.Line(6, 100, 100, 200, 200);
  {
    F fake(elements_.handler());
    EXPECT_EQ(VekDb_PickSnapEnd(&dbcb, 8, 7, 2, &x, &y, &element), 5);
    EXPECT_EQ(element, 5);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);
  }
  // Element 7 has no ends: its number is returned and the point stays; a null element pointer is
  // accepted.
  elements_.items.clear();
  elements_.Kind(7, 9);
  F marks(elements_.handler());
  EXPECT_EQ(VekDb_PickSnapEnd(&dbcb, 3, 4, 2, &x, &y, nullptr), 7);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}
