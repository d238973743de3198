#pragma once
// The cutscene's custom tracks over the sequencing stand-in: for each kind a track, a clip
// asset holding the authored settings (copied into a per-clip behaviour when a director builds
// its graph) and the behaviour that acts on the scene. Also the role replacement and the
// cutscene authoring data. Main thread.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "fx/audio.h"
#include "platform_sequence/sequence.h"
#include "platform_sequence/sequence_file.h"

namespace engine {
class Material;
class SceneObject;
}  // namespace engine

class GpuAnimator;
class HeadIK;

enum class eCameraSetting : int32_t { eBlur = 0, eFade = 1, eFog = 2, eForcePlay = 3, eShake = 4, eSpeech = 5, eScreen = 6 };
enum class eCameraFade : int32_t { none = 0, fadeIn = 1, fadeOut = 2 };
enum class eMountPart : int32_t { head = 0, lHand = 1, rHand = 2, chest = 3, lFoot = 4, rFoot = 5 };
enum class eCutsceneEnv : int32_t {
  none = 0, day = 1, night = 2, nightfall = 3, rainday = 4, rainnight = 5, rainfall = 6, snowday = 7, snownight = 8, snowfall = 9,
};

// Class-wide parts of the cutscene classes, one per world (or per installed context).
struct CutsceneShared {
  // Sound-event name to event id; unset: sound-event clips play nothing.
  std::function<uint32_t(const std::string&)> GetSoundEvent;
  static CutsceneShared& Get();
};

// ---- tracks ----
class ActivationEnhanceTrack final : public sequence::TrackAsset {};
class AudioEnhanceTrack final : public sequence::TrackAsset {};
class CameraSettingTrack final : public sequence::TrackAsset {};
class ChangeMaterialTrack final : public sequence::TrackAsset {};
class DialogTrack final : public sequence::TrackAsset {};
class FrameLabelTrack final : public sequence::TrackAsset {};
class GpuAnimatorTrack final : public sequence::TrackAsset {};
class HeadIKTrack final : public sequence::TrackAsset {};
class MountTrack final : public sequence::TrackAsset {};
class Mount2DTrack final : public sequence::TrackAsset {};
class VelmoEventTrack final : public sequence::TrackAsset {};
// Stands for a role that SetRoleReplace can put another model in place of.
class ReplaceTrack final : public sequence::TrackAsset {
 public:
  std::string roleType;
};

// ---- clip assets ----
class ActivationEnhanceAsset final : public sequence::ClipAsset {
 public:
  bool useAdditionInfo = true;
  engine::Vector3 position{0, 0, 0}, rotation{0, 0, 0}, scale{1, 1, 1};
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director& d) const override;
};

class AudioEnhanceAsset final : public sequence::ClipAsset {
 public:
  std::shared_ptr<engine::AudioClip> clip;
  bool enabledTalk = true;
  std::array<std::string, 5> speakers;  // speaker1 .. speaker5
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director& d) const override;
};

class CameraSettingClipAsset final : public sequence::ClipAsset {
 public:
  eCameraSetting settingType = eCameraSetting::eBlur;
  eCameraFade fadeType = eCameraFade::none;
  engine::Color fogColor{1, 1, 1, 1};
  float fogStart = 0, fogEnd = 300;
  engine::Color startColor{0, 0, 0, 0}, endColor{0, 0, 0, 0};
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director& d) const override;
};

class ChangeMaterialAsset final : public sequence::ClipAsset {
 public:
  std::string material;
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director& d) const override;
};

struct DialogInfo {
  int32_t b = 0;  // dialogue id
  std::string g, e;
};

class DialogClipAsset final : public sequence::ClipAsset {
 public:
  struct RoleIntro {
    std::string name;
  };
  int32_t dialogID = 0;
  bool isTyper = false;
  std::shared_ptr<engine::AudioClip> clip;
  bool useLipSync = true;
  std::array<std::string, 5> speakers;
  RoleIntro role1, role2, role3;
  std::vector<std::string> frameLabel;
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director& d) const override;
  // A tip shown as a dialogue: id the smallest int32.
  static DialogInfo CreateDialogTip(std::string tip);
};

class FrameLabelClipAsset final : public sequence::ClipAsset {
 public:
  int32_t gotoFrame = 0;
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director& d) const override;
};

