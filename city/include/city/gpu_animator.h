#pragma once
// Baked vertex animation: soldiers and other crowd models play animations baked offline into
// vertex textures. The animator picks the state, texture and frame and hands them to the shader
// through one property block per renderer; one manager loop advances every registered animator
// once a frame. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "engine/texture.h"

class GpuAnimatorManager;

// One baked state of a model's state list.
struct GpuAnimatorState {
  std::string name;
  float time = 0;  // natural length in seconds; callers derive time scales from it
  int32_t frameCount = 0;
  bool loop = false;
  std::string transition;  // played at the last frame; wins over loop
  float M = 0;
  float N = 0;
  int32_t rowOffset = 0;
  int32_t dataIndex = 0;  // index into the model's texture list
};

struct GpuAnimatorStates {
  std::vector<GpuAnimatorState> states;
};

// The state list of a model: the states, or the first fault as "ASSET: FIELD: expected ...".
// Missing keys leave their field at zero, false or empty; other keys are ignored; a repeated
// state name is a fault.
struct GpuAnimatorStatesRead {
  std::optional<GpuAnimatorStates> states;
  std::string error;
};
GpuAnimatorStatesRead ReadGpuAnimatorStates(std::string_view text, std::string_view asset);

class GpuAnimator : public engine::Component {
  ENGINE_COMPONENT(GpuAnimator, "GpuAnimator", engine::Component)

 public:
  static constexpr float kFrameTime = 0.032f;
  // m_CurFrame while paused.
  static constexpr int32_t kPausedFrame = 9999;

  // Shader property ids of the baked-animation materials (fixed per name).
  static int32_t DataId();
  static int32_t FrameId();
  static int32_t MsubN();
  static int32_t N();
  static int32_t RowOffset();
  static constexpr std::string_view kGrayShader = "Pellon/GpuAnimationMultirowGray";

  // When set, a missing config at creation is not reported (class-wide, per world).
  static bool IgnoreConfigLog();
  static void SetIgnoreConfigLog(bool ignore);

  GpuAnimator() = default;
  ~GpuAnimator() override;

  // Registers with the current manager; a later call does nothing while that manager lives.
  void Init();
  // Takes effect only before the creation step.
  void SetConfig(std::shared_ptr<engine::TextAsset> config);
  // Appends a texture to the list; the name is not used.
  void AddAnimation(std::string_view name, std::shared_ptr<engine::Texture2D> texture);

  void Play(std::string_view name, float timeScale);
  // The named state, or null (always null on an animator whose set-up failed).
  const GpuAnimatorState* GetState(std::string_view name) const;

  virtual void FrameUpdate(float deltaTime);
  virtual void FrameUpdate();
  virtual void SetGray();
  // Shows the frame of an absolute time in seconds (the cutscene track's path).
  void UpdateTime(float time);

  void Pause();
  void Resume();
  void Hide();
  void Show();

  // The state list parsed and usable (false without a config or after a bad one).
  bool usable() const { return m_usable; }
  bool isInit() const { return m_isInit; }
  const GpuAnimatorState* currentState() const { return m_CurState; }
  const std::string& currentAnimation() const { return m_CurAnimation; }
  int32_t curFrame() const { return m_CurFrame; }
  int32_t maxFrame() const { return m_MaxFrame; }
  float timeScale() const { return m_TimeScale; }
  void SetTimeScale(float scale) { m_TimeScale = scale; }
  const engine::MaterialPropertyBlock& prop() const { return m_Prop; }
  GpuAnimatorManager* manager() const { return m_Manager.get(); }

  engine::Ref<engine::MeshRenderer> render;

  static void Describe(engine::TypeBuilder<GpuAnimator>& t);

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

  // Plays with the time scale unchanged.
  void PlayState(std::string_view name);
  // The shared tail of both steps: advance one frame, show it, then transition, loop or hold.
  void AdvanceFrame(bool resetScaleBeforeTransition);
  virtual void WriteFrame();
  void Upload();

  engine::AssetRef<engine::TextAsset> m_Config;
  std::vector<engine::AssetRef<engine::Texture2D>> m_Animations;
  GpuAnimatorStates m_States;
  std::unordered_map<std::string, size_t> m_StateDic;  // name -> index into m_States
  std::vector<std::shared_ptr<engine::Texture2D>> m_AnimationDic;  // by list index
  engine::MaterialPropertyBlock m_Prop;
  const GpuAnimatorState* m_CurState = nullptr;
  std::string m_CurAnimation;
  int32_t m_MaxFrame = 0;
  int32_t m_CurFrame = 0;
  int32_t m_PauseFrame = 0;
  float m_TimeScale = 1;
  float m_delta = 0;
  bool m_isInit = false;
  bool m_created = false;
  bool m_usable = false;
  engine::Ref<GpuAnimatorManager> m_Manager;  // weak: the manager goes with its scene

 private:
  friend class GpuAnimatorManager;
};

// Passes the frame to the shader as an integer.
class GpuAnimatorMultirow final : public GpuAnimator {
  ENGINE_COMPONENT(GpuAnimatorMultirow, "GpuAnimatorMultirow", GpuAnimator)

 public:
  GpuAnimatorMultirow() = default;
  void FrameUpdate(float deltaTime) override;
  void FrameUpdate() override;
  void SetGray() override;

 protected:
  void WriteFrame() override;
};

// Advances every registered animator once a frame, in registration order. An ordinary scene
// object: it goes with its scene, and the next Instance() makes a new one.
class GpuAnimatorManager final : public engine::Component {
  ENGINE_COMPONENT(GpuAnimatorManager, "GpuAnimatorManager", engine::Component)

 public:
  static constexpr float FRAME_TIME = GpuAnimator::kFrameTime;

  GpuAnimatorManager() = default;
  // The current world's manager, made on first use.
  static GpuAnimatorManager& Instance();
  // The current world's manager, or null (never makes one).
  static GpuAnimatorManager* Find();

  void AddAnimator(GpuAnimator& animator);
  void RemoveAnimator(GpuAnimator& animator);
  // Destroys the manager's object.
  void Clear();
  int count() const { return m_count; }
  // One frame of the manager's loop with the given scaled frame time (the frame step's body).
  void Advance(float deltaTime);

 protected:
  void OnStep() override;
  void OnDestroyed() override;

 private:
  std::vector<GpuAnimator*> animators;
  int m_count = 0;
};

// Plays one state on every animator under its object.
class GpuAnimatorGroup final : public engine::Component {
  ENGINE_COMPONENT(GpuAnimatorGroup, "GpuAnimatorGroup", engine::Component)

 public:
  GpuAnimatorGroup() = default;
  // First call: takes the active animators of the object and its descendants and inits them.
  void Init();
  void Play(std::string_view name, float timeScale);
  void Play(std::string_view name) { Play(name, 1); }
  const std::vector<engine::Ref<GpuAnimator>>& list() const { return m_List; }

 private:
  std::vector<engine::Ref<GpuAnimator>> m_List;
  bool m_Init = false;
};

namespace engine {
class TypeRegistry;
}
void RegisterCityTypes(engine::TypeRegistry& registry);
