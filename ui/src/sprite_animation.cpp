/*
 * Plays a list of sprites on an Image at a fixed rate, and looks sprites up by name in sets. Play
 * and PlayReverse only set the state; OnStep gathers frame time and moves by one frame when enough
 * has passed. SpritesData builds its name map on the first lookup, and SpritesHandler searches
 * several sets for one image.
 */
#include "ui/sprite_animation.h"

#include <cmath>

#include "core/logger.h"
#include "engine/scene_object.h"
#include "engine/world.h"

void SpriteAnimation::Describe(engine::TypeBuilder<SpriteAnimation>& t) {
  t.Field("FPS", &SpriteAnimation::FPS).Field("SpriteFrames", &SpriteAnimation::SpriteFrames).Field("AutoPlay", &SpriteAnimation::AutoPlay);
}

// Only Once ends at the last frame. Time loops as well, until remainTime runs out in OnStep.
void SpriteAnimation::SetPlayType(PlayType t) {
  m_PlayType = t;
  m_Loop = t != PlayType::Once;
}

// Changes the running rate but not the FPS field, which is read once in OnCreated. Values of 0 or
// below leave the current rate in place.
void SpriteAnimation::SetFps(int32_t value) {
  if (value <= 0) {
    Tolvane::Logger::LogWarning("[SpriteAnimation] " + owner().name() + ": a frame rate of " + std::to_string(value) +
                                " is ignored");
    return;
  }
  m_fps = value;
  m_FrameTime = 1.0f / static_cast<float>(value);
}

void SpriteAnimation::OnCreated() {
  if (!ImageSource) ImageSource = engine::Ref<engine::Image>(owner().GetComponent<engine::Image>());
  // A rate of 0 would make every frame time infinite (and a negative one would step each frame).
  if (FPS > 0) {
    m_fps = FPS;
    m_FrameTime = 1.0f / static_cast<float>(FPS);
  }
}

// A Play() called before the first frame is kept; the start only adds the automatic one.
void SpriteAnimation::OnStarted() {
  if (AutoPlay) Play();
}

// Continues from the current frame; Rewind is the call that goes back to frame 0 first.
void SpriteAnimation::Play() {
  isPlaying_ = true;
  forward_ = true;
  m_Stop = false;
  if (OnPlay) OnPlay();
}

void SpriteAnimation::PlayReverse() {
  isPlaying_ = true;
  forward_ = false;
  if (OnPlay) OnPlay();
}

void SpriteAnimation::Rewind() {
  SetSprite(0);
  Play();
}

void SpriteAnimation::Stop() {
  if (m_Stop) return;
  SetSprite(0);
  isPlaying_ = false;
  m_Stop = true;
  // Called last, with the state already set, so a handler may call Play() without having it undone
  // by Stop.
  if (OnStop) OnStop();
}

// An index outside the list is ignored. The current frame advances even without an image, so
// timing and callbacks still work.
void SpriteAnimation::SetSprite(int32_t idx) {
  if (idx < 0 || idx >= FrameCount()) return;
  mCurFrame = idx;
  engine::Image* img = ImageSource.get();
  if (!img) return;
  img->sprite = SpriteFrames[static_cast<size_t>(idx)];
  // Resizes the image to the sprite, so frames of different sizes change its rect.
  img->SetNativeSize();
}

void SpriteAnimation::OnStep() {
  if (!isPlaying_ || SpriteFrames.empty()) return;
  const float dt = engine::World::Current().time().frameTime();
  if (m_PlayType == PlayType::Time) {
    remainTime -= dt;
    if (remainTime <= 0) {
      Stop();
      remainTime = 0;
      return;
    }
  }
  mDelta += dt;
  if (mDelta <= m_FrameTime) return;
  // Subtracting keeps the remainder, and at most one frame is shown per step. At 10 FPS a step of
  // 0.25 s advances one frame and leaves 0.15, enough to advance another on the next step.
  mDelta -= m_FrameTime;
  int32_t next = mCurFrame + (forward_ ? 1 : -1);
  if (next >= FrameCount()) {
    if (!m_Loop) return Stop();
    next = 0;
  } else if (next < 0) {
    if (!m_Loop) return Stop();
    next = FrameCount() - 1;
  }
  SetSprite(next);
}

