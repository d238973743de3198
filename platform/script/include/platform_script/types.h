#pragma once
// Handles and results shared by the script domain's API. Everything here is used on the
// thread that made the domain; only releasing a handle is allowed from another thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/value.h"

namespace script {

namespace detail {
struct State;
struct RefCell;
}  // namespace detail

// Arguments of a call: a ValueList, an array or a part of one.
using Args = std::span<const engine::Value>;

enum class CallStatus : uint8_t {
  Ok,
  NotFound,     // no such class or method; the value is none
  ScriptError,  // the script raised an error: `error` holds its message and Lua traceback
  CastError,    // the result is not of the kind the caller asked for
  BadCall,      // wrong argument count, a handle of another domain, a closed domain
};

const char* CallStatusName(CallStatus s);

struct CallResult {
  CallStatus status = CallStatus::Ok;
  engine::Value value;
  std::string error;

  bool ok() const { return status == CallStatus::Ok; }
  explicit operator bool() const { return ok(); }
};

// A reference to one Lua value (a script object, function, coroutine, table) of a domain.
// Copies share the reference; the last copy releases it. A handle never keeps its domain
// open: once the domain is closed every use fails cleanly.
class ScriptObject {
 public:
  ScriptObject() = default;

  bool valid() const { return cell_ != nullptr; }
  bool alive() const;  // valid and its domain still open
  uint64_t domainId() const;
  bool IsFunction() const;
  bool IsCoroutine() const;
  bool IsTable() const;
  // The Lua object's address: equal for two handles of the same value.
  const void* identity() const;
  bool operator==(const ScriptObject& o) const;

 private:
  friend struct detail::State;
  explicit ScriptObject(std::shared_ptr<detail::RefCell> cell) : cell_(std::move(cell)) {}
  std::shared_ptr<detail::RefCell> cell_;
};

// Script objects cross the bridge as payloads of engine::Value.
engine::Value ToValue(const ScriptObject& o);
const ScriptObject* AsScriptObject(const engine::Value& v);

// Keyed entries (a map, a record's fields) that cross into Lua as a new plain table each time:
// a copy, so a script changing it changes nothing compiled. Keys that are neither texts nor
// numbers, and entries with a none key or value, are left out.
struct TableCopy {
  std::vector<std::pair<engine::Value, engine::Value>> entries;
};
engine::Value ToValue(TableCopy t);
const TableCopy* AsTableCopy(const engine::Value& v);

// A method found by name and parameter count. Handles are plain values owned by the domain's
// lookup cache; using one with another domain, or after its domain closed, is refused.
class MethodHandle {
 public:
  int paramCount() const { return params_; }  // without the implicit self
  bool vararg() const { return vararg_; }
  bool isStatic() const { return static_; }
  uint64_t domainId() const { return domain_; }
  bool operator==(const MethodHandle&) const = default;

 private:
  friend struct detail::State;
  uint64_t domain_ = 0;
  int ref_ = 0;
  int16_t params_ = 0;
  bool vararg_ = false;
  bool static_ = false;
};

// A class defined by the assembly with `class(fullName, base, interfaces...)`.
struct ClassInfo {
  std::string fullName;                 // "Ns.Class"
  std::string baseName;                 // script base class, empty for none
  std::string compiledBase;             // nearest compiled base through the script bases
  std::vector<std::string> interfaces;  // compiled interfaces, own and inherited
  const ClassInfo* base = nullptr;      // script base class
  uint64_t domainId = 0;

  // True when the class extends the compiled base or implements the interface of that name.
  bool Extends(std::string_view compiledName) const;
  // True for the class itself and its script subclasses.
  bool IsSubclassOf(const ClassInfo& other) const;
};

struct LookupStats {
  uint64_t walks = 0;  // lookups that searched the class chain
  uint64_t hits = 0;   // lookups answered from the cache
};

// Compiled operations exposed to scripts. A binding that throws BindingError raises a Lua
// error with that message (scripts may catch it with pcall); any other exception too.
using Binding = std::function<engine::Value(const engine::ValueList&)>;

// A binding's answer of several values (a query's result followed by what it writes back into
// its in-out parameters): Lua receives them as that many results. Return it as
// `Results::Of({...})`.
struct Results {
  engine::ValueList values;
  static engine::Value Of(engine::ValueList values) {
    return engine::Value::Payload(std::make_shared<Results>(Results{std::move(values)}));
  }
};

class BindingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a fast form gives back: a number, a bool or a text read in place (pushed at once, so
// a view into the object is fine).
struct FastResult {
  enum class Kind : uint8_t { Integer, Number, Bool, Text };
  Kind kind = Kind::Integer;
  bool b = false;
  int64_t i = 0;
  double d = 0;
  std::string_view text;
};

// A binding's fast form for calls of one boxed compiled object of exactly `type`: `read` gets
// the object and `data`, fills the result and gives true; false (or any other call) takes the
// ordinary path, which also raises the errors. It must not throw.
//
// Or, with `lookup`, for calls of one whole number in the int32 range: `lookup` gives the
// value to answer (a compiled object that already has its box in Lua gets the same box) and
// true; false takes the ordinary path. It must not throw either.
//
// `find`, tried before `lookup`, answers such a call without making a value: it gives the
// compiled object of the key (null to go on) and its exact type, and when that object already
// has its box in Lua, the box is the answer. It must not throw.
//
// With `field` (and `type` and `read`), the binding is also a read-only field of those boxes,
// under its last name: `box.quality` answers what `Ns.Class.quality(box)` does. The answer is
// kept with the box after its first read, so it must never change for the same object. Other
// names read on such a box come from the binding's namespace table (`box:Method(...)`), nil
// when it has none; writing any name raises an error.
struct FastForm {
  const std::type_info* type = nullptr;
  bool (*read)(const void* object, const void* data, FastResult& out) noexcept = nullptr;
  bool (*lookup)(int32_t key, const void* data, engine::Value& out) noexcept = nullptr;
  const void* (*find)(int32_t key, const std::type_info*& type) noexcept = nullptr;
  std::shared_ptr<const void> data;
  bool field = false;
  explicit operator bool() const { return (type && read) || lookup || find; }
};

struct BindingDef {
  Binding fn;
  // Kind each argument is read as (none: any kind); reads that fail raise "bad argument".
  std::vector<engine::ValueKind> kinds;
  int arity = -1;  // exact argument count, -1 for any
  FastForm fast;
};

// Where failures that have no caller to return to go (delegates, iterators, finalizers).
using ErrorSink = std::function<void(std::string_view)>;

// What the engine's routine runner needs of a script iterator.
class IScriptIterator {
 public:
  virtual ~IScriptIterator() = default;
  virtual bool MoveNext() = 0;
  virtual engine::Value Current() = 0;
  virtual void Dispose() = 0;
};

}  // namespace script
