#pragma once
// The instance that a class's class-wide operations forward to on this thread. A client's game
// context installs its managers with CurrentScope while its world steps; a test installs only
// what it needs. Two clients on two threads never see each other's instances.
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace Tolvane {

template <class T>
class CurrentScope;

template <class T>
class Current {
 public:
  // Null when nothing is installed on this thread.
  static T* Get() noexcept { return s_instance; }
  // The installed instance; a programming error (logic_error) when there is none.
  static T& Require() {
    if (!s_instance) throw std::logic_error(std::string("no current ") + typeid(T).name() + " on this thread");
    return *s_instance;
  }

 private:
  friend class CurrentScope<T>;
  static inline thread_local T* s_instance = nullptr;
};

// Installs `instance` for this thread until the scope ends, then restores the previous one.
template <class T>
class CurrentScope {
 public:
  explicit CurrentScope(T& instance) noexcept : previous_(Current<T>::s_instance) {
    Current<T>::s_instance = &instance;
  }
  // Installs `instance` when it is not null; otherwise leaves this thread's instance as it is.
  explicit CurrentScope(T* instance) noexcept : previous_(Current<T>::s_instance) {
    if (instance) Current<T>::s_instance = instance;
  }
  ~CurrentScope() { Current<T>::s_instance = previous_; }
  CurrentScope(const CurrentScope&) = delete;
  CurrentScope& operator=(const CurrentScope&) = delete;

 private:
  T* previous_;
};

}  // namespace Tolvane
