#pragma once
// Root of the MVC objects and the class handles that name them.
//
// Observers call an operation of their context by name, letters compared without regard to
// case ("handleNotification" reaches HandleNotification). C++ has no reflection, so a class
// lists its notify operations in FindNotifyMethod; a class's list never changes, so one look-up
// per observer and context gives what a look-up per delivery would.
#include <memory>
#include <string>
#include <string_view>

namespace Mevric {

namespace Interfaces {
class INotification;
}
using INotificationPtr = std::shared_ptr<Interfaces::INotification>;

// A notify operation bound to its object: a plain function and the object it runs on. Every
// delivery goes through one, so it is two words and one call rather than a std::function.
class NotifyCall {
 public:
  using Fn = void (*)(void* self, const INotificationPtr& notification);
  NotifyCall() = default;
  NotifyCall(void* self, Fn fn) : m_self(self), m_fn(fn) {}
  explicit operator bool() const { return m_fn != nullptr; }
  void operator()(const INotificationPtr& notification) const { m_fn(m_self, notification); }

 private:
  void* m_self = nullptr;
  Fn m_fn = nullptr;
};

// ASCII letters compared without regard to case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  // The public operation of this object taking one notification whose name equals `method`
  // without regard to case; empty when there is none. The call is bound to this object.
  virtual NotifyCall FindNotifyMethod(std::string_view method);

 protected:
  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;
};

// A class handle: the full name of a compiled class or of a class of the script assembly. A
// compiled class carries its parameterless factory; a script class has none and is made by the
// script domain (MevricAppDomain).
class Type {
 public:
  using Factory = std::shared_ptr<Object> (*)();

  Type() = default;
  explicit Type(std::string fullName, Factory create = nullptr)
      : fullName_(std::move(fullName)), create_(create) {}

  // The handle of a compiled class with a parameterless constructor.
  template <class T>
  static Type Of(std::string fullName) {
    static_assert(std::is_base_of_v<Object, T>);
    return Type(std::move(fullName), []() -> std::shared_ptr<Object> { return std::make_shared<T>(); });
  }

  const std::string& FullName() const { return fullName_; }
  bool IsCompiled() const { return create_ != nullptr; }
  // A new object of the compiled class; null for a handle without a compiled class.
  std::shared_ptr<Object> CreateCompiled() const { return create_ ? create_() : nullptr; }

  explicit operator bool() const { return !fullName_.empty(); }
  friend bool operator==(const Type& a, const Type& b) { return a.fullName_ == b.fullName_; }

 private:
  std::string fullName_;
  Factory create_ = nullptr;
};

}  // namespace Mevric
