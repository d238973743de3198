#pragma once
// Pages and the page manager: each page opens on a canvas cloned from the UI root's page
// canvas template, sorted into its layer's band, with a touch blocker until it has opened; its
// mode rule closes or hides the pages already open (and restores them when it closes); the
// shared mask goes behind the topmost page that wants it; the back key goes to the newest shown
// PopUp page, then Normal page. Open and close animations come with the page player.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/mvc/object.h"
#include "engine/async_op.h"
#include "engine/ref.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "ui/page_holder.h"

class UIBind;
class UIRoot;
class UIPagePlayer;

namespace Pellon::UI {

// The layer of a page.
enum class UIType : int32_t {
  Bottom = 0, MaincityRing = 1, Fixed = 2, Normal = 3, Tips = 4, Mask = 5, CommonEffect = 6, PopUp = 7,
  Guide = 8, ScreenEffect = 9,
};

// The mode flags of a page. Bit 31 never counts.
struct UIMode {
  static constexpr int32_t DoNothing = 1, HideOther = 2, HideAllButThis = 4, CloseSameType = 8, CanntClose = 16,
                           CloseOtherAll = 32, CanntSomeoneClose = 64, LEN = 32;
  int32_t m_value = DoNothing;

  UIMode() = default;
  // Throws std::logic_error when no flag bit (0 to 30) is set.
  UIMode(int32_t value);  // NOLINT: scripts convert integers
  operator int32_t() const { return m_value; }  // NOLINT
  bool IsModeOn(int32_t mode) const { return (mode & m_value & 0x7fffffff) != 0; }
  // None of CanntClose, CloseOtherAll, CanntSomeoneClose.
  bool closableByOthers() const { return !IsModeOn(CanntClose | CloseOtherAll | CanntSomeoneClose); }
};

// Base of pages and sub-pages.
class AbstractPage : public Mevric::Object {
 public:
  AbstractPage() = default;

  engine::Ref<engine::Component> behaviour;
  engine::Ref<engine::SceneObject> sceneObject;
  engine::Ref<engine::Transform> transform;
  // The page's own canvas object; none for plain sub-pages.
  engine::Ref<engine::SceneObject> canvas;
  bool m_IsClose = false;
  bool m_IsLoadCompleted = false;
  bool m_Enabled = false;
  std::vector<std::shared_ptr<AbstractPage>> m_subPages;

  virtual void OnClose() {}
  virtual void OnHide() {}
  // Marks the page load-completed.
  virtual void OnLoadComplete(UIBind* uiBind);
  virtual void InitBehavior() {}
  virtual void OnShow() {}
};
using AbstractPagePtr = std::shared_ptr<AbstractPage>;

// Port to the resource manager for page assets (the bundle manager plugs in here). The default
// reads the engine's built-in resources: the path without its extension names a template.
class IPageAssetSource {
 public:
  virtual ~IPageAssetSource() = default;
  // The asset now, or null.
  virtual std::shared_ptr<engine::TemplateAsset> Load(const std::string& path) = 0;
  // Completes later; `done` then runs with the asset or null.
  virtual std::shared_ptr<engine::AsyncOp> LoadAsync(const std::string& path,
                                                     std::function<void(std::shared_ptr<engine::TemplateAsset>)> done) = 0;
  // Gives back what Load or LoadAsync took.
  virtual void Release(const std::string& /*path*/) {}
};

class UIPage;

// The pages of one client: one page per name, the pages by type, the asset source and the
// full-screen flag. UIPage's class-wide operations reach the thread's registry (the game
// context's, else one its world keeps).
struct PageRegistry {
  std::vector<std::shared_ptr<UIPage>> allPages;
  std::map<UIType, std::vector<std::shared_ptr<UIPage>>> pageList;
  std::shared_ptr<IPageAssetSource> assetSource;
  bool isFullScreenShowing = false;
  // The scripts' sorting callback for UIRendererSorting (transform, offset).
  std::function<void(engine::Transform*, int32_t)> setUIRendererSorting;
};

class UIPage : public AbstractPage {
 public:
  static inline const std::string ROOT = "assets/ui/panelui";
  static constexpr int ORDER_STEP = 100;
  static constexpr int ORDER_RANGE = 3000;
  static constexpr int ORDER_TIPS = 30000;

  UIPage() = default;

  UIType type = UIType::Normal;
  UIMode mode;
  bool isGCOnClose = true;
  bool IsShowMask = false;
  // The open and close animation player on the asset's root object, once loaded.
  engine::Ref<class ::UIPagePlayer> PagePlayer;
  // The touch blocker, from Load to the end of the open animation.
  engine::Ref<engine::Component> m_TouchArea;
  // The owner; not kept alive by the page (the owner holds the page).
  std::weak_ptr<IPageHolder> holder;
  bool isShow = true;
  bool m_IsAsync = false;
  std::string m_Name;
  std::string m_BundleName;

