#pragma once
// The world overlays: name plates and speech bubbles that follow the walk-around stage's
// entities on screen. The facade owns the proxy and the permanent mediator; the mediator owns
// the page, which owns one sub-page per overlay kind and the lists of live overlays. Main
// thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/game_event_types.h"
#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "core/mvc/proxy.h"
#include "core/updater.h"
#include "engine/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/value.h"
#include "entities/base_entity.h"
#include "objects/net_object.h"
#include "ui/pages.h"

class UIBind;
namespace engine { class Camera; }

// The overlay kind an entity's server object asks for ("NpcNameType").
enum class NpcNameType : int32_t {
  None = 0, MonsterBoss = 1, ResourcePoint = 2, StrongHold = 3, Bubble = 4, Infomation = 5, Fortress = 6, UnLock = 7,
};

enum class WorldUISpace : int32_t { Default = 0, Story = 1 };

struct WorldUIEvents {
  static inline const std::string EnterRpg = "EnterRpg";
  static inline const std::string CreateBubbleWorldUI = "CreateBubbleWorldUI";
  static inline const std::string RemoveBubbleWorldUI = "RemoveBubbleWorldUI";
  static inline const std::string CreateBubbleMainPlayer = "CreateBubbleMainPlayer";
};

// The body of "CreateBubbleWorldUI".
struct BubbleVO {
  int32_t bubbleId = 0;
  engine::Ref<BaseEntity> target;
  float time = 0;
  int32_t timeType = 0;  // ConstDefine::RpgActTimeType
};

// Keeps a resource or fortress plate's state images in step with the "State" of its object.
class FortressUpdate : public engine::Component {
  ENGINE_COMPONENT(FortressUpdate, "FortressUpdate", engine::Component)

 public:
  NetObjectPtr m_BaseEntity;
  engine::Ref<engine::SceneObject> m_NoObj;
  engine::Ref<engine::SceneObject> m_YesObj;

  void SetBaseEntity(NetObjectPtr target, engine::SceneObject* noObj, engine::SceneObject* yesObj);
  // Takes only this component's own change callback off the watched object: the callbacks of
  // scripts and of other plates on the same object stay.
  void Release();

 protected:
  void OnDestroyed() override { Release(); }

 private:
  void OnPropertyChange(NetObject* obj, const std::string& name, const NetValue& oldVal, const NetValue& newVal);
};

class WorldUI {
 public:
  enum class BindMode : int32_t { None = 0, Position = 1, Object = 2 };
  struct FilterViewPos {
    float startX = 0, endX = 0, startY = 0, endY = 0, z = 0;
  };
  // What one frame's placement shares between overlays: the main camera's position and the
  // inverses of the plate roots' world matrices (one inverse a root, not one a plate). A root
  // whose matrix changed since gets its inverse again.
  class FrameCache {
   public:
    engine::Vector3 cameraPos;
    // `world` in the space of `parent` (the world itself without one).
    engine::Vector3 ToLocal(const engine::Transform* parent, const engine::Vector3& world);

   private:
    struct Entry {
      engine::Matrix4x4 world, inverse;
    };
    std::array<Entry, 4> m_Entries{};
    size_t m_Count = 0, m_Next = 0;
  };

  explicit WorldUI(engine::SceneObject* ui);

  engine::Ref<engine::Transform> transform;
  engine::Ref<engine::SceneObject> uiObj;
  BindMode m_BindMode = BindMode::None;
  int64_t m_BindObject = 0;
  engine::Ref<engine::Transform> m_ObjectTrans;
  engine::Vector3 m_BindPos;
  engine::Vector3 m_WorldOffset;
  engine::Vector3 m_UIOffset;
  engine::Vector3 m_LastCameraPos, m_LastWorldPos, m_LastViewPos;
  float m_InvisibleCDTime = 0;
  bool m_IsDirty = false;
  NpcNameType npcNameType = NpcNameType::None;
  float time = 0;
  int32_t timeType = 0;
  engine::Ref<BaseEntity> baseEntity;
  bool isRemove = false;
  bool m_NeedFilter = true;
  WorldUISpace selfSpace = WorldUISpace::Default;
  // How the overlay's log lines name it ("plate \"Guard\" (kind 6) over 4006"); empty: not logged.
  std::string logName;
  bool m_LoggedShown = false;
  engine::Vector3 m_LoggedPos;

