#pragma once
// Pages (least form: loading in the fixed hook order, closing, bulk closing, tear-down and
// sub-pages). The page manager's canvases, sorting, mode rules, mask and animations come with
// the UI framework.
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
#include "ui/page_holder.h"

class UIBind;

namespace Pellon::UI {

// The layer of a page.
enum class UIType : int32_t {
  Bottom = 0, MaincityRing = 1, Fixed = 2, Normal = 3, Tips = 4, Mask = 5, CommonEffect = 6, PopUp = 7,
  Guide = 8, ScreenEffect = 9,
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

class UIPage : public AbstractPage {
 public:
  static inline const std::string ROOT = "assets/ui/panelui";

  UIPage() = default;

  UIType type = UIType::Normal;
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
  // Closes the page once: out of the registries, OnFadeOutEnd, view destroyed, OnClose of the
  // page and its sub-pages, OnUIPageClose with the name, the asset given back.
  void Close();
  // A sub-page of the class: made by the script domain when it has the class, compiled
  // otherwise; appended to m_subPages. Null (logged) when it cannot be made.
  AbstractPagePtr CreateSubPage(const Mevric::Type& type);

  // Every page that is loading or open and not closing, in registration order.
  static const std::vector<std::shared_ptr<UIPage>>& allPages() { return m_AllPages; }
  static std::shared_ptr<UIPage> FindPage(const std::string& name);
  // The pages of a layer in opening order.
  static std::vector<std::shared_ptr<UIPage>> PagesOf(UIType type);
  // Closes every page: one with a holder asks the holder to close it (OnClosePage), one
  // without is torn down; a page still not closing afterwards is torn down too.
  static void TryCloseAll();
  // Tears every page down at once, without animations and without asking holders, and empties
  // both registries.
  static void ClearAll();

  static IPageAssetSource& assetSource();
  // Null restores the built-in resources source.
  static void SetAssetSource(std::shared_ptr<IPageAssetSource> source);

  static void ResetClassState();

 protected:
  // The asset arrived (null: it could not be loaded).
  void LoadComplete(const std::shared_ptr<engine::TemplateAsset>& asset);
  // Destroys the view and tells only this page (no registries, hooks of sub-pages or events).
  void TearDownImmediately();

 private:
  void Unlist();
  std::shared_ptr<UIPage> self();

  std::shared_ptr<engine::AsyncOp> m_loadOperation;
  bool m_holdsAsset = false;

  static inline std::vector<std::shared_ptr<UIPage>> m_AllPages;  // one page per name
  static inline std::map<UIType, std::vector<std::shared_ptr<UIPage>>> m_PageList;
  static inline std::shared_ptr<IPageAssetSource> s_assetSource;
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
