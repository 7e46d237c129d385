/*
 * Checks the binary dialog template format produced by DialogTemplateBuilder. A built sample is
 * measured, copied to an odd address and parsed back field by field. The point-size field is read
 * and patched in place. Blocks with one header or item field corrupted are refused by the parser
 * that takes a length. Sample() supplies one template that has a font, menu, class name, items of
 * several kinds, extra item data and an ordinal text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/user/dialog_template.h"

namespace {

std::vector<BYTE> Sample() {
  user::DialogItemSpec custom;
  custom.className = "VekPanel";
  custom.text = "パネル";
  custom.id = 300;
  custom.style = WS_BORDER;
  custom.x = 1, custom.y = 2, custom.cx = 3, custom.cy = 4;
  // Three extra bytes; the "data outside" case later inflates exactly this record's dataSize.
  custom.data = {9, 8, 7};
  user::DialogItemSpec icon;
  icon.classAtom = kDlgAtomStatic;
  // An ordinal text parses back as "#2001", and IDC_STATIC as id -1.
  icon.textOrdinal = 2001;
  icon.id = IDC_STATIC;
  return user::DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | DS_MODALFRAME)
      .Rect(10, 20, 200, 100)
      .Font(9, "ＭＳ Ｐゴシック")
      .Menu(4205)
      .ClassName("MkPDFProgress")
      .Title("設定")
      .AddItem(kDlgAtomEdit, "", 101, WS_TABSTOP | WS_BORDER, 5, 5, 80, 12)
      .AddItem(kDlgAtomButton, "OK", IDOK, WS_TABSTOP | 1, 10, 80, 50, 14, WS_EX_STATICEDGE)
      .AddItem(custom)
      .AddItem(icon)
      .Build();
}

TEST(DlgTemplate, RoundTripAndCopy) {
  std::vector<BYTE> bytes = Sample();
  ASSERT_EQ(user::DialogTemplateSize(bytes.data()), bytes.size());
  // A copy at another (odd) address is as good as the original.
  auto raw = std::make_unique<BYTE[]>(bytes.size() + 1);
  std::memcpy(raw.get() + 1, bytes.data(), bytes.size());
  bytes.assign(bytes.size(), 0xCD);
  auto v = user::ParseDialogTemplate(raw.get() + 1);
  ASSERT_TRUE(v);
  // DS_SETFONT is added because Font() was called.
  EXPECT_EQ(v->style, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT);
  EXPECT_EQ(v->x, 10);
  EXPECT_EQ(v->cy, 100);
  EXPECT_EQ(v->pointSize, 9);
  EXPECT_EQ(v->face, "ＭＳ Ｐゴシック");
  EXPECT_EQ(v->menuId, 4205);
  EXPECT_EQ(v->className, "MkPDFProgress");
  EXPECT_EQ(v->title, "設定");
  ASSERT_EQ(v->items.size(), 4u);
  EXPECT_EQ(v->items[0].className, "EDIT");
  // The builder adds WS_CHILD and WS_VISIBLE to every item's given style.
  EXPECT_EQ(v->items[0].style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER);
  EXPECT_EQ(v->items[1].className, "BUTTON");
  EXPECT_EQ(v->items[1].text, "OK");
  EXPECT_EQ(v->items[1].id, IDOK);
  EXPECT_EQ(v->items[1].exStyle, static_cast<DWORD>(WS_EX_STATICEDGE));
  EXPECT_EQ(v->items[2].className, "VekPanel");
  EXPECT_EQ(v->items[2].text, "パネル");
  EXPECT_EQ(v->items[2].cx, 3);
  ASSERT_EQ(v->items[2].dataSize, 3u);
  EXPECT_EQ(v->items[2].data[2], 7);
  EXPECT_EQ(v->items[3].text, "#2001");
  EXPECT_EQ(v->items[3].id, -1);
}

TEST(DlgTemplate, PointSizeField) {
  std::vector<BYTE> bytes = Sample();
  EXPECT_TRUE(user::DialogTemplateHasFont(bytes.data()));
  EXPECT_EQ(user::DialogTemplatePointSize(bytes.data()), 9);
  ASSERT_TRUE(user::SetDialogTemplatePointSize(bytes.data(), 12));
  WORD raw;
  // The field is read as a raw WORD at its fixed offset, so the patch is checked in the bytes
  // themselves and not only through the parser.
  std::memcpy(&raw, bytes.data() + user::kDialogTemplatePointSizeOffset, 2);
  EXPECT_EQ(raw, 12);
  EXPECT_EQ(user::ParseDialogTemplate(bytes.data())->pointSize, 12);

  // Without DS_SETFONT nothing is written.
  std::vector<BYTE> plain = user::DialogTemplateBuilder().Style(WS_POPUP).Rect(0, 0, 10, 10).Build();
  std::vector<BYTE> before = plain;
  EXPECT_FALSE(user::SetDialogTemplatePointSize(plain.data(), 12));
  EXPECT_EQ(plain, before);
  EXPECT_FALSE(user::SetDialogTemplatePointSize(nullptr, 12));
}

TEST(DlgTemplate, MalformedBlocksAreRefused) {
  std::vector<BYTE> good = Sample();
  // Writes a 4-byte value at one offset of a fresh copy, so each case breaks a single field.
  auto corrupt = [&](size_t at, DWORD value) {
    std::vector<BYTE> b = good;
    std::memcpy(b.data() + at, &value, sizeof value);
    return b;
  };
  // The first item record starts right after the header.
  const size_t item0 = user::kDialogTemplateHeaderSize;
  struct Case {
    const char* what;
    std::vector<BYTE> block;
  } cases[] = {
      {"signature", corrupt(0, 0)},
      {"size beyond the block", corrupt(offsetof(user::DialogTemplateHeader, totalSize), 0x7FFFFFFF)},
      {"title outside", corrupt(offsetof(user::DialogTemplateHeader, titleOffset), static_cast<DWORD>(good.size()))},
      {"items outside", corrupt(offsetof(user::DialogTemplateHeader, itemsOffset), static_cast<DWORD>(good.size() - 8))},
      {"unknown atom", corrupt(item0 + offsetof(user::DialogTemplateItemRecord, classAtom), 0x99)},
      {"data outside", corrupt(item0 + 2 * user::kDialogTemplateItemSize + offsetof(user::DialogTemplateItemRecord, dataSize), 0x10000)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(user::ParseDialogTemplate(c.block.data(), c.block.size()));
  }
  EXPECT_TRUE(user::ParseDialogTemplate(good.data(), good.size()));
  // One byte short of the stated size is enough to refuse.
  EXPECT_FALSE(user::ParseDialogTemplate(good.data(), good.size() - 1));  // shorter than its header says
}

}  // namespace