  void BindObject(engine::Transform* trans, engine::Vector3 worldOffset, engine::Vector2 uiOffset);
  // An id without an entity binds the overlay as gone: it is dropped at the next update.
  void BindObject(int64_t objID, engine::Vector3 worldOffset, engine::Vector2 uiOffset);
  void BindWorldPos(engine::Vector3 pos, engine::Vector2 uiOffset);
  // The per-frame placement; `deltaTime` is the frame time.
  void Update(float deltaTime);
  // The same with the main and UI cameras already looked up (once per frame for all overlays).
  void Update(float deltaTime, engine::Camera* main, engine::Camera* uiCamera);
  // The same with the frame's shared look-ups (`cache.cameraPos` set from `main`).
  void Update(float deltaTime, engine::Camera* main, engine::Camera* uiCamera, FrameCache& cache);
  bool IsRemove() const;
  void Destroy();
  void SetRemove() { isRemove = true; }
  void SetDirty() { m_IsDirty = true; }
  int32_t CompareTo(const WorldUI& other) const;
  float zPos() const { return m_LastViewPos.z; }
  int64_t objectID() const { return m_BindObject; }
  bool needFilter() const { return m_NeedFilter; }
  // Parks the overlay out of sight (scale 0); a plate parked already is left untouched.
  void Hide();
  bool IsInView(const FilterViewPos& filter, WorldUISpace worldSpace) const;
};
using WorldUIPtr = std::shared_ptr<WorldUI>;

// One overlay kind: the root its overlays hang under and the template they are cloned from.
class WorldUISubPage : public Pellon::UI::AbstractPage {
 public:
  engine::Ref<engine::Transform> m_Root;
  engine::Ref<engine::SceneObject> m_Prefab;

  void OnLoadComplete(UIBind* uiBind) override;
  // A clone of the template under the root, reset and shown; null without root or template.
  engine::SceneObject* CloneTemplate();
  // Clones and fills the plate of `entity` (name from the caller); null when it cannot.
  virtual engine::SceneObject* CreatePlate(BaseEntity& entity, const std::string& name);

 protected:
  virtual const char* RootName() const = 0;
  virtual const char* TemplateName() const = 0;
  virtual const char* NameLabel() const { return "txt_NameLabel"; }
};

class WorldUIHeadPage : public WorldUISubPage {
 protected:
  const char* RootName() const override { return "HeadPage"; }
  const char* TemplateName() const override { return "FuncNpcHeader"; }
};
class WorldUIItemPage : public WorldUISubPage {
 protected:
  const char* RootName() const override { return "ItemPage"; }
  const char* TemplateName() const override { return "DropItemInfoUI"; }
  const char* NameLabel() const override { return nullptr; }
};
class WorldMonsterPage : public WorldUISubPage {
 public:
  engine::SceneObject* CreatePlate(BaseEntity& entity, const std::string& name) override;

 protected:
  const char* RootName() const override { return "MonsterBossPage"; }
  const char* TemplateName() const override { return "MonsterNpcHeader"; }
  const char* NameLabel() const override { return "txt_MonsterNameLabel"; }
};
class WorldStrongHoldPage : public WorldUISubPage {
 public:
  engine::SceneObject* CreatePlate(BaseEntity& entity, const std::string& name) override;

 protected:
  const char* RootName() const override { return "StrongHoldPage"; }
  const char* TemplateName() const override { return "StrongNpcHeader"; }
  const char* NameLabel() const override { return "txt_StrongNpcLabel"; }
};
// Resource and fortress plates: two state images driven by the object's "State".
class WorldStatePlatePage : public WorldUISubPage {
 public:
  engine::SceneObject* CreatePlate(BaseEntity& entity, const std::string& name) override;

 protected:
  virtual const char* NoImage() const = 0;
  virtual const char* YesImage() const = 0;
};
class WorldUIResourcePage : public WorldStatePlatePage {
 protected:
  const char* RootName() const override { return "ResourcePage"; }
  const char* TemplateName() const override { return "FuncNpcHeader"; }
  const char* NoImage() const override { return "img_no"; }
  const char* YesImage() const override { return "img_yes"; }
};
class WorldUIFortressPage : public WorldStatePlatePage {
 protected:
  const char* RootName() const override { return "FortressPage"; }
  const char* TemplateName() const override { return "FortressNpcHeader"; }
  const char* NoImage() const override { return "img_NoImage"; }
  const char* YesImage() const override { return "img_YesImage"; }
};
class WorldUIBubblePage : public WorldUISubPage {
 public:
  engine::SceneObject* CreateBubble(const std::string& text);

 protected:
  const char* RootName() const override { return "BubblePage"; }
  const char* TemplateName() const override { return "BubbleHeader"; }
  const char* NameLabel() const override { return "txt_bubbleLabel"; }
};
class WorldInfomationPage : public WorldUISubPage {
 protected:
  const char* RootName() const override { return "InfomationPage"; }
  const char* TemplateName() const override { return "InfomationUI"; }
  const char* NameLabel() const override { return nullptr; }
};
class WorldUnLockPage : public WorldUISubPage {
 protected:
  const char* RootName() const override { return "UnLockPage"; }
  const char* TemplateName() const override { return "UnLockUI"; }
};

class WorldUIPage : public Pellon::UI::UIPage {
 public:
  static inline const std::string ASSET = "WorldUIPanel/WorldUIPanel";

  WorldUIPage();
  ~WorldUIPage() override;

  std::vector<WorldUIPtr> m_WorldUIList;
  std::vector<WorldUIPtr> m_WorldBubbleList;
  bool m_ListsMade = false;
  WorldUIPtr m_MainPlayerWorldUI;
  engine::Ref<UIBind> m_RootUI;
  engine::Ref<engine::SceneObject> rootPage;
  NetObject* m_MainPlayer = nullptr;
  engine::Ref<BaseEntity> m_PlayerMainEntity;
  WorldUI::FilterViewPos filterPos;
  // The view filter and space every overlay of this page is tested against.
  WorldUI::FilterViewPos m_FilterViewPos;
  WorldUISpace woldSpace = WorldUISpace::Default;

