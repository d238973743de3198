#pragma once
// The eleven cross-domain adapters, in the order the game root registers them: scene component,
// routine, facade, mediator, proxy, simple command, UI page, sub-page, list data source, tab
// panel, translation listener. Each adaptor forwards the operations listed with it to the
// script method of that name and parameter count (see adaptor.h for the pattern) and otherwise
// does what its compiled base does.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/mvc/commands.h"
#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "core/mvc/proxy.h"
#include "client_script/adaptor.h"
#include "client_script/marshal.h"
#include "client_script/platform_types.h"
#include "client_script/text_translate_helper.h"
#include "engine/component.h"
#include "engine/routine.h"
#include "ui/pages.h"
#include "ui/ui_root.h"

namespace Tolvane::Script {

// Compiled names scripts extend (the second argument of `class(...)`).
inline constexpr std::string_view kComponentBase = "engine.Component";
inline constexpr std::string_view kFacadeBase = "Mevric.Patterns.Facade";
inline constexpr std::string_view kMediatorClass = "Mevric.Patterns.Mediator";
inline constexpr std::string_view kProxyBase = "Mevric.Patterns.Proxy";
inline constexpr std::string_view kSimpleCommandBase = "Mevric.Patterns.SimpleCommand";
inline constexpr std::string_view kUIPageBase = "Pellon.UI.UIPage";
inline constexpr std::string_view kAbstractPageBase = "Pellon.UI.AbstractPage";
inline constexpr std::string_view kScrollerDelegate = "IScrollerDelegate";
inline constexpr std::string_view kTabPanel = "Pellon.UI.ITabPanel";
inline constexpr std::string_view kTextTranslate = "Tolvane.ITextTranslate";
inline constexpr std::string_view kEnumeratorOfAny = "System.Collections.Generic.IEnumerator`1[System.Object]";
inline constexpr std::string_view kEnumerator = "System.Collections.IEnumerator";
inline constexpr std::string_view kDisposable = "System.IDisposable";

// The common tail of an adapter whose adaptor is made from the domain and the script object:
// `Self::Adaptor` is complete by the time the vtable needs CreateAdaptor.
template <class Self>
class AdaptorMaker : public CrossDomainAdapter {
 public:
  std::shared_ptr<AdaptorBase> CreateAdaptor(const std::shared_ptr<AppDomain>& domain,
                                             script::ScriptObject instance) override {
    return std::make_shared<typename Self::Adaptor>(domain, std::move(instance));
  }
};

// ---- scene component ----

class ComponentAdapter final : public CrossDomainAdapter {
 public:
  // A scene component bound to a script object: "Awake" when it is created (or, when it is bound
  // later, when the binder runs the creation hook again), "Start" before its first frame,
  // "Update" every frame.
  class Adaptor final : public engine::Component, public AdaptorBase {
    ENGINE_COMPONENT(Adaptor, "ComponentAdapter.Adaptor", engine::Component)

   public:
    // The creation hook; the binder calls it again once the script object is bound.
    void Awake();
    std::string ToString() const { return AdaptorBase::ToString(); }

   protected:
    void OnCreated() override { Awake(); }
    void OnStarted() override;
    void OnStep() override;
    void OnDestroyed() override;

   private:
    ScriptMethod mAwakeMethod, mStartMethod, mUpdateMethod;
  };

  std::string_view BaseType() const override { return kComponentBase; }
  std::string_view AdaptorType() const override { return "ComponentAdapter.Adaptor"; }
  // Components are made by the scene object they are added to (Root::AddComponent).
  std::shared_ptr<AdaptorBase> CreateAdaptor(const std::shared_ptr<AppDomain>&, script::ScriptObject) override {
    return nullptr;
  }
};

// ---- routine (script iterator) ----

class RoutineAdapter final : public AdaptorMaker<RoutineAdapter> {
 public:
  // A script iterator stepped by the engine's routine runner: MoveNext, then Current as the
  // thing to wait for; Dispose when it ends.
  class Adaptor final : public engine::IRoutineSource, public AdaptorBase {
   public:
    Adaptor(const std::shared_ptr<AppDomain>& domain, script::ScriptObject instance)
        : AdaptorBase(domain, std::move(instance)) {}
    bool MoveNext() override;  // false without a "MoveNext" or with a result that is not a bool
    engine::Value Current() override;
    void Dispose() override;
    void Reset();

