#pragma once
// The cutscene player: a small handle on one director for the scripts (play, start, near-end
// and end notices, the dialogue box, role replacement), the virtual-camera switcher of simple
// cutscenes, and the list of what a cutscene needs. Main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "city/cutscene_tracks.h"
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "platform_sequence/sequence.h"

namespace engine {
class AnimationClip;
}

namespace Tolvane {

class PlotReel final : public engine::Component {
  ENGINE_COMPONENT(PlotReel, "Tolvane.PlotReel", engine::Component)

 public:
  PlotReel() = default;

  engine::Ref<sequence::Director> reel;
  std::function<void(PlotReel*)> onStart, onComplate, willComplate;
  std::function<void(int32_t, bool)> showDialog;
  std::function<void()> hideDialog;

  // 0 or more arms the near-end notice (fired once when time + value reaches the duration);
  // negative or not a number disarms it.
  double timeOfEnd() const { return m_TimeOfEnd; }
  void SetTimeOfEnd(double value);
  bool nearEndArmed() const { return m_WaitWillComplate; }
  double duration() const;

  // Starts the director, evaluates once, then gives the shared clips back (the graph just
  // built keeps the replacement clips). Without a director: a warning.
  void Play();
  std::vector<ReplaceTrack*> GetReplaceTracks() const;
  engine::EngineObject* GetGenericBinding(const sequence::TrackAsset* key) const;
  void SetRoleReplace(engine::SceneObject* go, const ReplaceTrack* replaceTrack, float scale);
  void ShowDialog(int32_t dialogId, bool isTyper);
  void HideDialog();

  const AnimationClipMap& animationClipMap() const { return m_AnimationClipMap; }
  // Finds the director (when none is set) and subscribes to it; done at creation and, for a
  // director added later, at start.
  void Attach();
  // Class-wide and unused by the client; one per world.
  static std::map<std::string, std::shared_ptr<engine::AnimationClip>>& s_Map();

 protected:
  void OnCreated() override { Attach(); }
  void OnStarted() override { Attach(); }
  void OnLateStep() override;
  void OnDestroyed() override;

 private:
  void OnPlay();
  void OnStop();
  void CheckNearEnd();
  double m_TimeOfEnd = -1;
  bool m_WaitWillComplate = false;
  AnimationClipMap m_AnimationClipMap;
  engine::Ref<sequence::Director> subscribed_;
  uint64_t playedId_ = 0, stoppedId_ = 0;
};

// The script bridge's older name for the cutscene player.
using PlotTimeline = PlotReel;

class PlotSimpleControl final : public engine::Component {
  ENGINE_COMPONENT(PlotSimpleControl, "Tolvane.PlotSimpleControl", engine::Component)

 public:
  PlotSimpleControl() = default;
  engine::Ref<engine::Camera> plotCamera;
  std::vector<engine::Ref<sequence::VirtualCamera>> virtualCameras;

  // Own object at the origin unrotated; every virtual camera and the plot camera off.
  void InitCamera();
  void UpdateTransform(engine::Transform* t);
  void EnableCamera(bool isEnabled);
  // Only the camera at `index` on (outside the list: all off).
  void SetCameraActive(int32_t index);
  void SetCameraTarget(int32_t index, engine::Transform* target);

 protected:
  void OnCreated() override { InitCamera(); }
};

// What a cutscene needs; nothing in the client reads it.
struct ReelPlotAsset {
  std::string m_json;
  std::vector<std::string> m_instances;
  std::vector<std::string> m_resources;
};

}  // namespace Tolvane
