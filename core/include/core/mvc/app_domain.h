#pragma once
// The holder of the current script interpreter domain, and the one rule by which the facades,
// the controllers and the pages make an object from a class handle: a class the domain has
// loaded is made by the domain (its compiled-side adaptor comes back), any other class is made
// compiled with its parameterless constructor.
#include <memory>
#include <string_view>

#include "core/mvc/object.h"

namespace Mevric::Extend {

// Port to the script interpreter (the script bridge implements it).
class IScriptDomain {
 public:
  virtual ~IScriptDomain() = default;
  // True when the domain has a loaded script class of that full name.
  virtual bool HasClass(std::string_view fullName) const = 0;
  // A new object of the script class made with no constructor arguments, handed back as its
  // compiled-side object for the compiled base or interface `baseFullName`
  // (kMediatorBase, kCommandBase, "Pellon.UI.AbstractPage"); null when it cannot be made.
  virtual std::shared_ptr<Object> CreateInstance(std::string_view fullName, std::string_view baseFullName) = 0;
  // A full garbage collection of the domain (a page closed).
  virtual void Collect() {}
};

inline constexpr std::string_view kMediatorBase = "Mevric.Interfaces.IMediator";
inline constexpr std::string_view kCommandBase = "Mevric.Interfaces.ICommand";

class MevricAppDomain {
 public:
  MevricAppDomain() = delete;

  // The current domain; none before the scripts load and after Facade::ClearAll.

  // True when the current domain has loaded the class of `type`.
  static bool IsScriptClass(const Type& type);
  // The object of `type` by the rule above; null when the domain could not make it or the
  // handle names no compiled class.
  static std::shared_ptr<Object> CreateObject(const Type& type, std::string_view baseFullName);

 public:
  static std::shared_ptr<IScriptDomain>& appdomain() { return S().appdomain; }

 public:
  // One client's script domain.
  struct State {
    std::shared_ptr<IScriptDomain> appdomain;
  };

 private:
  static State& S();
};

}  // namespace Mevric::Extend