  std::shared_ptr<WorldUIHeadPage> worldUIHeadPage;
  std::shared_ptr<WorldUIItemPage> worldUIItemPage;
  std::shared_ptr<WorldMonsterPage> worldMonsterPage;
  std::shared_ptr<WorldStrongHoldPage> worldStrongHoldPage;
  std::shared_ptr<WorldUIResourcePage> worldUIResourcePage;
  std::shared_ptr<WorldUIBubblePage> worldUIBubblePage;
  std::shared_ptr<WorldInfomationPage> worldInfomationPage;
  std::shared_ptr<WorldUIFortressPage> worldUIFortressPage;
  std::shared_ptr<WorldUnLockPage> worldUnLockPage;

  void OnLoadComplete(UIBind* uiBind) override;
  void OnClose() override;

  // A name plate for the entity by its object's "NpcNameType"; null for no plate.
  WorldUIPtr CreateWorldUI(BaseEntity* entity);
  WorldUIPtr CreateBubble(BaseEntity* entity, const std::string& body, float time, int32_t timeType);
  void CheckExiteBubbleRemove(BaseEntity* entity);
  void CreateMainPlayerBubble(int32_t bubbleId);
  void RemoveMainPlayerBubble();
  void SetWorldUISpace() { woldSpace = WorldUISpace::Default; }
  void ForceUpdateWorldUIPos();
  void UpdateFilterView();
  // Shows "RootPage" only for the stage scenes (scene types 0 and 1).
  void OnEnterScene(int32_t sceneId);
  // The late-update step: removes what is done, places the rest. Overlays are logged as they
  // appear, move (by kLogMoveStep or more since their last line, or come back into view) and go.
  void LateUpdate(float deltaTime);
  static constexpr float kLogMoveStep = 8;

 private:
  void Unsubscribe();
  void LogPlacement(WorldUI& ui);
  // The main camera of the last frame while it still is one (the look-up allocates).
  engine::Camera* MainCamera();
  engine::Ref<engine::Camera> m_MainCamera;
  // The clock the late update is on (none while not subscribed).
  engine::Ref<Updater> m_Updater;
};

class WorldUIProxy : public Mevric::Patterns::Proxy {
 public:
  static inline const std::string NAME = "WorldUIProxy";
};

class WorldUIMediator : public Mevric::Patterns::Mediator {
 public:
  WorldUIMediator() {
    m_Notifications = {WorldUIEvents::CreateBubbleWorldUI, WorldUIEvents::RemoveBubbleWorldUI,
                       WorldUIEvents::CreateBubbleMainPlayer};
  }
  ~WorldUIMediator() override;

  std::shared_ptr<WorldUIPage> m_WorldUIPage;
  std::shared_ptr<WorldUIHeadPage> worldUIHeadPage;
  std::shared_ptr<WorldUIItemPage> worldUIItemPage;
  std::shared_ptr<WorldMonsterPage> worldMonsterPage;
  std::shared_ptr<WorldStrongHoldPage> worldStrongHoldPage;
  std::shared_ptr<WorldUIResourcePage> worldUIResourcePage;
  std::shared_ptr<WorldUIBubblePage> worldUIBubblePage;
  std::shared_ptr<WorldInfomationPage> worldInfomationPage;
  std::shared_ptr<WorldUIFortressPage> worldUIFortressPage;
  std::shared_ptr<WorldUnLockPage> worldUnLockPage;

  void HandleNotification(const Mevric::INotificationPtr& notification) override;
  void OnRegister() override;
  void OnReady(const engine::Value& param) override;
  void OnRemove() override;
  void OnLoadComplete() override;

 private:
  void OnEntityCreated(GameEventTypes type, const engine::ValueList& args);
  void OnEnterScene(GameEventTypes type, const engine::ValueList& args);
  void RemoveHandlers();
  bool m_Handlers = false;
};

class WorldUIFacade : public Mevric::Patterns::Facade {
 public:
  static inline const std::string NAME = "WorldUIFacade";

  // Made on first use and registered as "WorldUIFacade" (made here rather than in the
  // constructor: registering needs the shared owner, which a constructor does not have yet).
  static std::shared_ptr<WorldUIFacade> Instance();
  // What the scripts call: makes sure the facade exists.
  static void Create() { Instance(); }
  // The class-wide Clear: forgets the instance, so that the next use makes a new one. (C++
  // cannot give a class-wide and an instance operation one name and signature; the instance
  // Clear of the facade keeps the name.)
  // The instance is the calling client's (or, without one, its world's).
  static void ClearInstance();

 protected:
  // The base set-up, then proxy "WorldUIProxy", "WorldUIMediator" made Permanent (no ignore
  // name), bound to its compiled class and created.
  void InitializeFacade() override;
};