class GpuAnimatorClipAsset final : public sequence::ClipAsset {
 public:
  std::string animation;  // the baked animation texture's name
  std::string config;
  float m_Duration = 1;
  // The animation name after the first "_" (the whole name when there is none or it leads).
  const std::string& AnimationName() const;
  static std::string AnimationNameOf(const std::string& asset);
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director& d) const override;

 private:
  mutable std::optional<std::string> m_AnimationName;
};

class HeadIKClipAsset final : public sequence::ClipAsset {
 public:
  std::string target, neckTransform;  // references resolved through the director
  float neckRotSpeed = 0.1f;
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director& d) const override;
};

class MountClipAsset final : public sequence::ClipAsset {
 public:
  eMountPart part = eMountPart::head;
  std::string item;  // the template's name, resolved through the director
  engine::Vector3 position{0, 0, 0}, rotation{0, 0, 0}, scale{1, 1, 1};
  std::string mountBone;
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director& d) const override;
};

class Mount2DClipAsset final : public sequence::ClipAsset {
 public:
  std::string item;
  engine::Vector2 position{0, 0};
  engine::Vector3 rotation{0, 0, 0}, scale{1, 1, 1};
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director& d) const override;
};

class VelmoEventClipAsset final : public sequence::ClipAsset {
 public:
  enum class VelmoAudioType : int32_t { BGM = 0, EFFECT = 1 };
  VelmoAudioType type = VelmoAudioType::BGM;
  std::string eventName;
  float m_Duration = 1;
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director& d) const override;
};

// ---- behaviours ----
class ActivationEnhancePlayable final : public sequence::ClipBehaviour {
 public:
  bool useAdditionInfo = true;
  engine::Vector3 position{0, 0, 0}, rotation{0, 0, 0}, scale{1, 1, 1};
  void OnClipStart(const sequence::ClipContext& c) override;
  void OnClipFrame(const sequence::ClipContext& c) override;
  void OnClipEnd(const sequence::ClipContext& c) override;

 private:
  bool _isPlay = false;
  engine::Ref<engine::SceneObject> _go;
};

class AudioEnhancePlayable final : public sequence::ClipBehaviour {
 public:
  std::shared_ptr<engine::AudioClip> clip;
  void OnClipStart(const sequence::ClipContext& c) override;
  void OnClipEnd(const sequence::ClipContext& c) override;
  engine::SceneObject* audioSourceObject() const { return audioSource.get(); }

 private:
  engine::Ref<engine::SceneObject> audioSource;
};

class CameraPlayable final : public sequence::ClipBehaviour {
 public:
  eCameraSetting settingType = eCameraSetting::eBlur;
  engine::Color color{1, 1, 1, 1};
  float start = 0, end = 300;
  void OnClipStart(const sequence::ClipContext& c) override;
  void OnClipEnd(const sequence::ClipContext& c) override;
};

class ChangeMaterialPlayable final : public sequence::ClipBehaviour {};
class FrameLabelPlayable final : public sequence::ClipBehaviour {};
class ReplacePlayable final : public sequence::ClipBehaviour {};

class DialogPlayable final : public sequence::ClipBehaviour {
 public:
  int32_t dialogId = 0;
  bool isTyper = false;
  std::shared_ptr<engine::AudioClip> clip;
  void OnClipStart(const sequence::ClipContext& c) override;
  void OnClipEnd(const sequence::ClipContext& c) override;

 private:
  engine::Ref<engine::SceneObject> audioSource;
};

class GpuAnimatorPlayable final : public sequence::ClipBehaviour {
 public:
  std::string animation;
  void OnClipFrame(const sequence::ClipContext& c) override;

 private:
  engine::Ref<GpuAnimator> gpuAnimator;
  bool unboundLogged_ = false;
};

class HeadIKPlayable final : public sequence::ClipBehaviour {
 public:
  engine::Ref<engine::Transform> target, neckTransform;
  float neckRotSpeed = 0.1f;
  void OnClipFrame(const sequence::ClipContext& c) override;
  void OnClipEnd(const sequence::ClipContext& c) override;
  HeadIK* ik() const;

 private:
  engine::Ref<engine::Component> _ik;
};

class MountPlayable final : public sequence::ClipBehaviour {
 public:
  engine::Ref<engine::SceneObject> item;
  engine::Vector3 position{0, 0, 0}, rotation{0, 0, 0}, scale{1, 1, 1};
  engine::Ref<engine::Transform> mountBone;
  void OnClipFrame(const sequence::ClipContext& c) override;
  void OnClipEnd(const sequence::ClipContext& c) override;
  engine::SceneObject* copy() const { return itemInstance.get(); }

