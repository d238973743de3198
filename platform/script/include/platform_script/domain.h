#pragma once
// The script interpreter domain: one sandboxed Lua 5.4 state that runs the script assembly.
//
// The assembly is one Lua chunk (source or precompiled bytecode) that defines its classes:
//
//   local Base = class("Game.BaseCommand", "Mevric.Patterns.SimpleCommand")
//   local Cmd = class("Game.StartCommand", Base)
//   function Cmd:ctor() self.count = 0 end          -- run by new(); call Base.ctor(self) to chain
//   function Cmd:Execute(note) self.count = self.count + 1 end
//   function Cmd.Describe() return "static" end      -- static: declared with a dot
//
// `class(fullName, base, interface...)` takes a script base class (a class table) or the full
// name of a compiled base; further names are compiled interfaces. The class table is also
// placed at its dotted name among the globals ("Game.StartCommand"). `Cls.new(...)` or
// `Cls(...)` makes an instance. Names missing on a script class chain that ends in a compiled
// base are looked up in the table of that compiled name, where bindings put its operations.
// Modules: the assembly may fill `package.preload`; `require` resolves only those.
//
// Sandbox: base (no dofile, loadfile; load takes text only), string, table, math, utf8,
// coroutine, and os.clock/os.time. No io, no debug library, no file-system require; print
// and warn go to the engine console. Bytecode is accepted only by Load: Lua does not verify
// it, so the bytes must come from the bundle manager, whose patches are signed.
//
// Threading: a domain is used on the thread that made it. Handles may be dropped anywhere.
// Lua errors never unwind C++ frames: every call that can raise runs under lua_pcall.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform_script/convert.h"
#include "platform_script/function.h"
#include "platform_script/types.h"

namespace script {

// A list of bindings to install into every new domain.
class BindingSet {
 public:
  void Add(std::string name, Binding fn);
  void Add(std::string name, BindingDef def);
  const std::vector<std::pair<std::string, BindingDef>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, BindingDef>> entries_;
};

class Domain {
 public:
  Domain();  // a fresh, sandboxed state
  ~Domain();  // closes the state (after the outermost running call, if dropped inside one)
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;

  bool open() const;
  uint64_t id() const;

  // Loads and runs an assembly chunk (text or bytecode). The chunk name appears in messages
  // and tracebacks ("quarrin:12: ...").
  CallResult Load(std::string_view bytes, std::string_view chunkName = "assembly");

  // Classes.
  const ClassInfo* FindClass(std::string_view fullName) const;
  bool HasClass(std::string_view fullName) const { return FindClass(fullName) != nullptr; }
  std::vector<std::string> ClassNames() const;  // sorted
  const ClassInfo* ClassOf(const ScriptObject& obj) const;  // null for non-instances

  // A new instance (its ctor runs with no arguments); the value is the ScriptObject payload.
  CallResult CreateInstance(std::string_view fullName);

  // Method lookup by literal name and parameter count (without self), through the script
  // base classes, cached per class (also when nothing is found). A method whose parameter
  // count differs is not taken; a vararg method (`function C:M(a, ...)`) is taken for any
  // count of at least its fixed parameters. Only Lua and C functions count as methods.
  std::optional<MethodHandle> FindMethod(const ClassInfo& cls, std::string_view name, int paramCount);
  std::optional<MethodHandle> FindMethod(const ScriptObject& obj, std::string_view name, int paramCount);
  // Static methods are declared with a dot; every parameter counts.
  std::optional<MethodHandle> FindStaticMethod(const ClassInfo& cls, std::string_view name, int paramCount);

  // Calls. `expect` is the kind the caller wants back (none: any); the first result counts.
  // Integers come back as Int32 when they fit (Int64 otherwise) unless a kind is asked for;
  // floats as Double. Tables that are class instances, functions and coroutines come back
  // as ScriptObject payloads; plain tables with keys 1..n (or a count in field "n") as arrays
  // (up to 2^20 elements). Arrays go to Lua as sequences, with "n" when they hold nones.
  // Compiled payloads travel as userdata holding the value and come back as themselves.
  CallResult Invoke(const MethodHandle& m, const ScriptObject& self, Args args = {},
                    engine::ValueKind expect = engine::ValueKind::None);
  // Invoke for a caller that wants no value: the result is dropped unread (nothing is converted
  // or referenced for it); statuses and errors as for Invoke.
  CallResult InvokeForEffect(const MethodHandle& m, const ScriptObject& self, Args args = {});
  CallResult InvokeStatic(const MethodHandle& m, Args args = {},
                          engine::ValueKind expect = engine::ValueKind::None);
  // Looks the static method up by the argument count and calls it: NotFound when absent.
  CallResult InvokeStatic(std::string_view className, std::string_view method, Args args = {},
                          engine::ValueKind expect = engine::ValueKind::None);
  // Looks the method up on the object's class by the argument count and calls it.
  CallResult InvokeMethod(const ScriptObject& self, std::string_view method, Args args = {},
                          engine::ValueKind expect = engine::ValueKind::None);
  // Calls any script callable (a function held as a ScriptObject).
  CallResult Call(const ScriptObject& fn, Args args = {},
                  engine::ValueKind expect = engine::ValueKind::None);

  // The script class's "ToString()" result, or its full class name; Lua's text for values
  // that are not instances.
  std::string ToString(const ScriptObject& obj);

  // Fields of a table (through its metatable).
  CallResult GetField(const ScriptObject& obj, std::string_view name,
                      engine::ValueKind expect = engine::ValueKind::None);
  CallResult SetField(const ScriptObject& obj, std::string_view name, const engine::Value& v);
  // A table's items 1..#t as an array value (raw reads; tables among them as script
  // objects, not copies), and their replacement in place by `items` (raw writes; the slots
  // after the new last item are cleared).
  CallResult GetArray(const ScriptObject& obj);
  CallResult SetArray(const ScriptObject& obj, const engine::ValueList& items);

  // Bindings: a compiled callable under a dotted global name ("Tolvane.Logger.Log"); the
  // namespaces are made as needed and a binding of the same name is replaced. False (and a
  // console line) when the name clashes with a value that is not a namespace.
  bool Register(std::string_view dottedName, Binding fn);
  bool Register(std::string_view dottedName, BindingDef def);
  bool Install(const BindingSet& set);

  // Failures without a caller to report to (delegates, iterators, finalizers) go here;
  // the default writes "[ScriptDomain] ..." to the engine console's Exception channel.
  void SetErrorSink(ErrorSink sink);

  // Releases references dropped meanwhile and runs a full collection.
  void Collect();
  LookupStats lookupStats() const;
  int64_t liveReferences() const;  // ScriptObject references held by compiled code
  size_t memoryBytes() const;

 private:
  std::shared_ptr<detail::State> state_;
};

}  // namespace script
