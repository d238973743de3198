#pragma once
// Frame animation of a UI image (once, looping, or looping for a set time, either way), and
// named sprite sets that put a sprite with its atlas material on an image. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "engine/texture.h"
#include "engine/type_registry.h"
#include "engine/ui_graphics.h"

enum class PlayType : int32_t { Once = 0, Loop = 1, Time = 2 };

class SpriteAnimation : public engine::Component {
  ENGINE_COMPONENT(SpriteAnimation, "SpriteAnimation", engine::Component)

 public:
  SpriteAnimation() = default;

  int32_t FPS = 5;
  std::function<void()> OnStop;
  std::function<void()> OnPlay;
  engine::Ref<engine::Image> ImageSource;
  std::vector<engine::AssetRef<engine::Sprite>> SpriteFrames;
  bool AutoPlay = false;

  PlayType playType() const { return m_PlayType; }
  void SetPlayType(PlayType t);
  int32_t fps() const { return m_fps; }
  // A rate of 0 or less (or one that overflows the frame time) keeps the old rate.
  void SetFps(int32_t value);
  int32_t FrameCount() const { return static_cast<int32_t>(SpriteFrames.size()); }
  void SetDuration(float seconds) { remainTime = seconds; }
  int32_t curFrame() const { return mCurFrame; }
  bool IsPlaying() const { return isPlaying_; }
  bool Foward() const { return forward_; }

  void Play();
  void PlayReverse();
  void Pause() { isPlaying_ = false; }
  void Resume() { isPlaying_ = true; }
  void Rewind();
  void Stop();
  void SetSprite(int32_t idx);

  static void Describe(engine::TypeBuilder<SpriteAnimation>& t);

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnStep() override;

 private:
  int32_t mCurFrame = 0;
  float mDelta = 0;
  float remainTime = 0;
  bool isPlaying_ = false;
  bool forward_ = true;
  float m_FrameTime = 0.2f;
  bool m_Stop = false;
  bool m_Loop = true;
  PlayType m_PlayType = PlayType::Loop;
  int32_t m_fps = 5;
};

class SpritesData : public engine::DataAsset {
  ENGINE_DATA_ASSET(SpritesData, "SpritesData", engine::DataAsset)

 public:
  SpritesData() = default;
  std::string m_AtlasName;
  std::shared_ptr<engine::Material> m_AtlasMat;
  std::vector<engine::AssetRef<engine::Sprite>> m_SpriteList;

  const std::string& atlasName() const { return m_AtlasName; }
  const std::shared_ptr<engine::Material>& atlasMat() const { return m_AtlasMat; }
  void AddSprite(const engine::AssetRef<engine::Sprite>& sprite);
  void ClearAllSprites();
  void BuildMap();
  bool Find(const std::string& spriteName, engine::AssetRef<engine::Sprite>& sprite, std::shared_ptr<engine::Material>& mat);
  void Dump() const;

  static void Describe(engine::TypeBuilder<SpritesData>& t);

 private:
  std::unique_ptr<std::unordered_map<std::string, engine::AssetRef<engine::Sprite>>> m_SpritesMap;
};

class SpritesDataHolder : public engine::Component {
  ENGINE_COMPONENT(SpritesDataHolder, "SpritesDataHolder", engine::Component)

 public:
  SpritesDataHolder() = default;
  std::shared_ptr<SpritesData> spritesData;
};

class SpritesHandler {
 public:
  // Searches the sets last to first; the first holding the name puts its sprite and atlas
  // material on the image. None holding it clears the image's sprite and material.
  static bool SetSprite(const std::vector<std::shared_ptr<SpritesData>>& spritesData, engine::Image* image,
                        const std::string& spriteName);
};

void RegisterSpriteAnimationTypes(engine::TypeRegistry& registry);
