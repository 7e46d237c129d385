// The element reader against the manager's own request handler, served on
// the pipe in-process with 407's packet before the block; and against
// answers no manager should give.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "outside/dbserve/dbsv_server.h"
#include "toolframe/tests/fake_dbman.h"
#include "tools/pen/pen_elements.h"
#include "tools/pen/tests/pen_test_util.h"

namespace {

// One (element number, layer, pen) triple as the reader hands it out. The == operator compares all
// three fields so EXPECT_EQ can compare whole elements.
struct Element {
  int32_t number;
  int16_t layer, pen;
  bool operator==(const Element& o) const { return number == o.number && layer == o.layer && pen == o.pen; }
};

// The bytes the manager program writes for one request.
std::vector<uint8_t> Serve(DbsvServer* server, const DbcalRequest& in) {
  // Dbsv_Handle answers the request as a peer with this process's uid and pid. The result is any
  // packets it wrote, followed by the block, which is the order the reader receives them in.
  DbsvBlock block;
  std::memcpy(block.data(), &in, block.size());
  std::vector<DbsvBlock> packets;
  std::vector<uint8_t> out;
  Dbsv_Handle(server, DbsvPeer{static_cast<uint32_t>(getuid()), static_cast<int32_t>(getpid())}, block, &packets,
              &out);
  for (const auto& p : packets) out.insert(out.end(), p.begin(), p.end());
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

// The fake manager forwards every raw request to the in-process server. A 407 request goes to
// override_ instead when a test has set one.
class PenElements : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = Dbsv_Create();
    fake_ = std::make_unique<FakeDbMan>();
    ASSERT_TRUE(fake_->ok());
    fake_->SetRawHandler([this](const DbcalRequest& in) {
      // Other codes are still served, so opening the file and starting the session keep working
      // while the 407 answer is replaced.
      if (in.code == 407 && override_) return override_(in);
      return Serve(server_, in);
    });
  }
  // The fake is reset before the server is destroyed because its handler calls Serve with server_.
  void TearDown() override {
    fake_.reset();
    Dbsv_Destroy(server_);
  }
  // A drawing of `lines` lines: line i on layer i % 3 + 1 with pen i % 5 + 1.
  std::string Drawing(int lines) {
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    int16_t attr[6] = {};
    for (int p = 1; p <= 5; ++p) attr[p] = DrawDb_RegisterAttr(&d, kAttrLine, static_cast<int16_t>(p), 0, nullptr);
    for (int i = 0; i < lines; ++i)
      DrawDb_Append(&d, DrawDbRecordBuilder(2, static_cast<int16_t>(i % 3 + 1), 1, attr[i % 5 + 1])
                            .F64(i).F64(0).F64(i).F64(10)
                            .Bytes());
    // Every call writes the same file in the test's temporary folder, replacing the earlier
    // drawing.
    const std::string path = dir_.path("E.DRW");
    std::string error;
    EXPECT_TRUE(DrawDb_Save(path, d, &error)) << error;
    return path;
  }
  // This opens the drawing, begins a session and walks the reader until it returns 0. A further
  // call must still return 0. The connection count must not change, so the reader works on the
  // session's own connection.
  std::vector<Element> ReadAll(const std::string& path) {
    DBCB dbcb{};
    EXPECT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
    EXPECT_EQ(DB_SESSION_BEGIN(&dbcb), 0);
    const int before = fake_->connections();
    VekPenElementReader reader;
    VekPen_StartElementWalk(&reader, &dbcb);
    std::vector<Element> out;
    Element e{};
    while (VekPen_NextElementLayerPen(&reader, &e.number, &e.layer, &e.pen)) out.push_back(e);
    EXPECT_EQ(VekPen_NextElementLayerPen(&reader, &e.number, &e.layer, &e.pen), 0);  // stays ended
    EXPECT_EQ(fake_->connections(), before);  // the held connection only
    DB_SESSION_END(&dbcb);
    DB_CLOSE(&dbcb);
    return out;
  }

  pentest::TempDir dir_;
  DbsvServer* server_ = nullptr;
  std::unique_ptr<FakeDbMan> fake_;
  std::function<std::vector<uint8_t>(const DbcalRequest&)> override_;
};

TEST_F(PenElements, EveryElementWithItsLayerAndPenPageAfterPage) {
  // The cases are no lines, a few lines, 99 lines (as many numbers as one block holds), and 150
  // lines, which needs a second block. Element numbers are expected to run from 1 in drawing
  // order.
  for (int lines : {0, 6, 99, 150}) {
    SCOPED_TRACE(lines);
    const std::vector<Element> got = ReadAll(Drawing(lines));
    ASSERT_EQ(got.size(), static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i)
      EXPECT_EQ(got[i], (Element{i + 1, static_cast<int16_t>(i % 3 + 1), static_cast<int16_t>(i % 5 + 1)}));
  }
}

// A count outside 0..99 would read numbers past the block: the list ends
// there, and so does an element number -1 inside the count.
TEST_F(PenElements, ACountOutsideTheBlockOrMinusOneEndsTheList) {
  const std::string path = Drawing(3);
  const struct {
    int16_t count;
    int32_t second;
    size_t expected;
  } cases[] = {{100, 2, 0}, {-1, 2, 0}, {3, -1, 1}, {2, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // The answer is a zeroed pair packet followed by the request with these fields set: a count,
    // element 1, the case's second number, and -1 as a third.
    override_ = [c](const DbcalRequest& in) {
      std::vector<uint8_t> out(kVekPenPairPacket, 0);
      DbcalRequest b = in;
      FakeDbMan::Set<int16_t>(b, 340, c.count);
      FakeDbMan::Set<int32_t>(b, 342, 1);
      FakeDbMan::Set<int32_t>(b, 346, c.second);
      FakeDbMan::Set<int32_t>(b, 350, -1);
      const auto* bytes = reinterpret_cast<const uint8_t*>(&b);
      out.insert(out.end(), bytes, bytes + sizeof b);
      return out;
    };
    // A count of 100 or -1 gives nothing. With count 3, a second number of -1 stops the list after
    // element 1. With count 2, both elements are read and the -1 after them is never reached.
    EXPECT_EQ(ReadAll(path).size(), c.expected);
  }
}

}  // namespace
