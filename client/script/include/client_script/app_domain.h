#pragma once
// The game's interpreter domain: one sandboxed Lua domain that runs the script assembly, with
// the cross-domain adapters, the delegate registry and the bindings registered on it, and the
// adaptors of its script objects. It is the script domain of the MVC core (IScriptDomain).
//
// Adaptors and ownership. A script object has at most one adaptor. Compiled code that makes a
// script object (CreateInstance: commands, mediators, sub-pages) owns its adaptor. An adaptor
// made when a script hands its own object to compiled code is pinned here, since the script may
// still fill it before compiled code takes it; the pin is dropped at the object's end of life on
// the compiled side (a mediator or proxy removed, a page closed, a routine disposed, a component
// destroyed, a translation answered) and with the domain. Until then the adaptor and its script
// object keep each other.
//
// Main thread only, like the Lua domain under it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/mvc/app_domain.h"
#include "client_script/adaptor.h"
#include "platform_script/domain.h"

namespace Tolvane::Script {

class DelegateManager;

class AppDomain final : public Mevric::Extend::IScriptDomain, public std::enable_shared_from_this<AppDomain> {
 public:
  static std::shared_ptr<AppDomain> Create();
  ~AppDomain() override;
  AppDomain(const AppDomain&) = delete;
  AppDomain& operator=(const AppDomain&) = delete;

  script::Domain& domain() { return *domain_; }
  const script::Domain& domain() const { return *domain_; }
  uint64_t id() const { return domain_->id(); }

  // Loads the assembly (Lua text or bytecode) from memory; false, logged with the Lua
  // traceback, when it does not load.
  bool LoadAssembly(std::string_view bytes, std::string_view chunkName = "quarrin");

  // Adapters, in registration order.
  void RegisterCrossBindingAdaptor(std::unique_ptr<CrossDomainAdapter> adapter);
  const std::vector<std::unique_ptr<CrossDomainAdapter>>& adapters() const { return adapters_; }
  // The adapter for a script class: the one of its compiled base, else of its first adapted
  // interface; null when none is registered.
  CrossDomainAdapter* AdapterFor(const script::ClassInfo& cls) const;

  DelegateManager& delegateManager() { return *delegates_; }

  // What the bindings registered (bindings.h): each name with its parameter forms, in
  // registration order; a name registered again replaces its entry.
  struct BindingEntry {
    std::string name;
    std::vector<std::string> forms;
  };
  const std::vector<BindingEntry>& bindings() const { return bindings_; }
  void NoteBinding(std::string name, std::vector<std::string> forms);

  // IScriptDomain.
  bool HasClass(std::string_view fullName) const override;
  // A new script object (its constructor runs) and its adaptor, handed to compiled code as the
  // compiled object for `baseFullName`; null (logged) when the class or its adapter is missing
  // or the adaptor is not of that base.
  std::shared_ptr<Mevric::Object> CreateInstance(std::string_view fullName, std::string_view baseFullName) override;
  void Collect() override { domain_->Collect(); }

  // The adaptor of a script object, made (and pinned) when it has none; null when its class
  // extends nothing adapted.
  std::shared_ptr<AdaptorBase> AdaptorOf(const script::ScriptObject& obj);
  // The adaptor it has, or null.
  std::shared_ptr<AdaptorBase> FindAdaptor(const script::ScriptObject& obj) const;
  // Records an adaptor made elsewhere (scene components); not pinned.
  void Adopt(const std::shared_ptr<AdaptorBase>& adaptor);
  void Unpin(const AdaptorBase& adaptor);
  size_t pinnedCount() const;
  size_t adaptorCount() const;  // live ones

  // A static method by class and method name, the failure logged with its traceback.
  script::CallResult InvokeStatic(std::string_view className, std::string_view method, script::Args args = {});
  // "[AppDomain] <what>: <error and Lua traceback>" on the error channel.
  static void LogFailure(std::string_view what, const script::CallResult& result);

 private:
  AppDomain();
  struct Entry {
    std::weak_ptr<AdaptorBase> adaptor;
    std::shared_ptr<AdaptorBase> pin;
  };
  std::shared_ptr<AdaptorBase> Make(const script::ScriptObject& obj, bool pin);
  void Sweep();

  std::unique_ptr<script::Domain> domain_;
  std::unique_ptr<DelegateManager> delegates_;
  std::vector<std::unique_ptr<CrossDomainAdapter>> adapters_;
  std::unordered_map<const void*, Entry> adaptors_;  // by the script object's identity
  size_t sweepAt_ = 64;
  std::vector<BindingEntry> bindings_;
};

}  // namespace Tolvane::Script
