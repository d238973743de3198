/*
 * Compares constants from the core headers with literal numbers, texts and colours, so that an
 * accidental edit to a compared value fails here. One test covers layers, a tag, a name and enum
 * numbers, the other colours and sentinel positions. Both just read constants, so they share no
 * state and need no order.
 */
#include "core/color_helper.h"
#include "core/const_define.h"
#include "core/helper_parse.h"
#include "core/language_define.h"
#include "core/layer.h"
#include "core/tag.h"
#include "fixture.h"

namespace {

TEST_F(PlainHelpersTest, ConstantsLayersTagsAndKeys) {
  // 256 is 1 << 8, so FLOOR must stay 8; the literal below catches index and mask moving together.
  EXPECT_EQ(Layer::ONLY_FLOOR, 1 << Layer::FLOOR);
  EXPECT_EQ(Layer::ONLY_FLOOR, 256);
  // 2097152 is 1 << 21, which fixes BATTLE at 21.
  EXPECT_EQ(Layer::ONLY_BATTLE, 1 << Layer::BATTLE);
  EXPECT_EQ(Layer::ONLY_BATTLE, 2097152);
  // In two's complement -1 has all bits set, so this mask includes each layer bit.
  EXPECT_EQ(Layer::Everything, -1);
  EXPECT_EQ(Tag::MAIN_CAMERA, "MainCamera");
  EXPECT_EQ(LanguageDefine::HeroAttrName[1], "LeaderShipName");
  // Both enumerators share one number, so a switch cannot list them as separate cases.
  EXPECT_EQ(static_cast<int>(ConstDefine::RedPointTyoe::type2), static_cast<int>(ConstDefine::RedPointTyoe::type1));
  EXPECT_EQ(static_cast<int>(ConstDefine::VipAttr::BuyDonateTimes), 32);
  EXPECT_EQ(static_cast<int>(ConstDefine::StoreType::GiftStroe), 3);
}

TEST_F(PlainHelpersTest, ConstantsPalette) {
  using engine::Color;
  using engine::Rgba8;
  struct Case { Color got; Rgba8 want; };
  const Case cases[] = {
      {ColorHelper::gray, {119, 119, 119, 255}},
      {ColorHelper::blackAlpha, {0, 0, 0, 225}},
      {ColorHelper::avatarShowColor, {222, 222, 222, 0}},
      {ColorHelper::itemQualityColor[0], {49, 46, 46, 255}},
      {ColorHelper::itemQualityColor[6], {71, 39, 39, 255}},
      {ColorHelper::kingdomMiniMap_Color_RaceInitBlock[0], {0, 0, 0, 255}},
      {ColorHelper::kingdomMiniMap_Color_RaceInitBlock[2], {0xcc, 0x80, 0x0c, 255}},
      {ColorHelper::kingdomMiniMap_Color_RaceInitLine[4], {0xea, 0x49, 0x1d, 255}},
      {ColorHelper::kingdomMiniMap_Color_RaceInitLine[5], {0xd7, 0xd7, 0xd7, 255}},
      {ColorHelper::yellowFFC36C, {0xFF, 0xC3, 0x6C, 255}},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, Color(c.want)) << c.want.ToString();
  // The palette's hexadecimal entries read exactly as a config cell would.
  EXPECT_EQ(ColorHelper::blue40b2e8, Helper::ColorConvertFor16("#40b2e8"));
  EXPECT_EQ(ColorHelper::itemQualityColor.size(), 7u);
  // 0.19607843 is 50 / 255, a byte value written as a float.
  EXPECT_EQ(ColorHelper::textBlack, Color(0.19607843f, 0.19607843f, 0.19607843f, 1));
  EXPECT_EQ(ConstDefine::invisiblePos, engine::Vector3(100000, 100000, 100000));
  EXPECT_EQ(ConstDefine::invalidGPos, engine::Vector2(-1, -1));
}

}  // namespace
