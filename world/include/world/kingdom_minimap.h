#pragma once
// The kingdom minimap panel: KingdomMiniMapMovement pans its picture (kept inside the corner
// markers), zooms it between bounds (three bands: league view below m_ZoomChangeMin, building
// view above m_ZoomChangeMax, a buffer between), glides after a flick and keeps the view in
// player preferences; KingdomMiniMapClick turns the panel's gestures into those calls and a
// tap into the scripts' click. The block components only carry what the scripts set. Main
// thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/event_system.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "platform_gestures/gestures.h"
#include "platform_tween/tween.h"

namespace engine {
class Camera;
class RectTransform;
class SceneObject;
class TypeRegistry;
}  // namespace engine

class KingdomMiniMapMovement final : public engine::Component {
  ENGINE_COMPONENT(KingdomMiniMapMovement, "KingdomMiniMapMovement", engine::Component)

 public:
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;

  static constexpr const char* kingdomMinimapPlayerKey = "kingdomMinimapPlayerKey";
  static constexpr const char* kingdomMinimapVectorX = "kingdomMinimapVectorX";
  static constexpr const char* kingdomMinimapVectorY = "kingdomMinimapVectorY";
  static constexpr const char* kingdomMinimapScale = "kingdomMinimapScale";

  KingdomMiniMapMovement() = default;

  engine::Ref<engine::RectTransform> minimap, mapTextureRoot, mapCenter;
  engine::Ref<engine::RectTransform> topLeft, topRight, bottomLeft, bottomRight;
  int32_t layerMask = 0;  // not used
  float m_ZoomMin = 1, m_ZoomChangeMin = 3, m_ZoomChangeMax = 3.5f, m_ZoomMax = 5;
  float m_ZoomMulti = 1, m_ZoomMovePercent = 1, m_dragMulti = 1;
  float dragDistanceMulti = 3, dragDistanceTime = 1;
  bool dragEndTween = false;
  float muitl = 3;  // not used
  tween::Ease movingEase = tween::Ease::OutQuart;  // not used
  std::function<void(const engine::PointerEventData&)> onClick;
  Vector2 m_playerPos;
  bool isDraging = false;
  Vector2 mapRootOrigin;
  Vector3 screenOrigin, m_NowScreenPos, m_PrevScreenPos;
  Vector2 m_Min, m_Max;
  Vector3 screenCenter, screenTopLeft, screenTopRight, screenBottomLeft, screenBottomRight;
  float curWidthPercent = 1, curHeightPercent = 1;
  int m_ZoomLTDescr = 0;
  // The glide.
  engine::Ref<engine::RectTransform> moveGO;
  Vector2 updateV2, updateDirV2;
  float moveTime = 0;

  // ---- the scripts ----
  float ZoomValue() const;
  bool isShowLeague() const { return ZoomValue() < m_ZoomChangeMin; }
  bool isShowBuild() const { return ZoomValue() > m_ZoomChangeMax; }
  bool isBufferChange() const { return m_ZoomChangeMin <= ZoomValue() && ZoomValue() <= m_ZoomChangeMax; }
  void InitPlayerData();
  void SavePlayerData(std::string_view playerUniqueKey);
  // The stored view; a scale outside the zoom bounds (0 before any save) is brought inside
  // them, and a pan that is not a finite number reads as the centre.
  void InitMapPos();

  // ---- the click front end and others ----
  void BeginDrag(Vector3 screenPos);
  void DoDrag(Vector3 screenPos);
  void EndDrag(Vector3 screenPos);
  void EndDrag();
  void ZoomTo(float distance, float time);
  void Zoom(float dt) { ZoomTo(ZoomValue() + m_ZoomMulti * dt, -1); }
  void BeginZoom(Vector3) {}
  void StopMove();
  void InitMapPos(Vector2 pos);
  void ClearZoomTween();
  void EndZoom();
  bool CanMove(Vector2& diff) const;
  // Applies the limit to the object's pan, leading edges in the direction only.
  void Limit(engine::RectTransform& rect, Vector2 direction);
  bool gliding() const { return gliding_; }
  // One frame of the glide (the shared clock's per-frame callback).
  void UpdateMove(float dt);

 protected:
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  Vector2 Pan() const;
  void SetPan(Vector2 v);
  void SetScale(float z);
  void MoveTo(Vector2 target, Vector2 direction, float time);
  void StopGlide();
  engine::Camera* UiCamera() const;
  bool gliding_ = false;
};

class KingdomMiniMapClick final : public engine::Component {
  ENGINE_COMPONENT(KingdomMiniMapClick, "KingdomMiniMapClick", engine::Component)

 public:
  KingdomMiniMapClick() = default;
  engine::Ref<KingdomMiniMapMovement> movement;
  engine::Ref<gestures::PinchRecognizer> pinch;
  engine::Ref<gestures::DragRecognizer> drag;
  engine::Ref<gestures::TapRecognizer> tap;
  bool isPinch = false;
  bool isDrag = false;

  void OnPinch(const gestures::Gesture& g);
  void OnDrag(const gestures::Gesture& g);
  void OnTap(const gestures::Gesture& g);
  // The tap's click at a screen point.
  void Click(engine::Vector2 position);

 protected:
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  gestures::GestureRecognizer::ListenerId pinchId_ = 0, dragId_ = 0, tapId_ = 0;
};

class MinimapBanKuaiControll final : public engine::Component {
  ENGINE_COMPONENT(MinimapBanKuaiControll, "MinimapBanKuaiControll", engine::Component)
 public:
  MinimapBanKuaiControll() = default;
  engine::Ref<engine::SceneObject> blockRoot, subRoot;
};

class MinimapBlockControll final : public engine::Component {
  ENGINE_COMPONENT(MinimapBlockControll, "MinimapBlockControll", engine::Component)
 public:
  MinimapBlockControll() = default;
  bool isUsed = false;
  bool isSelfLine = false;
};

class MinimapNearBlock final : public engine::Component {
  ENGINE_COMPONENT(MinimapNearBlock, "MinimapNearBlock", engine::Component)
 public:
  MinimapNearBlock() = default;
  std::vector<engine::Ref<engine::SceneObject>> nearBlocks;
};

void RegisterKingdomMinimapTypes(engine::TypeRegistry& registry);
