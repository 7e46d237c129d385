// The monitor instance: its life, and the database client's operations that
// MDB_Init installs.
#include <gtest/gtest.h>

#include <cstring>

#include "toolframe/db_display.h"
#include "toolframe/displaylist/mdb.h"

namespace {

const uint8_t kRecord[8] = {1, 0, 5, 0, 9, 9, 9, 9};  // kind 1 on layer 5

TEST(MonitorList, WithoutInitNothingHappens) {
  ASSERT_EQ(MDB_List(), nullptr);
  MDB_ResetPrmList(0);
  EXPECT_EQ(MDB_GetActive(), 0);
  EXPECT_EQ(SETPRM(1, kRecord, 8), 0);
  EXPECT_EQ(MDB_SETATR(1, kRecord, 4), 0);
  EXPECT_EQ(MDB_GetPrmHead(), nullptr);
  EXPECT_EQ(MDB_FindAtr(1), nullptr);
  EXPECT_EQ(MDB_PutAtrPoint(1, 1, DlPen{}), nullptr);
  MDB_FreePrmList();
  MDB_Free();
}

TEST(MonitorList, InitInstallsTheClientOperationsAndFreeRemovesThem) {
  ASSERT_EQ(MDB_Init(), 1);
  DisplayList* list = MDB_List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(MDB_Init(), 1);  // a second call changes nothing
  EXPECT_EQ(MDB_List(), list);
  const DbDisplayOps* ops = DbDisplay_Ops();
  ASSERT_NE(ops, nullptr);
  EXPECT_EQ(MDB_IsActive("", 0), 0);

  MDB_ResetPrmList(1);
  EXPECT_EQ(MDB_IsActive(nullptr, 0), 1);
  EXPECT_EQ(MDB_GetMirror(), 1);
  ops->set_prm(12, kRecord, 8);
  ASSERT_NE(MDB_FindPrm(12), nullptr);
  EXPECT_EQ(MDB_GetPrmHead(), MDB_FindPrm(12));
  EXPECT_EQ(MDB_GetPrmNext(MDB_GetPrmHead()), nullptr);
  ops->set_prm_clr(12, -1);  // highlighted
  EXPECT_EQ(MDB_FindPrm(12)->colour(), -1);
  ops->set_prm_clr(12, 0);
  EXPECT_EQ(MDB_FindPrm(12)->colour(), 0);

  // Registration arguments as the client hands them: a text's two i16 and
  // a double (sent as two i32).
  uint8_t args[12];
  const int16_t pen_font[2] = {3, 101};
  const double height = 2.5;
  std::memcpy(args, pen_font, 4);
  std::memcpy(args + 4, &height, 8);
  ops->set_atr(77, 4, args, 12);
  const DlAttr* text = MDB_FindAtr(77);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->kind, kDlAttrText);
  EXPECT_EQ(text->a, 3);
  EXPECT_EQ(text->b, 101);
  EXPECT_EQ(text->d[0], 2.5);
  // Arguments longer than the staging keep their leading values (73 bytes
  // fit beside the kind); missing ones store nothing.
  uint8_t many[80];
  std::memset(many, 0x5A, sizeof many);
  const int16_t pen_kind[2] = {6, 2};
  std::memcpy(many, pen_kind, 4);
  for (int length : {74, 78}) {
    ops->set_atr(static_cast<int16_t>(length), 2, many, length);
    const DlAttr* line = MDB_FindAtr(static_cast<int16_t>(length));
    ASSERT_NE(line, nullptr) << length;
    EXPECT_EQ(line->kind, kDlAttrLine) << length;
    EXPECT_EQ(line->a, 6) << length;
    EXPECT_EQ(line->b, 2) << length;
  }
  ops->set_atr(79, 1, nullptr, 2);
  ops->set_atr(80, 1, args, -2);
  EXPECT_EQ(MDB_FindAtr(79), nullptr);
  EXPECT_EQ(MDB_FindAtr(80), nullptr);

  std::vector<uint8_t> big(70000, 0);
  ops->set_prm(13, big.data(), 70000);
  EXPECT_EQ(MDB_FindPrm(13), nullptr);
  ops->del_prm(12);
  EXPECT_EQ(MDB_FindPrm(12), nullptr);

  // Another owner's operations are left in place by MDB_Free.
  MDB_Free();
  EXPECT_EQ(DbDisplay_Ops(), nullptr);
  EXPECT_EQ(MDB_List(), nullptr);
  EXPECT_EQ(MDB_Init(), 1);
  static const DbDisplayOps kOther = {};
  DbDisplay_SetOps(&kOther);
  MDB_Free();
  EXPECT_EQ(DbDisplay_Ops(), &kOther);
  DbDisplay_SetOps(nullptr);
}

TEST(MonitorList, SetAllPrmClrColoursEveryElementAndNoAttribute) {
  EXPECT_EQ(SETALLPRMCLR(-1), 0);  // no list
  ASSERT_EQ(MDB_Init(), 1);
  EXPECT_EQ(SETALLPRMCLR(-1), 0);  // not active yet
  MDB_ResetPrmList(0);
  DlPen pen;
  pen.colour = 0x0000FF;
  ASSERT_NE(MDB_PutAtrPoint(4, 2, pen), nullptr);
  for (int32_t e = 1; e <= 5; ++e) ASSERT_EQ(SETPRM(e, kRecord, 8), 1);
  ASSERT_EQ(DELPRM(3), 1);  // a gap in the arena is passed over
  ASSERT_EQ(SETPRMCLR(2, 7), 1);

  EXPECT_EQ(SETALLPRMCLR(-1), 1);
  int walked = 0;
  for (const DlNode* n = MDB_GetPrmHead(); n; n = MDB_GetPrmNext(n), ++walked) EXPECT_EQ(n->colour(), -1);
  EXPECT_EQ(walked, 4);
  EXPECT_EQ(MDB_FindAtr(4)->pen.colour, 0x0000FF);
  EXPECT_EQ(MDB_FindAtr(4)->a, 2);

  MDB_FreePrmList();
  EXPECT_EQ(SETALLPRMCLR(3), 0);
  MDB_Free();
}

}  // namespace
