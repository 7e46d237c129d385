// The display list class: element nodes in list order with their index,
// the attribute pool and its limit, refused blocks, and lazily made boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "toolframe/displaylist/display_list.h"

namespace {

// A record of `kind` on `layer`, `size` bytes, the rest filled with `fill`.
std::vector<uint8_t> Record(int16_t kind, int16_t layer, size_t size = 16, uint8_t fill = 0) {
  std::vector<uint8_t> r(std::max<size_t>(size, 4), fill);
  std::memcpy(r.data(), &kind, 2);
  std::memcpy(r.data() + 2, &layer, 2);
  r.resize(size);
  return r;
}

// Every value of an attribute, for comparing two of them.
std::vector<double> Fields(const DlAttr& a) {
  return {double(a.number), double(a.kind), double(a.a), double(a.b), a.d[0], a.d[1], a.d[2],
          double(a.pen.colour), a.pen.width, double(a.extra), double(std::strlen(a.face))};
}

int Put(DisplayList& list, int32_t element, const std::vector<uint8_t>& r) {
  return list.SetPrm(element, r.data(), static_cast<int32_t>(r.size()));
}

std::vector<int32_t> Order(const DisplayList& list) {
  std::vector<int32_t> out;
  for (const DlNode* n = list.First(); n; n = list.Next(n)) out.push_back(n->element());
  return out;
}

std::vector<uint8_t> Bytes(const DlNode* node) {
  return node ? std::vector<uint8_t>(node->data(), node->data() + node->length()) : std::vector<uint8_t>{};
}

class DisplayListTest : public ::testing::Test {
 protected:
  void SetUp() override { list.Reset(0); }
  void ExpectLookupsAfterAHundredThousandElements(bool reserve);
  DisplayList list;
};

TEST_F(DisplayListTest, RewriteKeepsOneNodeInItsPlace) {
  Put(list, 1, Record(1, 5, 16, 0x11));
  Put(list, 2, Record(2, 5, 16, 0x22));
  Put(list, 3, Record(3, 5, 16, 0x33));
  // Longer (moves to new bytes) and shorter (rewritten where it is).
  const std::vector<uint8_t> longer = Record(2, 5, 300, 0x44);
  ASSERT_EQ(Put(list, 2, longer), 1);
  EXPECT_EQ(Order(list), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(Bytes(list.Find(2)), longer);
  const std::vector<uint8_t> shorter = Record(4, 6, 6, 0x55);
  ASSERT_EQ(Put(list, 2, shorter), 1);
  EXPECT_EQ(Bytes(list.Find(2)), shorter);
  EXPECT_EQ(list.Find(2)->kind(), 4);
  EXPECT_EQ(list.Find(2)->layer(), 6);
  EXPECT_EQ(Bytes(list.Find(1)), Record(1, 5, 16, 0x11));
  EXPECT_EQ(Bytes(list.Find(3)), Record(3, 5, 16, 0x33));

  // Deleted from the middle, then stored again: it goes to the end.
  EXPECT_EQ(list.DelPrm(2), 1);
  EXPECT_EQ(list.DelPrm(2), 0);
  EXPECT_EQ(list.Find(2), nullptr);
  EXPECT_EQ(Order(list), (std::vector<int32_t>{1, 3}));
  Put(list, 2, shorter);
  EXPECT_EQ(Order(list), (std::vector<int32_t>{1, 3, 2}));
}

// The counts by kind that let a walk be left out follow every change: a
// rewrite to another kind, a delete, a gathered block, the squeeze after
// many deletes, and a new list. A short record counts as kind 0; kinds far
// out share one count.
TEST_F(DisplayListTest, KindCountsFollowEveryChange) {
  auto counts = [&] {
    return std::vector<size_t>{list.CountKind(2), list.CountKind(16), list.CountKind(-16), list.CountKind(0),
                               list.CountKind(500), list.CountKind(-900)};
  };
  for (int32_t n = 1; n <= 10000; ++n) Put(list, n, Record(n <= 9000 ? 2 : 16, 1));
  Put(list, 20001, Record(-16, 1));
  Put(list, 20002, Record(500, 1));
  Put(list, 20003, Record(16, 1, 1));
  EXPECT_EQ(counts(), (std::vector<size_t>{9000, 1000, 1, 1, 1, 1}));
  Put(list, 10000, Record(2, 1, 40));   // a fill rewritten as a line, in new bytes
  Put(list, 1, Record(16, 1, 8));       // a line rewritten as a fill, where it is
  EXPECT_EQ(list.Find(1)->kind(), 16);
  const std::vector<uint8_t> gathered = Record(-16, 1, 30);
  list.AddPrmData(gathered.data(), int32_t(gathered.size()));
  list.AppendPrm(20002);                // the far kind becomes a hole
  EXPECT_EQ(counts(), (std::vector<size_t>{9000, 1000, 2, 1, 0, 0}));
  // Deleting most lines squeezes the list; the counts stay.
  for (int32_t n = 2; n <= 9000; ++n) ASSERT_EQ(list.DelPrm(n), 1);
  EXPECT_EQ(counts(), (std::vector<size_t>{1, 1000, 2, 1, 0, 0}));
  EXPECT_EQ(list.Find(10000)->kind(), 2);
  list.Reset(0);
  EXPECT_EQ(counts(), (std::vector<size_t>{0, 0, 0, 0, 0, 0}));
}

TEST_F(DisplayListTest, ColourOverrideFromKindAndLayer) {
  struct Case {
    int16_t kind, layer;
    size_t size;
    int32_t colour;
  } cases[] = {
      {1, 32767, 16, -2}, {1, 0, 16, -1},  {1, 5, 16, 0},  {13, 0, 16, 0}, {13, 32767, 16, 0},
      {-2, 0, 16, -1},    {16, 32766, 16, 0}, {1, 0, 3, 0},  // too short for a layer
  };
  int32_t element = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " on " << c.layer << ", " << c.size << " bytes");
    ASSERT_EQ(Put(list, element, Record(c.kind, c.layer, c.size)), 1);
    EXPECT_EQ(list.Find(element)->colour(), c.colour);
    ++element;
  }
  // The owner's colour holds until the element is stored again.
  EXPECT_EQ(list.SetPrmClr(3, -1), 1);
  EXPECT_EQ(list.Find(3)->colour(), -1);
  EXPECT_EQ(list.SetPrmClr(99, -1), 0);
  Put(list, 3, Record(1, 5));
  EXPECT_EQ(list.Find(3)->colour(), 0);
}

