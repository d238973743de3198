// Frame animation of an image and the sprite sets.
#include "ui/sprite_animation.h"

#include <gtest/gtest.h>

#include "engine/scene_object.h"
#include "engine_testing/testing.h"

namespace {

// Make fills sprites and Shown looks up the image's sprite there by identity, so both refer to the
// latest animation only if sprites is cleared before each further Make. Without that, frame 0 of
// the second animation would be reported as 4.
class SpriteAnimationTest : public engine::testing::WorldFixture {
 protected:
  SpriteAnimation& Make(int frames) {
    auto& o = engine::SceneObject::CreateWithRect("Anim");
    o.AddComponent<engine::Image>();
    auto& a = o.AddComponent<SpriteAnimation>();
    auto tex = engine::Texture2D::Create("t", 64, 64);
    for (int i = 0; i < frames; ++i) {
      auto s = engine::Sprite::Create("f" + std::to_string(i), tex, {0, 0, 8.0f + i, 8});
      sprites.push_back(s);
      a.SpriteFrames.emplace_back(s);
    }
    return a;
  }
  int Shown(SpriteAnimation& a) {
    auto* img = a.owner().GetComponent<engine::Image>();
    for (size_t i = 0; i < sprites.size(); ++i)
      if (img->sprite.get() == sprites[i].get()) return static_cast<int>(i);
    // Reached when the image has no sprite yet, or one that is not in the list.
    return -1;
  }
  std::vector<std::shared_ptr<engine::Sprite>> sprites;
};

TEST_F(SpriteAnimationTest, PlaysLoopsOnceAndTimed) {
  SpriteAnimation& loop = Make(4);
  loop.Play();
  std::vector<int> order;
  for (int i = 0; i < 50; ++i) {  // 1 s at 0.02 s a frame
    Step(1, 0.02f);
    if (order.empty() || order.back() != Shown(loop)) order.push_back(Shown(loop));
  }
  // A frame advances once more than 0.2 s has gathered.
  EXPECT_EQ(order, (std::vector<int>{-1, 1, 2, 3, 0}));
  loop.Pause();
  Step(20, 0.1f);
  EXPECT_EQ(loop.curFrame(), 0);

  sprites.clear();
  SpriteAnimation& once = Make(3);
  int stops = 0;
  once.OnStop = [&] { ++stops; };
  once.SetPlayType(PlayType::Once);
  once.Play();
  // Two seconds are ample for three frames of 0.2 s. A finished run goes back to frame 0 and calls
  // OnStop once.
  Step(20, 0.1f);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(once.IsPlaying());
  EXPECT_EQ(Shown(once), 0);
  once.Stop();
  EXPECT_EQ(stops, 1) << "a second stop does nothing";

  sprites.clear();
  SpriteAnimation& timed = Make(3);
  timed.SetPlayType(PlayType::Time);
  timed.SetDuration(1.5f);
  timed.Play();
  // 1.4 s is short of the 1.5 s duration and two more steps make 1.6 s, so rounding in the summed
  // frame times cannot decide the result. Three frames last about 0.6 s, so the animation loops
  // until the time is up.
  Step(14, 0.1f);
  EXPECT_TRUE(timed.IsPlaying());
  Step(2, 0.1f);
  EXPECT_FALSE(timed.IsPlaying());
  EXPECT_EQ(timed.curFrame(), 0);

  sprites.clear();
  SpriteAnimation& empty = Make(0);
  // With no frames, playing must not index the list; the image stays empty.
  empty.Play();
  Step(10, 0.1f);
  EXPECT_FALSE(empty.owner().GetComponent<engine::Image>()->sprite);
  empty.SetFps(0);  // refused: the frame time stays finite
  EXPECT_EQ(empty.fps(), 5);
}

TEST_F(SpriteAnimationTest, SpriteSetsSearchLastFirst) {
  // Both sprites are named "star", so only their identity shows which set answered.
  auto tex = engine::Texture2D::Create("t", 16, 16);
  auto a1 = engine::Sprite::Create("star", tex, {0, 0, 4, 4});
  auto b1 = engine::Sprite::Create("star", tex, {4, 4, 4, 4});
  auto setA = std::make_shared<SpritesData>();
  auto setB = std::make_shared<SpritesData>();
  setA->m_SpriteList = {engine::AssetRef<engine::Sprite>(a1)};
  setB->m_SpriteList = {engine::AssetRef<engine::Sprite>(b1)};
  auto shader = std::make_shared<engine::Shader>("ui", 3000);
  setB->m_AtlasMat = std::make_shared<engine::Material>(shader, "atlasB");
  auto& img = engine::SceneObject::CreateWithRect("Icon").AddComponent<engine::Image>();
  // setB is last and is asked first; the null set is skipped. The atlas material comes from the
  // set that had the sprite.
  EXPECT_TRUE(SpritesHandler::SetSprite({setA, nullptr, setB}, &img, "star"));
  EXPECT_EQ(img.sprite.get(), b1.get());
  EXPECT_EQ(img.material, setB->m_AtlasMat);
  // A miss clears both sprite and material, so the image does not keep the earlier icon.
  EXPECT_FALSE(SpritesHandler::SetSprite({setA, setB}, &img, "moon"));
  EXPECT_FALSE(img.sprite);
  EXPECT_EQ(img.material, nullptr);
  EXPECT_FALSE(SpritesHandler::SetSprite({setA}, nullptr, "star"));
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "Image is null"));

  engine::AssetRef<engine::Sprite> found;
  std::shared_ptr<engine::Material> mat;
  EXPECT_FALSE(setA->Find("moon", found, mat));
  EXPECT_FALSE(found);
  EXPECT_EQ(mat, nullptr);
  SpritesData setC;
  setC.m_SpriteList = {engine::AssetRef<engine::Sprite>(a1)};
  setC.AddSprite(engine::AssetRef<engine::Sprite>(b1));  // the first add replaces the stored list
  setC.AddSprite(engine::AssetRef<engine::Sprite>(a1));  // same name: ignored
  ASSERT_EQ(setC.m_SpriteList.size(), 1u);
  // b1 remains, which shows that the second add neither replaced it nor appended.
  EXPECT_EQ(setC.m_SpriteList[0].get(), b1.get());
}

}  // namespace
