/*
 * Declares the abstract contracts through which facades, models, views, controllers, mediators,
 * proxies and commands reach one another without knowing the concrete classes. A notification sent
 * by a notifier passes through the facade to the view, whose observers hand it to mediators or to
 * the controller, which runs the bound command. Models and views hold proxies and mediators by
 * name, so an object needs its name from Init before it is registered. Ownership is shared
 * throughout, and Dispose ends an object's role apart from its destruction.
 */
#pragma once
// Interfaces of the MVC core. Bodies, parameters, view components and proxy data are boxed
// values of any kind (engine::Value, objects as payloads) and may be empty.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/mvc/object.h"
#include "engine/value.h"

namespace Mevric::Patterns {
// Declared only, since a shared_ptr to an incomplete type is enough for the return types below;
// code that uses the result needs the full class.
class Mediator;
}

namespace Mevric::Interfaces {

class IDisposable {
 public:
  virtual ~IDisposable() = default;
  virtual void Dispose() = 0;
};

// Virtual inheritance gives a class such as Mediator, which joins Notifier with IMediator, a
// single INotifier base, so Notifier's implementations of these methods also satisfy the
// interface.
class INotifier : public virtual Object {
 public:
  virtual void SendNotification(const std::string& notificationName) = 0;
  virtual void SendNotification(const std::string& notificationName, const engine::Value& body) = 0;
  virtual void SendNotification(const std::string& notificationName, const engine::Value& body,
                                const std::string& type) = 0;
  virtual void InitializeNotifier(const std::string& key) = 0;
  // Empty until a key is set.
  virtual const std::string& MultitonKey() const = 0;
};

class INotification {
 public:
  virtual ~INotification() = default;
  virtual const std::string& Name() const = 0;
  virtual const engine::Value& Body() const = 0;
  // A broadcast passes the same object to every facade, so a body replaced here is what later
  // receivers see.
  virtual void SetBody(engine::Value body) = 0;
  virtual const std::string& Type() const = 0;
  virtual void SetType(std::string type) = 0;
  virtual std::string ToString() const = 0;
};

class IObserver {
 public:
  virtual ~IObserver() = default;
  virtual void SetNotifyMethod(std::string notifyMethod) = 0;
  // The context is held as Object, the base that mediators and controllers share.
  virtual void SetNotifyContext(std::shared_ptr<Object> notifyContext) = 0;
  virtual void NotifyObserver(const INotificationPtr& notification) = 0;
  // Identity of the context.
  virtual bool CompareNotifyContext(const Object* obj) const = 0;
};
using IObserverPtr = std::shared_ptr<IObserver>;

class IMediator : public virtual INotifier {
 public:
  virtual const std::string& MediatorName() const = 0;
  virtual const engine::Value& ViewComponent() const = 0;
  virtual void SetViewComponent(engine::Value viewComponent) = 0;
  virtual const std::vector<std::string>& ListNotificationInterests() const = 0;
  virtual void HandleNotification(const INotificationPtr& notification) = 0;
  virtual void OnRegister() = 0;
  virtual void OnRemove() = 0;
  virtual void OnReady(const engine::Value& param) = 0;
  // No name (nullopt) gives the class's default name; an empty name is kept as it is.
  virtual void Init(std::optional<std::string_view> mediatorName) = 0;
};
using IMediatorPtr = std::shared_ptr<IMediator>;

class IProxy : public virtual INotifier {
 public:
  virtual const std::string& ProxyName() const = 0;
  virtual const engine::Value& Data() const = 0;
  virtual void SetData(engine::Value data) = 0;
  virtual void OnRegister() = 0;
  virtual void OnRemove() = 0;
  virtual void Init(std::optional<std::string_view> proxyName) = 0;
};
using IProxyPtr = std::shared_ptr<IProxy>;

class ICommand : public virtual INotifier {
 public:
  // Whether members survive between deliveries depends on the binding. A MacroCommand uses up its
  // steps, so one bound as an object runs them for the first notification only, while one bound as
  // a class starts anew each time.
  virtual void Execute(const INotificationPtr& notification) = 0;
};
using ICommandPtr = std::shared_ptr<ICommand>;

// What a notification name is bound to: a class (a fresh command per delivery) or an object.
using CommandEntry = std::variant<Mevric::Type, ICommandPtr>;

class IModel : public IDisposable {
 public:
  // No name is passed because the proxy is stored under its own ProxyName(), so Init must come
  // first; the facade's RegisterProxy keeps that order.
  virtual void RegisterProxy(IProxyPtr proxy) = 0;
  virtual IProxyPtr RetrieveProxy(const std::string& proxyName) = 0;
  virtual IProxyPtr RemoveProxy(const std::string& proxyName) = 0;
  virtual bool HasProxy(const std::string& proxyName) const = 0;
  virtual std::vector<std::string> ListProxyNames() const = 0;
  // Order matters next to Dispose: Model's Clear runs the OnRemove hooks, while its Dispose
  // empties the map without them, so a Clear that follows Dispose finds no proxy left to notify.
  virtual void Clear() = 0;
};

class IView : public IDisposable {
 public:
  virtual void RegisterObserver(const std::string& notificationName, IObserverPtr observer) = 0;
  // The raw pointer serves as an identity and carries no ownership. As Object is a virtual base, a
  // mediator converts to the same address whichever of its interfaces the caller starts from.
  virtual void RemoveObserver(const std::string& notificationName, const Object* notifyContext) = 0;
  virtual void NotifyObservers(const INotificationPtr& notification) = 0;
  virtual void RegisterMediator(IMediatorPtr mediator) = 0;
  virtual IMediatorPtr RetrieveMediator(const std::string& mediatorName) = 0;
  // None also when the registered object does not derive from Mediator.
  virtual std::shared_ptr<Patterns::Mediator> GetMediator(const std::string& mediatorName) = 0;
  virtual IMediatorPtr RemoveMediator(const std::string& mediatorName) = 0;
  virtual bool HasMediator(const std::string& mediatorName) const = 0;
  virtual std::vector<std::string> ListMediatorNames() const = 0;
  virtual void Clear() = 0;
};

// Derives from Object, unlike IModel and IView, so that it can be the context of an observer.
class IController : public virtual Object, public IDisposable {
 public:
  virtual void RegisterCommand(const std::string& notificationName, const Mevric::Type& commandType) = 0;
  virtual void RegisterCommand(const std::string& notificationName, ICommandPtr command) = 0;
  virtual void ExecuteCommand(const INotificationPtr& notification) = 0;
  virtual std::optional<CommandEntry> RemoveCommand(const std::string& notificationName) = 0;
  virtual bool HasCommand(const std::string& notificationName) const = 0;
  virtual std::vector<std::string> ListNotificationNames() const = 0;
  virtual void Clear() = 0;
};

class IFacade : public virtual INotifier, public IDisposable {
 public:
  virtual void RegisterProxy(std::optional<std::string_view> proxyName, IProxyPtr proxy) = 0;
  virtual IProxyPtr RetrieveProxy(const std::string& proxyName) = 0;
  virtual IMediatorPtr RetrieveMediator(const std::string& mediatorName) = 0;
  virtual IMediatorPtr RetrieveOrCreateMediator(const std::string& mediatorName) = 0;
  virtual IProxyPtr RemoveProxy(const std::string& proxyName) = 0;
  virtual bool HasProxy(const std::string& proxyName) = 0;
  virtual void Init(const std::string& key) = 0;
  virtual void RegisterCommand(const std::string& notificationName, ICommandPtr command) = 0;
  virtual void RegisterCommand(const std::string& notificationName, const Mevric::Type& commandType) = 0;
  virtual std::optional<CommandEntry> RemoveCommand(const std::string& notificationName) = 0;
  virtual bool HasCommand(const std::string& notificationName) = 0;
  virtual void RegisterMediator(std::optional<std::string_view> mediatorName, IMediatorPtr mediator) = 0;
  virtual std::shared_ptr<Patterns::Mediator> GetMediator(const std::string& mediatorName) = 0;
  virtual IMediatorPtr RemoveMediator(const std::string& mediatorName) = 0;
  virtual bool HasMediator(const std::string& mediatorName) = 0;
  virtual void BindMediator(const std::string& mediatorName, const Mevric::Type& mediatorType) = 0;
  // A default argument is chosen by the static type of the call, so an override must repeat the
  // same empty default, as Facade does, or calls through the two types would differ.
  virtual bool CreateMediator(const std::string& mediatorName, const engine::Value& param = {}) = 0;
  virtual void NotifyObservers(const INotificationPtr& notification) = 0;
  virtual bool HasPopTypeMediator(const std::string& mediatorName) = 0;
  virtual void Clear() = 0;

  // Typed look-ups: the object when it is a T, none otherwise.
  template <class T>
  std::shared_ptr<T> RetrieveProxy(const std::string& proxyName) {
    // T cannot be deduced from the argument, so this call picks the virtual overload and does not
    // recurse. Null means either no such proxy or one of another type. An override of the same
    // name hides these templates, hence the using-declarations in Facade.
    return std::dynamic_pointer_cast<T>(RetrieveProxy(proxyName));
  }
  template <class T>
  std::shared_ptr<T> RetrieveMediator(const std::string& mediatorName) {
    return std::dynamic_pointer_cast<T>(RetrieveMediator(mediatorName));
  }
  template <class T>
  std::shared_ptr<T> RetrieveOrCreateMediator(const std::string& mediatorName) {
    // The cast comes after the creation, so a null result does not prove that nothing was made: a
    // mediator that is not a T stays registered, and a queued request may open later.
    return std::dynamic_pointer_cast<T>(RetrieveOrCreateMediator(mediatorName));
  }
};

}  // namespace Mevric::Interfaces
