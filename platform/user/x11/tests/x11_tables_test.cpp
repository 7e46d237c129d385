// The presenter's tables without a display: keys, characters, damage
// joining, pixel layouts and the presenting mode.
#include <gtest/gtest.h>

#include "platform/user/user_types.h"
#include "platform/user/x11/x11_damage.h"
#include "platform/user/x11/x11_keys.h"
#include "platform/user/x11/x11_mode.h"

namespace {

// Letters of either case give the upper-case virtual key ('a' gives 'A'); keysyms that only type a
// character, such as the kana one, ';' and the Unicode keysym, give 0.
TEST(X11KeysTest, KeysymsGiveTheirVirtualKeys) {
  struct Case {
    uint32_t keysym;
    int vk;
  } cases[] = {
      {'a', 'A'},          {'Z', 'Z'},        {'7', '7'},           {0xFFBE, VK_F1},     {0xFFC9, VK_F12},
      {0xFF51, VK_LEFT},   {0xFF54, VK_DOWN}, {0xFF50, VK_HOME},    {0xFF57, VK_END},    {0xFF55, VK_PRIOR},
      {0xFF56, VK_NEXT},   {0xFF63, VK_INSERT}, {0xFFFF, VK_DELETE}, {0xFF0D, 13},       {0xFF1B, 27},
      {0xFF09, 9},         {0xFE20, 9},       {0xFF08, 8},          {0xFFE1, 16},        {0xFFE4, 17},
      {0xFFE9, 18},        {0xFFB5, VK_NUMPAD0 + 5}, {0xFFAB, VK_ADD}, {0xFF8D, 13},      {0x20, VK_SPACE},
      {0x4B1, 0},          {';', 0},          {0x1003042, 0},
  };
  // std::hex prints a failing keysym in the base the table writes it in.
  for (const Case& c : cases) EXPECT_EQ(x11::VirtualKeyOf(c.keysym), c.vk) << std::hex << c.keysym;
}

TEST(X11KeysTest, KeysymCharactersIncludeKana) {
  EXPECT_EQ(x11::KeysymChar('a'), uint32_t{'a'});
  // The kana keysym that has no virtual key above still types a character, so keys and characters
  // are looked up apart.
  EXPECT_EQ(x11::KeysymChar(0x4B1), 0x30A2u);      // kana_A: ア
  EXPECT_EQ(x11::KeysymChar(0x100FF71), 0xFF71u);  // half-width ｱ
  EXPECT_EQ(x11::KeysymChar(0x1003042), 0x3042u);  // a Unicode keysym: あ
  // 0 means the key types no character.
  EXPECT_EQ(x11::KeysymChar(0xFFBE), 0u);          // F1 types nothing
}

// The key alone is posted when TranslateMessage makes the same character.
TEST(X11KeysTest, OnlyCharactersTheLayerTranslatesGoByKey) {
  EXPECT_TRUE(x11::TranslatedFromKey('A', 'a', false, false, false));
  EXPECT_TRUE(x11::TranslatedFromKey('A', 'A', true, false, false));
  EXPECT_TRUE(x11::TranslatedFromKey('A', 'A', false, false, true));
  // With the fourth flag set, 'A' typing the control code 1 still counts as translated by the key.
  EXPECT_TRUE(x11::TranslatedFromKey('A', 1, false, true, false));
  EXPECT_TRUE(x11::TranslatedFromKey('1', '1', false, false, false));
  EXPECT_FALSE(x11::TranslatedFromKey('2', '@', true, false, false));  // layouts differ: sent as a character
  EXPECT_TRUE(x11::TranslatedFromKey(VK_SPACE, ' ', false, false, false));
  // With no virtual key (0), the half-width kana can only go as a character.
  EXPECT_FALSE(x11::TranslatedFromKey(0, 0xFF71, false, false, false));
}

TEST(X11KeysTest, Utf8BecomesCp932CharactersAndDropsTheRest) {
  int dropped = 0;
  // あ, ｱ, a, then U+1F600 (no CP932 form), then 表 (trail byte 0x5C).
  auto chars = x11::Cp932Characters("\xE3\x81\x82\xEF\xBD\xB1" "a\xF0\x9F\x98\x80\xE8\xA1\xA8", &dropped);
  // Five characters go in and four come out: the one with no CP932 form is left out and counted in
  // dropped, and the rest still convert.
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[0], std::string("\x82\xA0"));
  EXPECT_EQ(chars[1], std::string("\xB1"));
  EXPECT_EQ(chars[2], std::string("a"));
  // The trail byte equal to a backslash stays inside its two-byte character.
  EXPECT_EQ(chars[3], std::string("\x95\x5C"));
  EXPECT_EQ(dropped, 1);
}

