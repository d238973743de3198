#include "core/const_define.h"
#include "core/language_define.h"
#include "core/layer.h"
#include "core/tag.h"
#include "fixture.h"

namespace {

TEST(Constants, LayersTagsAndKeys) {
  EXPECT_EQ(Layer::ONLY_FLOOR, 1 << Layer::FLOOR);
  EXPECT_EQ(Layer::ONLY_FLOOR, 256);
  EXPECT_EQ(Layer::ONLY_BATTLE, 1 << Layer::BATTLE);
  EXPECT_EQ(Layer::ONLY_BATTLE, 2097152);
  EXPECT_EQ(Layer::Everything, -1);
  EXPECT_EQ(Tag::MAIN_CAMERA, "MainCamera");
  EXPECT_EQ(LanguageDefine::HeroAttrName[1], "LeaderShipName");
  EXPECT_EQ(static_cast<int>(ConstDefine::RedPointTyoe::type2), static_cast<int>(ConstDefine::RedPointTyoe::type1));
  EXPECT_EQ(static_cast<int>(ConstDefine::VipAttr::BuyDonateTimes), 32);
  EXPECT_EQ(static_cast<int>(ConstDefine::StoreType::GiftStroe), 3);
}

}  // namespace