// A block outside 0..65536 bytes, or no data, changes nothing: neither the
// element's node nor the list.
TEST_F(DisplayListTest, RefusedBlocksChangeNothing) {
  const std::vector<uint8_t> kept = Record(1, 5, 16, 0x77);
  Put(list, 7, kept);
  std::vector<uint8_t> big(70000, 1);
  EXPECT_EQ(list.SetPrm(7, big.data(), 70000), 0);
  EXPECT_EQ(list.SetPrm(7, big.data(), 65537), 0);
  EXPECT_EQ(list.SetPrm(7, big.data(), -1), 0);
  EXPECT_EQ(list.SetPrm(7, nullptr, 16), 0);
  EXPECT_EQ(list.SetPrm(8, big.data(), 70000), 0);
  EXPECT_EQ(Bytes(list.Find(7)), kept);
  EXPECT_EQ(list.Find(8), nullptr);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_FALSE(list.out_of_memory());
  // The limit itself and an empty block are stored.
  EXPECT_EQ(list.SetPrm(8, big.data(), 65536), 1);
  EXPECT_EQ(list.Find(8)->length(), 65536);
  EXPECT_EQ(list.SetPrm(9, big.data(), 0), 1);
  EXPECT_EQ(list.Find(9)->length(), 0);
  EXPECT_EQ(list.Find(9)->kind(), 0);
}