   private:
    ScriptMethod mCurrentMethod, mCurrentMethodAlt, mDisposeMethod, mDisposeMethodAlt, mMoveNextMethod,
        mResetMethod;
  };

  std::string_view BaseType() const override { return {}; }
  std::vector<std::string_view> BaseInterfaces() const override { return {kEnumeratorOfAny, kEnumerator, kDisposable}; }
  std::string_view AdaptorType() const override { return "RoutineAdapter.Adaptor"; }
};

// ---- simple command ----

class SimpleCommandAdapter final : public AdaptorMaker<SimpleCommandAdapter> {
 public:
  class Adaptor final : public Mevric::Patterns::SimpleCommand, public AdaptorBase {
   public:
    Adaptor() = default;
    Adaptor(const std::shared_ptr<AppDomain>& domain, script::ScriptObject instance)
        : AdaptorBase(domain, std::move(instance)) {}
    void Execute(const Mevric::INotificationPtr& notification) override;

   private:
    ScriptMethod mExecuteMethod;
    bool isExecuteInvoking = false;
  };

  std::string_view BaseType() const override { return kSimpleCommandBase; }
  std::string_view AdaptorType() const override { return "SimpleCommandAdapter.Adaptor"; }
};

// ---- facade, mediator, proxy ----

class FacadeAdapter final : public AdaptorMaker<FacadeAdapter> {
 public:
  class Adaptor final : public Mevric::Patterns::Facade, public AdaptorBase {
   public:
    Adaptor() = default;
    Adaptor(const std::shared_ptr<AppDomain>& domain, script::ScriptObject instance)
        : AdaptorBase(domain, std::move(instance)) {}

    void InitializeFacade() override;
    bool CanCreateDirectly(const std::string& mediatorName) override;
    void Dispose() override;

   private:
    ScriptMethod mInitializeFacadeMethod;
    bool isInitializeFacadeVirtualInvoking = false;
    ScriptMethod mCanCreateDirectlyMethod;
    bool isCanCreateDirectlyVirtualInvoking = false;
    std::array<engine::Value, 1> canCreateDirectlyParam;
  };

  std::string_view BaseType() const override { return kFacadeBase; }
  std::string_view AdaptorType() const override { return "FacadeAdapter.Adaptor"; }
};

class MediatorAdapter final : public AdaptorMaker<MediatorAdapter> {
 public:
  class Adaptor final : public Mevric::Patterns::Mediator, public AdaptorBase {
   public:
    Adaptor() = default;
    Adaptor(const std::shared_ptr<AppDomain>& domain, script::ScriptObject instance)
        : AdaptorBase(domain, std::move(instance)) {}

    // The script's getter when it has one (no value: an empty list), else m_Notifications.
    const std::vector<std::string>& ListNotificationInterests() const override;
    void HandleNotification(const Mevric::INotificationPtr& notification) override;
    void OnRegister() override;
    void OnReady(const engine::Value& param) override;
    void OnRemove() override;
    void OnClosePage() override;
    void OnLoadComplete() override;
    void OnSubPageLoadComplete() override;

