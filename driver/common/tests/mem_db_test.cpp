#include "driver/common/mem_db.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "drawlib/render/drawers.h"
#include "drawlib/render/recording_sink.h"
#include "driver/common/tests/drv_common_fixture.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/idlist/idl_terms.h"

namespace {

class MemDb : public drvtest::DrvRoot {
 protected:
  ~MemDb() override { DraftRast_MemDBClose(); }
  std::string SaveKinds() {
    DrawDbDrawing d;
    DrawDb_BuildKindsSample(&d);
    return Save(d, "work/KINDS.DRW");
  }
  std::string Save(const DrawDbDrawing& d, const char* name) {
    std::string path = Path(name), error;
    EXPECT_TRUE(DrawDb_Save(path, d, &error)) << error;
    return path;
  }
  std::vector<int32_t> Order() {
    std::vector<int32_t> out;
    DraftRast_MemDBList()->ForEach([&](const DlNode& n) { out.push_back(n.element()); });
    return out;
  }
  std::vector<std::string> TempFiles() {
    std::vector<std::string> out;
    if (!std::filesystem::exists(Path("tmp")))
      return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Path("tmp")))
      if (e.is_regular_file()) out.push_back(e.path().string());
    return out;
  }
  std::array<uint8_t, kIdlTermsSize> terms_{};
  std::unique_ptr<VekPrintCondition> sheet_ = std::make_unique<VekPrintCondition>();
};

TEST_F(MemDb, LoadsInPenOrderThenImagesGroupsAndFillMembers) {
  // Texts (pen 2) rank 1, everything else on layer 1 rank 2.
  const int16_t rows[2][3] = {{1, 2, 1}, {1, 0, 2}};
  std::memcpy(&terms_[kIdlLayPenTable], rows, sizeof rows);
  terms_[kIdlLayPenCount] = 2;
  MemDbLoad load;
  load.terms = terms_.data();
  load.machine_id = 103;
  ASSERT_EQ(DraftRast_MemDBInit(SaveKinds().c_str(), nullptr, load), kMemDbOk);
  EXPECT_EQ(DraftRast_MemDBLoaded(), 1);
  EXPECT_EQ(TempFiles().size(), 1u);  // the id list, while loaded
  // Texts first, then the rest of group 2 in drawing order, the pasted image,
  // the two groups; the fill's members are loaded already.
  const std::vector<int32_t> want = {7, 8, 1, 2, 3, 5, 6, 10, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 27, 26, 17, 18};
  EXPECT_EQ(Order(), want);
  EXPECT_EQ(DraftRast_MemDBHeadInfo(), 1);
  EXPECT_EQ(DraftRast_MemDBStep(), 0);
  // The drawers' view: the text's attribute, font and extended values.
  const DlNode* text = DraftRast_MemDBList()->Find(7);
  ASSERT_NE(text, nullptr);
  MemDbElement e;
  DraftRast_MemDBView(*text, &e);
  ASSERT_NE(e.view.attr, nullptr);
  EXPECT_EQ(e.view.attr->pen, 2);
  EXPECT_EQ(e.view.attr->value, 100);
  EXPECT_DOUBLE_EQ(e.view.attr->size, 5.0);
  EXPECT_STREQ(e.view.attr->face, "ＭＳ ゴシック");
  ASSERT_NE(e.view.ext, nullptr);
  EXPECT_DOUBLE_EQ(e.view.ext->width_ratio, 0.8);
  DraftRast_MemDBView(*DraftRast_MemDBList()->Find(2), &e);  // the dashed line
  ASSERT_NE(e.view.dash, nullptr);
  EXPECT_EQ(e.view.dash->count, 4);
  DraftRast_MemDBView(*DraftRast_MemDBList()->Find(6), &e);  // a face polyline
  ASSERT_NE(e.view.face, nullptr);
  EXPECT_EQ(e.view.face->value2, 3);
  uint8_t seg[50];
  EXPECT_TRUE(e.view.source->HoleSegment(6, 2, 1, seg));
  EXPECT_FALSE(e.view.source->HoleSegment(6, 3, 1, seg));
  EXPECT_EQ(DraftRast_MemDBUnload(), 0);
  EXPECT_EQ(DraftRast_MemDBUnload(), 1);
  EXPECT_TRUE(TempFiles().empty());  // the id list goes with the drawing
}

// A group record: kind 13, its layer, a 56-byte name block, then the members.
DrawDbBytes GroupRecord(int16_t layer, const std::vector<int32_t>& members) {
  DrawDbRecordBuilder b(13, layer, 0, 0);
  b.Zeros(52);
  for (int32_t m : members) b.I32(m);
  return b.Bytes();
}