TEST_F(DisplayListTest, GatheredBlocksGoToTheTail) {
  const std::vector<uint8_t> r = Record(2, 1, 600, 0x5A);
  Put(list, 10, Record(1, 1));
  EXPECT_EQ(list.AddPrmData(r.data(), 256), 1);
  EXPECT_EQ(list.AddPrmData(r.data() + 256, 344), 1);
  EXPECT_EQ(list.AppendPrm(4), 1);
  EXPECT_EQ(Order(list), (std::vector<int32_t>{10, 4}));
  EXPECT_EQ(Bytes(list.Find(4)), r);

  // Past 65536 bytes a piece is ignored; the gathering starts empty again.
  std::vector<uint8_t> piece(65000, 3);
  EXPECT_EQ(list.AddPrmData(piece.data(), 65000), 1);
  EXPECT_EQ(list.AddPrmData(piece.data(), 537), 0);
  EXPECT_EQ(list.AddPrmData(piece.data(), 536), 1);
  EXPECT_EQ(list.AddPrmData(nullptr, 1), 0);
  EXPECT_EQ(list.AddPrmData(piece.data(), -1), 0);
  EXPECT_EQ(list.AppendPrm(5), 1);
  EXPECT_EQ(list.Find(5)->length(), 65536);

  // An element appended again stays one node, in its place.
  list.AddPrmData(r.data(), 20);
  EXPECT_EQ(list.AppendPrm(10), 1);
  EXPECT_EQ(Order(list), (std::vector<int32_t>{10, 4, 5}));
  EXPECT_EQ(list.Find(10)->length(), 20);
}

TEST(DisplayListLife, OnlyAnActiveListChangesOrFinds) {
  DisplayList list;
  const std::vector<uint8_t> r = Record(1, 1);
  const uint8_t staged[4] = {1, 0, 3, 0};
  // Not yet reset: nothing stored.
  EXPECT_EQ(Put(list, 1, r), 0);
  EXPECT_EQ(list.SetAtr(1, staged, 4), 0);
  EXPECT_EQ(list.AddPrmData(r.data(), 4), 0);
  EXPECT_EQ(list.First(), nullptr);

  list.Reset(1);
  EXPECT_TRUE(list.active());
  EXPECT_EQ(list.mirror(), 1);
  ASSERT_EQ(Put(list, 1, r), 1);
  ASSERT_EQ(list.SetAtr(1, staged, 4), 4);

  list.FreeElements();
  EXPECT_FALSE(list.active());
  EXPECT_EQ(list.Find(1), nullptr);
  EXPECT_EQ(list.FindAtr(1), nullptr);
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(Put(list, 2, r), 0);
  EXPECT_EQ(list.DelPrm(1), 0);
  EXPECT_EQ(list.SetPrmClr(1, -1), 0);
  int walked = 0;
  list.ForEach([&](const DlNode&) { ++walked; });
  EXPECT_EQ(walked, 0);

  // A new list has no elements and knows no attribute number.
  list.Reset(0);
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.FindAtr(1), nullptr);
  EXPECT_EQ(list.AttrCount(), 0);
}

