/*
 * Lets compiled code call script objects through adaptors whose overrides pass each call to a
 * named script method. Forward answers false when the script lacks the method or is already
 * running it, and true otherwise, even after a script error; overrides with a compiled default run
 * that default on false. This is how a script method can call its own base: the nested call finds
 * the flag set and lands in the compiled version. Results are read back through Read. Methods that
 * end an adaptor's use release its pin as their last step, because that may destroy the adaptor.
 */
#include "client_script/adapters.h"

#include "core/logger.h"
#include "client_script/app_domain.h"
#include "engine/camera.h"
#include "engine/type_registry.h"

namespace Tolvane::Script {

namespace {

using engine::Value;
using engine::ValueKind;

// A null notification becomes an empty Value, not a payload wrapped around a null pointer.
Value NotificationValue(const Mevric::INotificationPtr& n) {
  return n ? Value::Payload(n) : Value();
}

// The script's result read as T; false (logged) when it is of another kind.
template <class T>
bool Read(AdaptorBase& self, const Value& v, T& out, std::string_view what) {
  auto domain = self.appdomain();
  // `out` may have been written even when this gives false, so callers combine the answer with
  // `out` or fall back to a fixed value. A domain that is gone also counts as a failed read.
  if (domain && Marshal<T>::From(*domain, v, out)) return true;
  Logger::LogError("[AppDomain] " + std::string(what) + " gave " + DescribeValue(v) + " where " +
                   TypeName<T>::Get() + " is expected");
  return false;
}

}  // namespace

// ---- scene component ----

void ComponentAdapter::Adaptor::Awake() {
  // Lookup marks a method as looked up even when there is no instance, and does not try again.
  // Returning before Forward keeps an early Awake from fixing "no such method" for the adaptor's
  // whole life.
  if (!instance().valid()) return;
  Forward(mAwakeMethod, "Awake", 0, nullptr);
}

void ComponentAdapter::Adaptor::OnStarted() { Forward(mStartMethod, "Start", 0, nullptr); }

// A null running flag means no re-entry check, and there is no compiled default to run when the
// script has no Update. After the first step a missing method costs only a null test.
void ComponentAdapter::Adaptor::OnStep() { Forward(mUpdateMethod, "Update", 0, nullptr); }

// The script is not told; the adaptor just gives up its instance, so an Awake after this stops at
// its guard.
void ComponentAdapter::Adaptor::OnDestroyed() { SetInstance({}); }

// ---- routine ----

bool RoutineAdapter::Adaptor::MoveNext() {
  Value result;
  // Forward answers true when the script's MoveNext fails, but `result` then stays empty. TryGet
  // finds no bool in it and the routine ends instead of being stepped again after an error.
  if (!Forward(mMoveNextMethod, "MoveNext", 0, nullptr, {}, &result, ValueKind::Bool)) return false;
  const bool* b = result.TryGet<bool>();
  return b && *b;
}

Value RoutineAdapter::Adaptor::Current() {
  Value result;
  // The plain name wins; the interface-qualified one is looked up only when the first is missing.
  // With neither, the empty Value is returned.
  Forward2(mCurrentMethod, mCurrentMethodAlt, "get_Current", "System.Collections.IEnumerator.get_Current", {},
           &result);
  return result;
}

void RoutineAdapter::Adaptor::Dispose() {
  // The pin goes whether or not the script has a Dispose. It goes last, since the table's pin may
  // be what keeps this adaptor alive.
  Forward2(mDisposeMethod, mDisposeMethodAlt, "Dispose", "System.IDisposable.Dispose");
  ReleasePin();
}

void RoutineAdapter::Adaptor::Reset() { Forward(mResetMethod, "Reset", 0, nullptr); }

// ---- simple command ----

void SimpleCommandAdapter::Adaptor::Execute(const Mevric::INotificationPtr& notification) {
  if (!instance().valid()) return;
  // The argument lives on the stack: built in place and released on return, with no member
  // slot to fill and clear around every call.
  const std::array<Value, 1> args{NotificationValue(notification)};
  // The base execute is empty: a missing or re-entered execute does nothing.
  Forward(mExecuteMethod, "Execute", 1, &isExecuteInvoking, args);
}

// ---- facade ----

void FacadeAdapter::Adaptor::InitializeFacade() {
  if (!instance().valid()) return;
  // The compiled version runs in two cases: the script has no InitializeFacade, or the script's
  // own one has called its base and come back here with the flag set. A script version that fails
  // does not bring it in.
  if (!Forward(mInitializeFacadeMethod, "InitializeFacade", 0, &isInitializeFacadeVirtualInvoking))
    Facade::InitializeFacade();
}

bool FacadeAdapter::Adaptor::CanCreateDirectly(const std::string& mediatorName) {
  if (!instance().valid()) return false;
  canCreateDirectlyParam[0] = Value(mediatorName);
  Value result;
  // A script that declines the question by having no such method, or that asks its base from
  // within it, gets the compiled answer. A script call that fails leaves `result` empty and ends
  // as false, without asking the base.
  if (!Forward(mCanCreateDirectlyMethod, "CanCreateDirectly", 1, &isCanCreateDirectlyVirtualInvoking,
               canCreateDirectlyParam, &result, ValueKind::Bool))
    return Facade::CanCreateDirectly(mediatorName);
  bool out = false;
  return Read(*this, result, out, "CanCreateDirectly") && out;
}

void FacadeAdapter::Adaptor::Dispose() {
  // The script is not called here. The compiled teardown needs a live object, so it comes before
  // the pin is released.
  Facade::Dispose();
  ReleasePin();
}

// ---- mediator ----

const std::vector<std::string>& MediatorAdapter::Adaptor::ListNotificationInterests() const {
  // Forward fills the method cache and sets the running flag, so it cannot be called on a const
  // object.
  auto* self = const_cast<Adaptor*>(this);
  Value result;
  if (!self->Forward(mGetListNotificationInterests, "get_ListNotificationInterests", 0,
                     &isGetListNotificationInterestsInvoking, {}, &result))
    return m_Notifications;
  // The list is a member because the method returns a reference; the next call clears and refills
  // it, so a caller must not keep the reference across calls. A script getter that fails or gives
  // nothing yields an empty list, not m_Notifications, which serves only when Forward answered
  // false.
  m_scriptInterests.clear();
  if (!result.IsNone()) Read(*self, result, m_scriptInterests, "get_ListNotificationInterests");
  return m_scriptInterests;
}

void MediatorAdapter::Adaptor::HandleNotification(const Mevric::INotificationPtr& notification) {
  if (!instance().valid()) return;
  const std::array<Value, 1> args{NotificationValue(notification)};
  // Forward's answer is ignored as there is no compiled default. While the script handles one
  // notification, a second one reaching the same mediator is therefore dropped.
  Forward(mHandleNotificationMethod, "HandleNotification", 1, &isHandleNotificationVirtualInvoking, args);
}

void MediatorAdapter::Adaptor::OnRegister() {
  if (!instance().valid()) return;
  if (!Forward(mOnRegisterMethod, "OnRegister", 0, &isOnRegisterVirtualInvoking)) Mediator::OnRegister();
}

void MediatorAdapter::Adaptor::OnReady(const Value& param) {
  if (!instance().valid()) return;
  createParam[0] = param;
  if (!Forward(mCreateMethod, "OnReady", 1, &isOnCreateInvoking, createParam)) Mediator::OnReady(param);
  // Emptying the slot keeps the adaptor from holding on to the parameter after the call.
  createParam[0] = {};
}

void MediatorAdapter::Adaptor::OnRemove() {
  if (!instance().valid()) return;
  // When the script's OnRemove calls its base, the nested call runs Mediator::OnRemove and finds
  // the flag still set, so it leaves the pin alone. The outer call then sees the flag cleared and
  // releases it, after the script method has finished with the object.
  if (!Forward(mOnRemoveMethod, "OnRemove", 0, &isOnRemoveInvoking)) Mediator::OnRemove();
  if (!isOnRemoveInvoking) ReleasePin();
}

void MediatorAdapter::Adaptor::OnClosePage() {
  if (!instance().valid()) return;
  // Closing the page leaves the pin in place; for a mediator it is OnRemove that lets go.
  if (!Forward(mClosePageMethod, "OnClosePage", 0, &isClosePageInvoking)) Mediator::OnClosePage();
}

void MediatorAdapter::Adaptor::OnLoadComplete() {
  if (!instance().valid()) return;
  if (!Forward(mOnLoadCompleteMethod, "OnLoadComplete", 0, &isOnLoadCompleteInvoking)) Mediator::OnLoadComplete();
}

void MediatorAdapter::Adaptor::OnSubPageLoadComplete() {
  if (!instance().valid()) return;
  if (!Forward(mOnSubPageLoadCompleteMethod, "OnSubPageLoadComplete", 0, &isOnSubPageLoadCompleteInvoking))
    Mediator::OnSubPageLoadComplete();
}

// ---- proxy ----

void ProxyAdapter::Adaptor::OnRegister() {
  if (!instance().valid()) return;
  // No compiled call follows: a proxy whose script lacks OnRegister, or re-enters it, does
  // nothing.
  Forward(mOnRegisterMethod, "OnRegister", 0, &isOnRegisterVirtualInvoking);
}

void ProxyAdapter::Adaptor::OnRemove() {
  if (!instance().valid()) return;
  Forward(mOnRemoveMethod, "OnRemove", 0, &isOnRemoveInvoking);
  // Only the outermost call gets past this test, so the pin outlasts a nested OnRemove.
  if (!isOnRemoveInvoking) ReleasePin();
}

// ---- UI page ----

void UIPageAdapter::Adaptor::OnClose() {
  if (!instance().valid()) return;
  if (!Forward(mOnCloseMethod, "OnClose", 0, &isOnCloseInvoking)) UIPage::OnClose();
  // Nothing may touch the adaptor after this: if the pin was its last holder, it is already
  // destroyed.
  if (!isOnCloseInvoking) ReleasePin();
}

void UIPageAdapter::Adaptor::OnHide() {
  if (!instance().valid()) return;
  // Hiding keeps the pin, so a page held only by it is still there for a later OnShow.
  if (!Forward(mOnHideMethod, "OnHide", 0, &isOnHideInvoking)) UIPage::OnHide();
}

void UIPageAdapter::Adaptor::OnLoadComplete(UIBind* uiBind) {
  if (!instance().valid()) return;
  auto domain = appdomain();
  loadCompleteParam[0] = domain ? Marshal<UIBind*>::To(*domain, uiBind) : Value();
  if (!Forward(mOnLoadCompleteMethod, "OnLoadComplete", 1, &isOnLoadCompleteInvoking, loadCompleteParam))
    UIPage::OnLoadComplete(uiBind);
  loadCompleteParam[0] = {};
}

void UIPageAdapter::Adaptor::OnShow() {
  if (!instance().valid()) return;
  if (!Forward(mOnShowMethod, "OnShow", 0, &isOnShowInvoking)) UIPage::OnShow();
}

void UIPageAdapter::Adaptor::OnFadeInEnd() {
  if (!instance().valid()) return;
  if (!Forward(mOnFadeInEndMethod, "OnFadeInEnd", 0, &isOnFadeInEndInvoking)) UIPage::OnFadeInEnd();
}

void UIPageAdapter::Adaptor::OnFadeOutEnd() {
  if (!instance().valid()) return;
  if (!Forward(mOnFadeOutEndMethod, "OnFadeOutEnd", 0, &isOnFadeOutEndInvoking)) UIPage::OnFadeOutEnd();
}

bool UIPageAdapter::Adaptor::OnBackKeyPress() {
  if (!instance().valid()) return false;
  Value result;
  // As with the other bool answers, the base is asked only when Forward says false; a failed
  // script call counts as "not handled" and gives false.
  if (!Forward(mOnBackKeyPressMethod, "OnBackKeyPress", 0, &isOnBackKeyPressInvoking, {}, &result, ValueKind::Bool))
    return UIPage::OnBackKeyPress();
  bool out = false;
  return Read(*this, result, out, "OnBackKeyPress") && out;
}

// ---- sub-page ----

void AbstractPageAdapter::Adaptor::OnClose() {
  if (!instance().valid()) return;
  // The sub-page has no compiled version to fall back on, so only the pin rule of UIPage's OnClose
  // is repeated here.
  Forward(mOnCloseMethod, "OnClose", 0, &isOnCloseInvoking);
  if (!isOnCloseInvoking) ReleasePin();
}

void AbstractPageAdapter::Adaptor::OnHide() {
  if (!instance().valid()) return;
  Forward(mOnHideMethod, "OnHide", 0, &isOnHideInvoking);
}

void AbstractPageAdapter::Adaptor::OnLoadComplete(UIBind* uiBind) {
  if (!instance().valid()) return;
  auto domain = appdomain();
  loadCompleteParam[0] = domain ? Marshal<UIBind*>::To(*domain, uiBind) : Value();
  Forward(mOnLoadCompleteMethod, "OnLoadComplete", 1, &isOnLoadCompleteInvoking, loadCompleteParam);
  loadCompleteParam[0] = {};
}

void AbstractPageAdapter::Adaptor::OnShow() {
  if (!instance().valid()) return;
  Forward(mOnShowMethod, "OnShow", 0, &isOnShowInvoking);
}

// ---- list data source ----

int32_t IScrollerDelegateAdapter::Adaptor::GetNumberOfCells(Scroller* scroller) {
  auto domain = appdomain();
  // Without a script to ask, the list is reported as empty.
  if (!instance().valid() || !domain) return 0;
  getNumberOfCellsParam[0] = Marshal<Scroller*>::To(*domain, scroller);
  Value result;
  const bool ran = Forward(mGetNumberOfCellsMethod, "GetNumberOfCells", 1, &isGetNumberOfCellsInvoking,
                           getNumberOfCellsParam, &result, ValueKind::Int32);
  getNumberOfCellsParam[0] = {};
  int32_t out = 0;
  // The condition groups as (ran && Read(...)) ? out : 0, so a missing method, a re-entered call
  // and a result of the wrong kind all give 0.
  return ran && Read(*this, result, out, "GetNumberOfCells") ? out : 0;
}

float IScrollerDelegateAdapter::Adaptor::GetCellViewSize(Scroller* scroller, int32_t dataIndex) {
  auto domain = appdomain();
  if (!instance().valid() || !domain) return 0;
  GetCellViewSizeParam[0] = Marshal<Scroller*>::To(*domain, scroller);
  GetCellViewSizeParam[1] = Value(dataIndex);
  Value result;
  const bool ran = Forward(mGetCellViewSizeMethod, "GetCellViewSize", 2, &isGetCellViewSizeInvoking,
                           GetCellViewSizeParam, &result, ValueKind::Float);
  // Only the scroller's slot is emptied; the index beside it is a plain number that holds on to
  // nothing.
  GetCellViewSizeParam[0] = {};
  float out = 0;
  return ran && Read(*this, result, out, "GetCellViewSize") ? out : 0;
}

ScrollerCellView* IScrollerDelegateAdapter::Adaptor::GetCellView(Scroller* scroller, int32_t dataIndex,
                                                                 int32_t cellIndex) {
  auto domain = appdomain();
  if (!instance().valid() || !domain) return nullptr;
  ScrollerCellViewParam[0] = Marshal<Scroller*>::To(*domain, scroller);
  ScrollerCellViewParam[1] = Value(dataIndex);
  ScrollerCellViewParam[2] = Value(cellIndex);
  Value result;
  const bool ran = Forward(mScrollerCellViewMethod, "GetCellView", 3, &isScrollerCellViewInvoking,
                           ScrollerCellViewParam, &result);
  ScrollerCellViewParam[0] = {};
  ScrollerCellView* out = nullptr;
  // Null is a regular answer here, given when the method is missing, re-entered or returns
  // something that is no cell view, so the caller has to be ready for it.
  return ran && Read(*this, result, out, "GetCellView") ? out : nullptr;
}

// ---- tab panel ----

void ITabPanelAdapter::Adaptor::OnSelect() { Forward(mOnSelectMethod, "OnSelect", 0, nullptr); }

void ITabPanelAdapter::Adaptor::OffSelect() { Forward(mOffSelectMethod, "OffSelect", 0, nullptr); }

engine::SceneObject* ITabPanelAdapter::Adaptor::sceneObject() const {
  auto* self = const_cast<Adaptor*>(this);
  Value result;
  // A getter that asks for its own sceneObject gets null from the nested call instead of recursing
  // without end.
  if (!self->Forward(mGetSceneObject, "get_sceneObject", 0, &isGetSceneObjectInvoking, {}, &result)) return nullptr;
  engine::SceneObject* out = nullptr;
  return Read(*self, result, out, "get_sceneObject") ? out : nullptr;
}

// ---- translation listener ----

void ITextTranslateAdapter::Adaptor::OnSuccess(const std::string& resultStr) {
  if (!instance().valid()) return;
  onSuccessParam[0] = Value(resultStr);
  Forward(mOnSuccessMethod, "OnSuccess", 1, &isOnSuccessInvoking, onSuccessParam);
  onSuccessParam[0] = {};
  // One answer ends the listener's pin, whether it arrives here or in OnError.
  if (!isOnSuccessInvoking) ReleasePin();
}

void ITextTranslateAdapter::Adaptor::OnError(int32_t errCode, const std::string& errMsg) {
  if (!instance().valid()) return;
  onErrorParam[0] = Value(errCode);
  onErrorParam[1] = Value(errMsg);
  Forward(mOnErrorMethod, "OnError", 2, &isOnErrorInvoking, onErrorParam);
  onErrorParam[0] = {};
  onErrorParam[1] = {};
  // Both argument slots are emptied before this, since the adaptor and its members may be gone
  // afterwards.
  if (!isOnErrorInvoking) ReleasePin();
}

void RegisterScriptTypes(engine::TypeRegistry& registry) {
  registry.Add<ComponentAdapter::Adaptor>();
  registry.Add<ScreenRaycaster>();
  registry.Add<TextTranslateBehaviour>();
}

}  // namespace Tolvane::Script
