#pragma once
// The cross-domain adapter pattern. An adapter (one per adapted compiled base, registered with
// each domain) makes adaptors: compiled objects of that base bound to one script object, whose
// overridable operations call the script class's methods.
//
// Forwarding one operation: the method is looked up on the first call only, by its literal name
// and parameter count through the script base classes, and the outcome is kept, also when
// nothing was found. A guarded operation carries a running mark: while the script's method runs,
// a call arriving again (the override calling its base) is answered by the compiled base. The
// mark is cleared on every way out, so a failing script method does not switch the operation to
// its fallback for good. A script error is logged with its Lua traceback and the operation gives
// its empty value; the caller's frame goes on.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_script/domain.h"

namespace Tolvane::Script {

class AppDomain;

// One forwarded operation's method field and looked-up flag.
struct ScriptMethod {
  std::optional<script::MethodHandle> method;
  bool got = false;
};

class AdaptorBase {
 public:
  virtual ~AdaptorBase() = default;
  AdaptorBase(const AdaptorBase&) = delete;
  AdaptorBase& operator=(const AdaptorBase&) = delete;

  // The bound script object; empty until bound.
  const script::ScriptObject& instance() const { return instance_; }
  std::shared_ptr<AppDomain> appdomain() const { return appdomain_.lock(); }
  void SetInstance(script::ScriptObject instance) { instance_ = std::move(instance); }
  void SetAppDomain(const std::shared_ptr<AppDomain>& domain) {
    appdomain_ = domain;
    domain_ = domain.get();
  }

  // The script class's "ToString()" when it has one, else its full class name.
  std::string ToString() const;

 protected:
  AdaptorBase() = default;
  AdaptorBase(const std::shared_ptr<AppDomain>& domain, script::ScriptObject instance)
      : instance_(std::move(instance)), appdomain_(domain), domain_(domain.get()) {}

  // Steps 2 and 3 of the pattern: true when a script method was found and called (whatever its
  // outcome); false when the caller must take the compiled behaviour. `out` receives the
  // script's result when the call succeeded. `running` is the operation's mark, null for an
  // unguarded operation.
  bool Forward(ScriptMethod& m, std::string_view name, int paramCount, bool* running, script::Args args = {},
               engine::Value* out = nullptr, engine::ValueKind expect = engine::ValueKind::None);
  // Like Forward, trying a second name when the first is absent (explicitly named interface
  // methods). Each name is looked up once.
  bool Forward2(ScriptMethod& first, ScriptMethod& second, std::string_view name, std::string_view altName,
                script::Args args = {}, engine::Value* out = nullptr,
                engine::ValueKind expect = engine::ValueKind::None);

  // The end of this object's life on the compiled side: the domain stops keeping the adaptor.
  void ReleasePin();

 private:
  void Lookup(ScriptMethod& m, std::string_view name, int paramCount);
  // The domain while it lives, without taking a strong reference; null once it is gone.
  AppDomain* LiveDomain() const { return appdomain_.expired() ? nullptr : domain_; }
  bool Call(const ScriptMethod& m, std::string_view name, script::Args args, engine::Value* out,
            engine::ValueKind expect);

  script::ScriptObject instance_;
  std::weak_ptr<AppDomain> appdomain_;
  // What appdomain_ points to, read only through LiveDomain: a forwarded call takes no strong
  // reference (an atomic round trip on every crossing).
  AppDomain* domain_ = nullptr;
};

// One adapter: the four answers the domain asks of it.
class CrossDomainAdapter {
 public:
  virtual ~CrossDomainAdapter() = default;
  // The compiled base class it adapts; the interface's own name for an adapter of one interface;
  // empty for an adapter of interfaces only.
  virtual std::string_view BaseType() const = 0;
  // The compiled interfaces it adapts (adapters of interfaces only).
  virtual std::vector<std::string_view> BaseInterfaces() const { return {}; }
  virtual std::string_view AdaptorType() const = 0;
  // An adaptor bound to the domain and script object; null when this adapter cannot make one
  // on its own (scene components are made by the scene object they are added to).
  virtual std::shared_ptr<AdaptorBase> CreateAdaptor(const std::shared_ptr<AppDomain>& domain,
                                                     script::ScriptObject instance) = 0;

  // True when a script class of this description extends what the adapter adapts.
  bool Adapts(const script::ClassInfo& cls) const;
};

}  // namespace Tolvane::Script