TEST_F(DisplayListTest, StagedAttributeBytes) {
  // A line as the client stages it: kind 2, pen 3, line kind 5, three doubles.
  uint8_t staged[80];
  std::memset(staged, 0xEE, sizeof staged);
  const int16_t words[3] = {2, 3, 5};
  const double values[3] = {1.5, -2.25, 8};
  std::memcpy(staged, words, 6);
  std::memcpy(staged + 6, values, 24);
  EXPECT_EQ(list.SetAtr(40, staged, 30), 30);
  const DlAttr* line = list.FindAtr(40);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->number, 40);
  EXPECT_EQ(line->kind, kDlAttrLine);
  EXPECT_EQ(line->a, 3);
  EXPECT_EQ(line->b, 5);
  EXPECT_EQ(line->d[0], 1.5);
  EXPECT_EQ(line->d[1], -2.25);
  EXPECT_EQ(line->d[2], 8);
  EXPECT_EQ(line->pen.colour, -1);
  EXPECT_EQ(line->pen.width, -1.0);
  EXPECT_STREQ(line->face, "");

  // Read alike with what a load stores.
  DisplayList loaded;
  loaded.Reset(0);
  const DlAttr* same = loaded.PutAtrLine(40, 3, 5, values, DlPen{});
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(Fields(*same), Fields(*line));

  // 75 bytes are the most a node takes: of a longer staging the first 75 are
  // copied, kind and values included. A length without the kind or no data
  // change nothing. Values past the bytes given are 0.
  DlAttr same_line = *line;
  same_line.number = 43;
  for (int length : {75, 76, 80}) {
    EXPECT_EQ(list.SetAtr(43, staged, length), 75) << length;
    ASSERT_NE(list.FindAtr(43), nullptr) << length;
    EXPECT_EQ(Fields(*list.FindAtr(43)), Fields(same_line)) << length;
  }
  EXPECT_EQ(list.SetAtr(40, staged, 75), 75);
  EXPECT_EQ(list.FindAtr(40)->d[2], 8);
  for (int length : {1, 0, -1}) {
    EXPECT_EQ(list.SetAtr(40, staged, length), 0) << length;
    EXPECT_EQ(list.SetAtr(42, staged, length), 0) << length;
  }
  EXPECT_EQ(list.FindAtr(42), nullptr);
  EXPECT_EQ(list.FindAtr(40)->d[2], 8);
  EXPECT_EQ(list.SetAtr(41, nullptr, 4), 0);
  EXPECT_EQ(list.FindAtr(41), nullptr);
  EXPECT_EQ(list.SetAtr(40, staged, 4), 4);
  EXPECT_EQ(list.FindAtr(40)->a, 3);
  EXPECT_EQ(list.FindAtr(40)->b, 0);
  EXPECT_EQ(list.FindAtr(40)->d[0], 0);
  EXPECT_EQ(list.AttrCount(), 2);
}

TEST_F(DisplayListTest, LoadedAttributesKeepTheirValues) {
  const DlPen pen{0x0000FF, 0.35};
  ASSERT_NE(list.PutAtrPoint(1, 4, pen), nullptr);
  ASSERT_NE(list.PutAtrFace(2, 12, 3, pen), nullptr);
  ASSERT_NE(list.PutAtrText(3, 2, 101, 3.5, pen, "ＭＳ ゴシック", 7), nullptr);
  ASSERT_NE(list.PutAtrMark(4, 1, 6, 2.0, pen), nullptr);
  ASSERT_NE(list.PutAtrArrow(-5, 7, 3, 4.5), nullptr);
  EXPECT_EQ(list.FindAtr(1)->a, 4);
  EXPECT_EQ(list.FindAtr(1)->pen.width, 0.35);
  EXPECT_EQ(list.FindAtr(2)->kind, kDlAttrFace);
  EXPECT_EQ(list.FindAtr(2)->b, 3);
  EXPECT_STREQ(list.FindAtr(3)->face, "ＭＳ ゴシック");
  EXPECT_EQ(list.FindAtr(3)->d[0], 3.5);
  EXPECT_EQ(list.FindAtr(3)->extra, 7);
  EXPECT_EQ(list.FindAtr(4)->b, 6);
  const DlAttr* arrow = list.FindAtr(-5);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->kind, kDlAttrArrow);
  EXPECT_EQ(arrow->pen.colour, -1);  // an arrow has no pen record
  EXPECT_EQ(list.FindAtr(5), nullptr);
  EXPECT_EQ(list.FindAtr(0), nullptr);

  // A face too long for 31 bytes is cut before a two-byte character it
  // would split ("あ" is two bytes: 15 of them and one more byte).
  std::string face = "x";
  for (int i = 0; i < 16; ++i) face += "あ";
  const DlAttr* cut = list.PutAtrText(6, 1, 100, 1, pen, face.c_str(), 0);
  EXPECT_EQ(std::strlen(cut->face), 31u);
  face = "";
  for (int i = 0; i < 16; ++i) face += "あ";
  cut = list.PutAtrText(7, 1, 100, 1, pen, face.c_str(), 0);
  EXPECT_EQ(std::strlen(cut->face), 30u);
}