// Outline members off the printed layers (which the id list leaves out) are
// fetched by the fill's groups, each checked against its own kind's fixed
// fields: a circle's record is shorter than a line's.
TEST_F(MemDb, FillGroupMembersOffThePrintedLayersAreCheckedByTheirOwnKind) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  const int16_t a_line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 1, nullptr);
  const int16_t a_face = DrawDb_RegisterAttr(&d, kAttrFace, 2, 3, nullptr);
  using RB = DrawDbRecordBuilder;
  DrawDbBytes circle = RB(4, 0, 1, a_line).F64(50).F64(50).F64(20).Bytes();
  ASSERT_EQ(circle.size(), 32u);
  const int32_t c = DrawDb_Append(&d, circle);
  const int32_t p = DrawDb_Append(
      &d, RB(6, 32766, 1, a_line).I16(a_face).F64(0).F64(0).F64(100).F64(0).F64(100).F64(100).Bytes());
  const int32_t cut = DrawDb_Append(&d, RB(2, 0, 1, a_line).F64(0).F64(0).F64(9).Bytes());  // a line cut short
  const int32_t t = DrawDb_Append(&d, RB(7, 0, 1, a_line).F64(0).F64(0).F64(1).F64(0).F64(0).Text("A").Bytes());
  const int32_t g = DrawDb_Append(&d, GroupRecord(1, {c, p, cut, t}));
  const int32_t f = DrawDb_Append(&d, RB(16, 1, 1, a_line).I16(a_face).I16(-4).F64(0).F64(0).F64(0).Zeros(24).I32(g).Bytes());
  MemDbLoad load;
  load.terms = terms_.data();
  load.machine_id = 103;
  ASSERT_EQ(DraftRast_MemDBInit(Save(d, "work/RING.DRW").c_str(), nullptr, load), kMemDbOk);
  const DisplayList* list = DraftRast_MemDBList();
  EXPECT_EQ(Order(), (std::vector<int32_t>{f, g, c, p}));
  const DlNode* node = list->Find(c);
  ASSERT_NE(node, nullptr) << "the circle bounding the fill";
  // Kept negated: part of the fill's outline, never drawn itself.
  const int16_t negated = -4;
  std::memcpy(circle.data(), &negated, 2);
  EXPECT_EQ(std::vector<uint8_t>(node->data(), node->data() + node->length()), circle);
  EXPECT_EQ(list->Find(p)->kind(), -6);
  EXPECT_EQ(list->Find(cut), nullptr);
  EXPECT_EQ(list->Find(t), nullptr);  // no outline to give
  // The fill's figure: the circle and the polyline's two sides.
  MemDbElement e;
  DraftRast_MemDBView(*list->Find(f), &e);
  RecordingSink sink;
  Render_Element(e.view, sink);
  ASSERT_EQ(sink.Of("fcircle").size(), 1u);
  EXPECT_EQ(sink.Of("fcircle")[0].v, (std::vector<double>{50, 50, 20}));
  EXPECT_EQ(sink.Of("fline").size(), 2u);
}

TEST_F(MemDb, AttributePoolHoldsEveryAttributeOfALargeDrawing) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  const int n = 10500;  // past the 10000 nodes of the fixed pool
  for (int i = 0; i < n; ++i) {
    double pitches[3] = {1.0 + i, 0.5, 0};
    int16_t a = DrawDb_RegisterAttr(&d, kAttrLine, int16_t(1 + i % 7), 2, reinterpret_cast<uint8_t*>(pitches));
    ASSERT_GT(a, 0);
    DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, a).F64(i).F64(0).F64(i).F64(10).Bytes());
  }
  MemDbLoad load;  // drawing order
  ASSERT_EQ(DraftRast_MemDBInit(Save(d, "work/BIG.DRW").c_str(), nullptr, load), kMemDbOk);
  EXPECT_GE(DraftRast_MemDBAttrCapacity(), n);
  MemDbElement e;
  DraftRast_MemDBView(*DraftRast_MemDBList()->Find(n), &e);
  ASSERT_NE(e.view.attr, nullptr);
  EXPECT_DOUBLE_EQ(e.view.attr->line_values[0], n);
  EXPECT_EQ(e.view.attr->pen, 1 + (n - 1) % 7);
}

TEST_F(MemDb, FilterProgressAndStop) {
  struct Count {
    int steps = 0;
    int stop_after = 1000;
  } count;
  MemDbLoad load;
  load.user = &count;
  load.step = [](void* user) {
    auto* c = static_cast<Count*>(user);
    return ++c->steps > c->stop_after ? 1 : 0;
  };
  // The raster stage's form: drawing order, its own layers.
  load.take = [](int kind, int layer, const uint8_t*, int, void*) {
    return (layer == 32766 || layer == 32767) && kind > 0 ? 1 : 0;
  };
  const std::string kinds = SaveKinds();
  ASSERT_EQ(DraftRast_MemDBInit(kinds.c_str(), nullptr, load), kMemDbOk);
  EXPECT_EQ(Order(), (std::vector<int32_t>{4, 25, 17, 18}));  // groups always follow
  EXPECT_EQ(count.steps, 28);  // every element number once
  count = Count{0, 3};
  load.take = nullptr;
  ASSERT_EQ(DraftRast_MemDBLoad(kinds.c_str(), load), kMemDbOk);
  EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 3}));  // stopped: no group sweeps either
  EXPECT_EQ(DraftRast_MemDBLoad(Path("work/NONE.DRW").c_str(), load), kMemDbNotLoaded);
  EXPECT_EQ(DraftRast_MemDBLoaded(), 0);
}

TEST_F(MemDb, PenOverrideFile) {
  const std::string kinds = SaveKinds();
  MemDbLoad load;
  std::memset(sheet_.get(), 0, sizeof *sheet_);
  EXPECT_EQ(DraftRast_MemDBInit(kinds.c_str(), sheet_.get(), load), kMemDbOk);  // no .PPP
  EXPECT_TRUE(DraftRast_MemDBOverrides().empty());
  Write(Path("work/KINDS.PPP"), std::string(8 * 3 + 5, '\x07'));
  EXPECT_EQ(DraftRast_MemDBInit(kinds.c_str(), sheet_.get(), load), kMemDbNoOverride);  // not asked for
  EXPECT_EQ(DraftRast_MemDBLoaded(), 1);  // the pass runs without overrides
  EXPECT_TRUE(DraftRast_MemDBOverrides().empty());
  sheet_->file_flags = kVekFileFlagPenProperties;
  EXPECT_EQ(DraftRast_MemDBInit(kinds.c_str(), sheet_.get(), load), kMemDbOk);
  EXPECT_EQ(DraftRast_MemDBOverrides().size(), 24u);  // whole entries only
}

}  // namespace