  virtual void OnFadeInEnd() {}
  virtual void OnFadeOutEnd() {}
  // True when the page consumed the back key.
  virtual bool OnBackKeyPress() { return false; }

  // Opens the page: registers it under `name` (a registered name is a programming error:
  // std::logic_error) and in its layer, loads "assets/ui/panelui/<name>.prefab" (lower-case) and,
  // when the asset is there, builds the view and runs the hooks in this order: the holder's
  // OnLoadComplete, InitBehavior, OnLoadComplete(bind) of the page and then of its sub-pages,
  // the holder's OnSubPageLoadComplete, OnFadeInEnd. Raises OnUIPageLoad with the name.
  void Load(const std::string& name, bool isAsync);
  // Closes the page once: the mode rule on closing, out of the name registry, then the close
  // end: OnFadeOutEnd, the mask re-placed, out of its layer, view destroyed, OnClose of the page
  // and its sub-pages, canvas destroyed, OnUIPageClose with the name, the asset given back.
  void Close();
  void Show(bool isUpdateMask);
  void Hide(bool isUpdateMask);
  // The page canvas's order (0 without a canvas).
  int sortingOrder() const;
  engine::Canvas* pageCanvas() const;
  std::vector<std::shared_ptr<UIPage>>& GetSameTypePages();
  // A sub-page of the class: made by the script domain when it has the class, compiled
  // otherwise; appended to m_subPages. Null (logged) when it cannot be made.
  AbstractPagePtr CreateSubPage(const Mevric::Type& type);

  // Every page that is loading or open and not closing, in registration order.
  static const std::vector<std::shared_ptr<UIPage>>& allPages() { return Registry().allPages; }
  static std::shared_ptr<UIPage> FindPage(const std::string& name);
  // The pages of a layer in opening order.
  static std::vector<std::shared_ptr<UIPage>> PagesOf(UIType type);
  // Closes every page: one with a holder asks the holder to close it (OnClosePage), one
  // without is torn down; a page still not closing afterwards is torn down too.
  static void TryCloseAll();
  // Makes sure a UI root exists: the current one, else the first in the loaded scenes, else the
  // built-in "UI/UIRoot" instantiated. Null (logged) when there is none to be had.
  static class ::UIRoot* Init();
  // Moves the shared mask behind the highest shown page that wants it, or hides it.
  static void UpdateMask();
  static bool IsBeCurrentUIPage(UIType type, const std::string& pageName);
  // The name of the panel root's last child (skipping a last "Guide/GuideMaskPanel" when there
  // are more); empty without children.
  static std::string GetTopUIPage();
  // Offers the back key to the shown PopUp pages, newest first, then to the Normal ones.
  static bool TopWinPageOnBackKeyPress();
  static bool IsFullScreenShowing() { return Registry().isFullScreenShowing; }
  static void SetFullScreenShowing(bool on) { Registry().isFullScreenShowing = on; }
  static PageRegistry& Registry();
  // Tears every page down at once, without animations and without asking holders, and empties
  // both registries.
  static void ClearAll();

  static IPageAssetSource& assetSource();
  // Null restores the built-in resources source.
  static void SetAssetSource(std::shared_ptr<IPageAssetSource> source);

 protected:
  // The asset arrived (null: it could not be loaded).
  void LoadComplete(const std::shared_ptr<engine::TemplateAsset>& asset);
  // Destroys the view and tells only this page (no registries, hooks of sub-pages or events).
  void TearDownImmediately();

 private:
  void Unlist();
  std::shared_ptr<UIPage> self();
  void ApplyOpenRule();
  void ApplyCloseRule();
  void FadeInEnd();
  void CloseEnd();
  int NextOrder() const;
  // Closes the closable pages of a list (for an opening page's rule).
  void ClosePageList(const std::vector<std::shared_ptr<UIPage>>& list);

  std::shared_ptr<engine::AsyncOp> m_loadOperation;
  bool m_holdsAsset = false;
  bool m_closeAfterLoadEvent = false;

};
using UIPagePtr = std::shared_ptr<UIPage>;

// The panel interface of the tab group.
class ITabPanel {
 public:
  virtual ~ITabPanel() = default;
  virtual void OnSelect() = 0;
  virtual void OffSelect() = 0;
  virtual engine::SceneObject* sceneObject() const = 0;
  virtual void SetSceneObject(engine::SceneObject* sceneObject) = 0;
};

}  // namespace Pellon::UI