// 10000 slots: 9999 numbers fit, the next is refused, and a number already
// stored can still be rewritten. The driver's build has the same limit.
TEST(DisplayListPool, NineThousandNineHundredNinetyNineAttributes) {
  for (const DlCapacity& capacity : {kDlMonitorCapacity, kDlDriverCapacity}) {
    DisplayList list(capacity);
    list.Reset(0);
    EXPECT_EQ(list.AttrCapacity(), 9999);
    const uint8_t staged[4] = {1, 0, 0, 0};
    int16_t number = -4000;
    for (int i = 0; i < 9999; ++i, ++number) {
      ASSERT_EQ(list.PutAtrMark(number, static_cast<int16_t>(i % 100), 2, i * 0.5, DlPen{}) != nullptr, true) << i;
    }
    EXPECT_EQ(list.PutAtrPoint(number, 1, DlPen{}), nullptr);
    EXPECT_EQ(list.SetAtr(number, staged, 4), 0);
    EXPECT_EQ(list.FindAtr(number), nullptr);
    EXPECT_EQ(list.SetAtr(-4000, staged, 4), 4);
    EXPECT_EQ(list.FindAtr(-4000)->kind, kDlAttrPoint);
    // Every number finds its own values.
    for (int i = 1; i < 9999; ++i) {
      const DlAttr* attr = list.FindAtr(static_cast<int16_t>(-4000 + i));
      ASSERT_NE(attr, nullptr) << i;
      ASSERT_EQ(attr->a, i % 100);
      ASSERT_EQ(attr->d[0], i * 0.5);
    }
    // A new list has room again.
    list.Reset(0);
    EXPECT_NE(list.PutAtrPoint(number, 1, DlPen{}), nullptr);
  }
}

// 100,000 elements, two in three deleted (so the list squeezes the deleted
// ones out on the way) and some rewritten longer: every number still
// finds its own record, in list order.
// Without room reserved, and with room for half the elements and a tenth
// of their bytes reserved first (a load goes past what it reserved).
TEST_F(DisplayListTest, LookupsAfterAHundredThousandElements) {
  for (bool reserve : {false, true}) {
    SCOPED_TRACE(reserve ? "reserved" : "not reserved");
    list.Reset(0);
    ExpectLookupsAfterAHundredThousandElements(reserve);
  }
}

void DisplayListTest::ExpectLookupsAfterAHundredThousandElements(bool reserve) {
  constexpr int32_t kCount = 100000;
  auto record = [](int32_t n, size_t size) {
    std::vector<uint8_t> r = Record(static_cast<int16_t>(1 + n % 12), 1, size);
    std::memcpy(r.data() + 4, &n, 4);
    return r;
  };
  auto length = [](int32_t n) { return n > kCount || n < 0 ? 12 : n % 10 == 1 ? 200 : 8 + n % 40; };
  if (reserve) {
    list.Reserve(kCount / 2, kCount * 3);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Find(1), nullptr);
  }
  for (int32_t n = 1; n <= kCount; ++n) ASSERT_EQ(Put(list, n, record(n, 8 + n % 40)), 1);
  // Numbers far from 1..N and below 0 have nodes too.
  Put(list, -7, record(-7, 12));
  Put(list, 2000000000, record(2000000000, 12));
  for (int32_t n = 1; n <= kCount; ++n) {
    if (n % 3 != 1) {
      ASSERT_EQ(list.DelPrm(n), 1);
    } else if (n % 10 == 1) {
      ASSERT_EQ(Put(list, n, record(n, 200)), 1);
    }
  }

  std::vector<int32_t> expected;
  for (int32_t n = 1; n <= kCount; n += 3) expected.push_back(n);
  expected.push_back(-7);
  expected.push_back(2000000000);
  EXPECT_EQ(Order(list), expected);
  EXPECT_EQ(list.Count(), expected.size());
  for (int32_t n : expected) {
    const DlNode* node = list.Find(n);
    ASSERT_NE(node, nullptr) << n;
    int32_t stored;
    std::memcpy(&stored, node->data() + 4, 4);
    ASSERT_EQ(stored, n);
    ASSERT_EQ(node->length(), length(n)) << n;
  }
  for (int32_t n = 2; n <= kCount; n += 3) ASSERT_EQ(list.Find(n), nullptr);
}