TEST(X11DamageTest, TouchingBoxesJoinAndSeparateOnesStay) {
  x11::DamageList d;
  d.Reset(1000, 1000);
  d.Add(RECT{0, 0, 10, 10});
  // Boxes sharing only an edge join, giving {0, 0, 20, 10}.
  d.Add(RECT{10, 0, 20, 10});     // touches: joined
  d.Add(RECT{500, 500, 510, 510});
  // Clipped to {0, 0, 3, 3}, it lies inside the joined box and adds nothing.
  d.Add(RECT{-5, -5, 3, 3});      // clipped to the window, overlaps the first
  // Zero width (left equals right): dropped.
  d.Add(RECT{20, 20, 20, 40});    // empty
  ASSERT_EQ(d.Boxes().size(), 2u);
  // The joined box comes after the separate one, so Boxes is not in the order of Add.
  EXPECT_EQ(d.Boxes()[0].left, 500);
  const RECT& joined = d.Boxes()[1];
  EXPECT_EQ(joined.left, 0);
  EXPECT_EQ(joined.top, 0);
  EXPECT_EQ(joined.right, 20);
  EXPECT_EQ(joined.bottom, 10);
  EXPECT_EQ(d.Take().size(), 2u);
  EXPECT_TRUE(d.Empty());
}

TEST(X11DamageTest, AMostlyDamagedWindowGoesWhole) {
  x11::DamageList d;
  d.Reset(100, 100);
  d.Add(RECT{0, 0, 100, 40});
  // 4000 plus 3000 of the window's 10000 pixels: the two boxes become one box of the whole window,
  // bottom 100.
  d.Add(RECT{0, 50, 100, 80});  // 70 % of the window in two boxes
  ASSERT_EQ(d.Boxes().size(), 1u);
  EXPECT_EQ(d.Boxes()[0].bottom, 100);
  x11::DamageList many;
  many.Reset(1000, 1000);
  // Twenty separate 5 x 5 boxes cover little of the window yet come out as one box, so many boxes
  // also send the window whole.
  for (int i = 0; i < 20; ++i) many.Add(RECT{i * 40, i * 40, i * 40 + 5, i * 40 + 5});
  EXPECT_EQ(many.Boxes().size(), 1u);
}

TEST(X11PixelsTest, RowsConvertToOtherMasksAndByteOrders) {
  const uint32_t src[2] = {0x00112233, 0x00FF8001};
  x11::PixelFormat native;
  EXPECT_TRUE(x11::IsNativeLayout(native));
  struct Case {
    const char* name;
    x11::PixelFormat format;
    std::vector<uint8_t> want;
  } cases[] = {
      {"native", native, {0x33, 0x22, 0x11, 0x00, 0x01, 0x80, 0xFF, 0x00}},
      {"msb first", {0xFF0000, 0xFF00, 0xFF, true, 32}, {0x00, 0x11, 0x22, 0x33, 0x00, 0xFF, 0x80, 0x01}},
      {"bgr masks", {0xFF, 0xFF00, 0xFF0000, false, 32}, {0x11, 0x22, 0x33, 0x00, 0xFF, 0x80, 0x01, 0x00}},
      {"packed 24", {0xFF0000, 0xFF00, 0xFF, false, 24}, {0x33, 0x22, 0x11, 0x01, 0x80, 0xFF}},
      {"565", {0xF800, 0x07E0, 0x1F, false, 16}, {0x06, 0x11, 0x00, 0xFC}},
  };
  for (const Case& c : cases) {
    // 0xEE fills the output so that a byte ConvertRow leaves unwritten fails the comparison.
    std::vector<uint8_t> out(c.want.size(), 0xEE);
    // In the 565 case the expected bytes match keeping each channel's high bits: 0x112233 gives
    // red 2, green 8, blue 6, so 0x1106, stored low byte first as 06 11.
    x11::ConvertRow(src, out.data(), 2, c.format);
    EXPECT_EQ(out, c.want) << c.name;
  }
  // The byte order alone makes this format non-native, though its masks are the native ones.
  EXPECT_FALSE(x11::IsNativeLayout(cases[1].format));
}

TEST(X11ModeTest, EnvironmentOverridesTheConfiguration) {
  std::string warning;
  using x11::PresentMode;
  // Neither argument given: Auto.
  EXPECT_EQ(x11::ModeFrom(nullptr, std::nullopt, &warning), PresentMode::Auto);
  EXPECT_EQ(x11::ModeFrom(nullptr, std::string("off"), &warning), PresentMode::Off);
  // The first argument wins over the second, even when the second says off.
  EXPECT_EQ(x11::ModeFrom("x11", std::string("off"), &warning), PresentMode::X11);
  // The name is matched without regard to case.
  EXPECT_EQ(x11::ModeFrom("OFF", std::nullopt, &warning), PresentMode::Off);
  EXPECT_TRUE(warning.empty());
  // An unknown name falls back to Auto and puts the name in the warning.
  EXPECT_EQ(x11::ModeFrom("wayland", std::nullopt, &warning), PresentMode::Auto);
  EXPECT_NE(warning.find("wayland"), std::string::npos);
  // Auto wants a display only for a non-empty display string; X11 wants one even with none; Off
  // never does.
  EXPECT_TRUE(x11::WantsDisplay(PresentMode::Auto, ":3"));
  EXPECT_FALSE(x11::WantsDisplay(PresentMode::Auto, ""));
  EXPECT_FALSE(x11::WantsDisplay(PresentMode::Auto, nullptr));
  EXPECT_TRUE(x11::WantsDisplay(PresentMode::X11, nullptr));
  EXPECT_FALSE(x11::WantsDisplay(PresentMode::Off, ":3"));
}

}  // namespace