 private:
  engine::Ref<engine::SceneObject> itemInstance;
};

class Mount2DPlayable final : public sequence::ClipBehaviour {
 public:
  engine::Ref<engine::SceneObject> item;
  engine::Vector2 position{0, 0};
  engine::Vector3 rotation{0, 0, 0}, scale{1, 1, 1};
  void OnClipFrame(const sequence::ClipContext& c) override;
  void OnClipEnd(const sequence::ClipContext& c) override;
  engine::SceneObject* copy() const { return itemInstance.get(); }

 private:
  engine::Ref<engine::SceneObject> itemInstance;
  engine::Ref<engine::Component> canvas;
};

class VelmoEventPlayable final : public sequence::ClipBehaviour {
 public:
  VelmoEventClipAsset::VelmoAudioType type = VelmoEventClipAsset::VelmoAudioType::BGM;
  std::string eventName;
  void OnClipStart(const sequence::ClipContext& c) override;
  void OnClipEnd(const sequence::ClipContext& c) override;
  uint32_t eventId() const { return m_EventId; }
  // The class-wide name-to-id function (per world).
  static void SetGetSoundEvent(std::function<uint32_t(const std::string&)> fn);

 private:
  Tolvane::Audio::AudioSourceHandle m_AudioSource;
  uint32_t m_EventId = 0;
};

// ---- role replacement ----
using AnimationClipMap = std::map<std::shared_ptr<sequence::AnimationPlayableAsset>, std::shared_ptr<engine::AnimationClip>>;

class ReplaceUtil {
 public:
  // Puts `go` in place of the role bound to `replaceTrack`: placement, bindings of the role's
  // tracks, and the clips of its animation tracks (remembered in `map` for RestoreAsset).
  static void ReplaceAll(sequence::Director& director, engine::SceneObject* go, const ReplaceTrack* replaceTrack,
                         AnimationClipMap* map, float scale);
  // Gives every remembered clip back to its holder and empties the map; null is ignored.
  static void RestoreAsset(AnimationClipMap* map);
};

// ---- authoring data ----
class SceneSetting final : public engine::Component {
  ENGINE_COMPONENT(SceneSetting, "SceneSetting", engine::Component)
 public:
  SceneSetting() = default;
  int32_t endFrame = 0;
  bool roleShadow = false;
  engine::Ref<engine::SceneObject> source;
  std::string cutsceneName;
  eCutsceneEnv env = eCutsceneEnv::none;
  bool changeScene = false;
  engine::Ref<engine::SceneObject> virtualCameraRoot;
  int32_t sceneID = 1001;
};

struct WhoWrap {
  std::string who;  // a reference resolved through the director
};

template <class T>
struct Wrapper {
  std::vector<T> array;
};

class DialogCfg {
 public:
  // The entry of dialogue `id` in the file under the stored dialogue folder; null when the
  // file or the entry is missing. A file is read once per world.
  static const DialogInfo* GetDialog(const std::string& fileName, int32_t id);
  using Infos = std::map<std::string, std::map<int32_t, DialogInfo>>;
  static Infos& infos();
};

class ConstValue {
 public:
  class StoreValue {
   public:
    StoreValue(std::string key, std::string label);
    const std::string& Value() const { return _value; }
    // A different text is stored under the key again.
    void SetValue(const std::string& value);
    const std::string& key() const { return _key; }
    const std::string& label() const { return _label; }

   private:
    std::string _value, _key, _label;
  };
  ConstValue();
  float frameRate = 30;
  StoreValue dialogcfgPath, exportToPath, exportExtension, exportAssetPath, cameraPrefabDir, lookAtPath, mirrorLookAtPath,
      npcLookAtPath, npcMirrorLookAtPath, femaleTaskExcelPath, maleTaskExcelPath, configTablePath, ReelScenePath,
      mainLeaderPositionPath;
  // The export tool's settings of this world.
  static ConstValue& Get();
};

// The track kinds of the cutscene files beside the package's own (README of
// platform/sequence lists their fields).
sequence::TrackKinds CutsceneTrackKinds();

void RegisterCutsceneTypes(engine::TypeRegistry& registry);