   private:
    mutable ScriptMethod mGetListNotificationInterests;
    mutable bool isGetListNotificationInterestsInvoking = false;
    mutable std::vector<std::string> m_scriptInterests;
    ScriptMethod mOnRegisterMethod;
    bool isOnRegisterVirtualInvoking = false;
    ScriptMethod mOnRemoveMethod;
    bool isOnRemoveInvoking = false;
    ScriptMethod mHandleNotificationMethod;
    bool isHandleNotificationVirtualInvoking = false;
    std::array<engine::Value, 1> createParam;
    ScriptMethod mCreateMethod;
    bool isOnCreateInvoking = false;
    ScriptMethod mClosePageMethod;
    bool isClosePageInvoking = false;
    ScriptMethod mOnLoadCompleteMethod;
    bool isOnLoadCompleteInvoking = false;
    ScriptMethod mOnSubPageLoadCompleteMethod;
    bool isOnSubPageLoadCompleteInvoking = false;
  };

  std::string_view BaseType() const override { return kMediatorClass; }
  std::string_view AdaptorType() const override { return "MediatorAdapter.Adaptor"; }
};

class ProxyAdapter final : public AdaptorMaker<ProxyAdapter> {
 public:
  class Adaptor final : public Mevric::Patterns::Proxy, public AdaptorBase {
   public:
    Adaptor() = default;
    Adaptor(const std::shared_ptr<AppDomain>& domain, script::ScriptObject instance)
        : AdaptorBase(domain, std::move(instance)) {}
    void OnRegister() override;
    void OnRemove() override;

   private:
    ScriptMethod mOnRegisterMethod;
    bool isOnRegisterVirtualInvoking = false;
    ScriptMethod mOnRemoveMethod;
    bool isOnRemoveInvoking = false;
  };

  std::string_view BaseType() const override { return kProxyBase; }
  std::string_view AdaptorType() const override { return "ProxyAdapter.Adaptor"; }
};

// ---- pages and widgets ----

class UIPageAdapter final : public AdaptorMaker<UIPageAdapter> {
 public:
  class Adaptor final : public Pellon::UI::UIPage, public AdaptorBase {
   public:
    Adaptor() = default;
    Adaptor(const std::shared_ptr<AppDomain>& domain, script::ScriptObject instance)
        : AdaptorBase(domain, std::move(instance)) {}
    void OnClose() override;
    void OnHide() override;
    void OnLoadComplete(UIBind* uiBind) override;
    void OnShow() override;
    void OnFadeInEnd() override;
    void OnFadeOutEnd() override;
    bool OnBackKeyPress() override;

   private:
    ScriptMethod mOnLoadCompleteMethod;
    bool isOnLoadCompleteInvoking = false;
    std::array<engine::Value, 1> loadCompleteParam;
    ScriptMethod mOnFadeInEndMethod;
    bool isOnFadeInEndInvoking = false;
    ScriptMethod mOnFadeOutEndMethod;
    bool isOnFadeOutEndInvoking = false;
    ScriptMethod mOnShowMethod;
    bool isOnShowInvoking = false;
    ScriptMethod mOnHideMethod;
    bool isOnHideInvoking = false;
    ScriptMethod mOnCloseMethod;
    bool isOnCloseInvoking = false;
    ScriptMethod mOnBackKeyPressMethod;
    bool isOnBackKeyPressInvoking = false;
  };

  std::string_view BaseType() const override { return kUIPageBase; }
  std::string_view AdaptorType() const override { return "UIPageAdapter.Adaptor"; }
};

class AbstractPageAdapter final : public AdaptorMaker<AbstractPageAdapter> {
 public:
  // A sub-page: its hooks call the script's methods and never the compiled base.
  class Adaptor final : public Pellon::UI::AbstractPage, public AdaptorBase {
   public:
    Adaptor() = default;
    Adaptor(const std::shared_ptr<AppDomain>& domain, script::ScriptObject instance)
        : AdaptorBase(domain, std::move(instance)) {}
    void OnClose() override;
    void OnHide() override;
    void OnLoadComplete(UIBind* uiBind) override;
    void OnShow() override;

   private:
    ScriptMethod mOnLoadCompleteMethod;
    bool isOnLoadCompleteInvoking = false;
    std::array<engine::Value, 1> loadCompleteParam;
    ScriptMethod mOnShowMethod;
    bool isOnShowInvoking = false;
    ScriptMethod mOnHideMethod;
    bool isOnHideInvoking = false;
    ScriptMethod mOnCloseMethod;
    bool isOnCloseInvoking = false;
  };