// A walk may append (a load adds members of a fill while it walks).
TEST_F(DisplayListTest, WalkSeesWhatItAppends) {
  for (int32_t n = 1; n <= 3; ++n) Put(list, n, Record(1, 1));
  std::vector<int32_t> walked;
  list.ForEach([&](const DlNode& node) {
    walked.push_back(node.element());
    if (node.element() <= 3) Put(list, node.element() * 1000, Record(2, 1));
  });
  EXPECT_EQ(walked, (std::vector<int32_t>{1, 2, 3, 1000, 2000, 3000}));
}

// --- Boxes.

struct BoxLog {
  std::vector<int32_t> made;
  int unknown_below = 0;  // elements below this number: the hook cannot tell
};

// Element n's box: x from n to n + 1, y 0..1; kind 14 draws nothing.
int BoxOf(const DlNode& node, DlBox* box, void* context) {
  BoxLog* log = static_cast<BoxLog*>(context);
  log->made.push_back(node.element());
  if (node.element() < log->unknown_below) return 0;
  if (node.kind() == 14) return 1;
  *box = DlBox{static_cast<double>(node.element()), 0, node.element() + 1.0, 1};
  return 1;
}

std::vector<int32_t> Walk(const DisplayList& list, const DlBox& window) {
  std::vector<int32_t> out;
  list.ForEachIn(window, [&](const DlNode& node) { out.push_back(node.element()); });
  return out;
}

TEST_F(DisplayListTest, BoxesAreMadeOnceAndRemadeOnChange) {
  for (int32_t n = 1; n <= 10; ++n) Put(list, n, Record(n == 9 ? 14 : 1, 1));
  const DlBox window{3.5, 0.5, 5.5, 0.6};
  // Without a hook nothing is skipped.
  EXPECT_EQ(Walk(list, window).size(), 10u);

  BoxLog log;
  list.SetBoxHook(BoxOf, &log);
  EXPECT_EQ(Walk(list, window), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_EQ(log.made.size(), 10u);
  // Made once: a second walk, another window, asks the hook nothing.
  log.made.clear();
  EXPECT_EQ(Walk(list, DlBox{9.2, -5, 100, 5}), (std::vector<int32_t>{10}));  // 9 draws nothing
  EXPECT_TRUE(log.made.empty());
  // Edges count as meeting; an empty window meets nothing.
  EXPECT_EQ(Walk(list, DlBox{2, 1, 2, 3}), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(Walk(list, DlBox{}).empty());

  // A rewritten element, and one the renderer names, get new boxes.
  Put(list, 4, Record(1, 1));
  list.InvalidateBox(7);
  Walk(list, window);
  EXPECT_EQ(log.made, (std::vector<int32_t>{4, 7}));

  // A new attribute changes no box; a changed one changes them all.
  log.made.clear();
  const double v[3] = {1, 2, 3};
  list.PutAtrLine(5, 1, 0, v, DlPen{});
  list.PutAtrLine(5, 1, 0, v, DlPen{});  // the same values again
  Walk(list, window);
  EXPECT_TRUE(log.made.empty());
  list.PutAtrLine(5, 1, 2, v, DlPen{});
  Walk(list, window);
  EXPECT_EQ(log.made.size(), 10u);

  // A node whose box cannot be told is always walked.
  log.made.clear();
  log.unknown_below = 3;
  list.InvalidateBoxes();
  EXPECT_EQ(Walk(list, DlBox{50, 50, 60, 60}), (std::vector<int32_t>{1, 2}));
  DlBox box;
  EXPECT_EQ(list.Box(*list.Find(1), &box), 0);
  EXPECT_EQ(list.Box(*list.Find(6), &box), 1);
  EXPECT_EQ(box.min_x, 6);
}

}  // namespace