// ---- sprite sets ----

void SpritesData::Describe(engine::TypeBuilder<SpritesData>& t) {
  t.Field("m_AtlasName", &SpritesData::m_AtlasName).Field("m_SpriteList", &SpritesData::m_SpriteList);
}

void SpritesData::AddSprite(const engine::AssetRef<engine::Sprite>& sprite) {
  if (!sprite) return;
  // Without a map yet, the first sprite added starts the set afresh and drops the existing list;
  // once Find has built the map, additions join it. A sprite whose name is already present is
  // ignored.
  if (!m_SpritesMap) {
    m_SpritesMap = std::make_unique<std::unordered_map<std::string, engine::AssetRef<engine::Sprite>>>();
    m_SpriteList.clear();
  }
  if (m_SpritesMap->emplace(sprite->name(), sprite).second) m_SpriteList.push_back(sprite);
}

void SpritesData::ClearAllSprites() {
  if (!m_SpritesMap) return;
  m_SpritesMap->clear();
  m_SpriteList.clear();
}

// Walks from the end and emplace keeps the first it meets, so of several sprites with one name the
// last in the list wins.
void SpritesData::BuildMap() {
  m_SpritesMap = std::make_unique<std::unordered_map<std::string, engine::AssetRef<engine::Sprite>>>();
  for (size_t i = m_SpriteList.size(); i-- > 0;)
    if (m_SpriteList[i]) m_SpritesMap->emplace(m_SpriteList[i]->name(), m_SpriteList[i]);
}

// The outputs are reset first, so a failed lookup leaves both empty. The map is built once;
// changing m_SpriteList directly afterwards has no effect on lookups.
bool SpritesData::Find(const std::string& spriteName, engine::AssetRef<engine::Sprite>& sprite,
                       std::shared_ptr<engine::Material>& mat) {
  sprite = {};
  mat = nullptr;
  if (spriteName.empty()) return false;
  if (!m_SpritesMap) BuildMap();
  auto it = m_SpritesMap->find(spriteName);
  if (it == m_SpritesMap->end() || !it->second) return false;
  sprite = it->second;
  mat = m_AtlasMat;
  return true;
}

void SpritesData::Dump() const {
  Tolvane::Logger::LogError(m_AtlasName);
  for (size_t i = m_SpriteList.size(); i-- > 0;)
    if (m_SpriteList[i]) Tolvane::Logger::LogError(m_SpriteList[i]->name());
}

bool SpritesHandler::SetSprite(const std::vector<std::shared_ptr<SpritesData>>& spritesData, engine::Image* image,
                               const std::string& spriteName) {
  if (!image) {
    Tolvane::Logger::LogWarning("Image is null");
    return false;
  }
  if (spritesData.empty()) return false;
  // Later sets take precedence, so a set at the end can override a name from an earlier one.
  for (size_t i = spritesData.size(); i-- > 0;) {
    if (!spritesData[i]) continue;
    engine::AssetRef<engine::Sprite> sprite;
    std::shared_ptr<engine::Material> mat;
    if (spritesData[i]->Find(spriteName, sprite, mat)) {
      image->sprite = sprite;
      image->material = std::move(mat);
      return true;
    }
  }
  // A name not found clears the image, whereas an empty list of sets returned earlier and left it
  // untouched. An empty name is found in no set and so clears it too.
  image->sprite = {};
  image->material = nullptr;
  return false;
}

void RegisterSpriteAnimationTypes(engine::TypeRegistry& registry) {
  registry.Add<SpriteAnimation>();
  registry.Add<SpritesData>();
  registry.Add<SpritesDataHolder>();
}