  std::string_view BaseType() const override { return kAbstractPageBase; }
  std::string_view AdaptorType() const override { return "AbstractPageAdapter.Adaptor"; }
};

class IScrollerDelegateAdapter final : public AdaptorMaker<IScrollerDelegateAdapter> {
 public:
  class Adaptor final : public IScrollerDelegate, public AdaptorBase {
   public:
    Adaptor(const std::shared_ptr<AppDomain>& domain, script::ScriptObject instance)
        : AdaptorBase(domain, std::move(instance)) {}
    int32_t GetNumberOfCells(Scroller* scroller) override;
    float GetCellViewSize(Scroller* scroller, int32_t dataIndex) override;
    ScrollerCellView* GetCellView(Scroller* scroller, int32_t dataIndex, int32_t cellIndex) override;

   private:
    ScriptMethod mGetNumberOfCellsMethod;
    bool isGetNumberOfCellsInvoking = false;
    std::array<engine::Value, 1> getNumberOfCellsParam;
    ScriptMethod mGetCellViewSizeMethod;
    bool isGetCellViewSizeInvoking = false;
    std::array<engine::Value, 2> GetCellViewSizeParam;
    ScriptMethod mScrollerCellViewMethod;
    bool isScrollerCellViewInvoking = false;
    std::array<engine::Value, 3> ScrollerCellViewParam;
  };

  std::string_view BaseType() const override { return kScrollerDelegate; }
  std::string_view AdaptorType() const override { return "IScrollerDelegateAdapter.Adaptor"; }
};

class ITabPanelAdapter final : public AdaptorMaker<ITabPanelAdapter> {
 public:
  // Expects a bound script object; the selection hooks are not guarded.
  class Adaptor final : public Pellon::UI::ITabPanel, public AdaptorBase {
   public:
    Adaptor(const std::shared_ptr<AppDomain>& domain, script::ScriptObject instance)
        : AdaptorBase(domain, std::move(instance)) {}
    void OnSelect() override;
    void OffSelect() override;
    engine::SceneObject* sceneObject() const override;
    void SetSceneObject(engine::SceneObject*) override {}  // never changes anything

   private:
    mutable ScriptMethod mGetSceneObject;
    mutable bool isGetSceneObjectInvoking = false;
    ScriptMethod mOnSelectMethod;
    ScriptMethod mOffSelectMethod;
  };

  std::string_view BaseType() const override { return kTabPanel; }
  std::string_view AdaptorType() const override { return "ITabPanelAdapter.Adaptor"; }
};

class ITextTranslateAdapter final : public AdaptorMaker<ITextTranslateAdapter> {
 public:
  class Adaptor final : public Tolvane::ITextTranslate, public AdaptorBase {
   public:
    Adaptor(const std::shared_ptr<AppDomain>& domain, script::ScriptObject instance)
        : AdaptorBase(domain, std::move(instance)) {}
    void OnSuccess(const std::string& resultStr) override;
    void OnError(int32_t errCode, const std::string& errMsg) override;

   private:
    ScriptMethod mOnSuccessMethod;
    bool isOnSuccessInvoking = false;
    std::array<engine::Value, 1> onSuccessParam;
    ScriptMethod mOnErrorMethod;
    bool isOnErrorInvoking = false;
    std::array<engine::Value, 2> onErrorParam;
  };

  std::string_view BaseType() const override { return kTextTranslate; }
  std::string_view AdaptorType() const override { return "ITextTranslateAdapter.Adaptor"; }
};

// Registers the types of this library with the live world's type registry.
void RegisterScriptTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane::Script

TOLVANE_SCRIPT_ADAPTOR_TYPE(Tolvane::Script::ITextTranslateAdapter::Adaptor)
TOLVANE_SCRIPT_ENGINE_OBJECT(UIBind)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::Camera)
