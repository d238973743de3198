#pragma once
// Internals of the script domain.
//
// Lua raises errors with longjmp. The rule that keeps C++ safe: a frame that Lua may unwind
// (any code running between a lua_pcall and a Lua API call that can raise) holds only
// trivially destructible locals, and writes what it builds into objects owned by a frame
// outside the lua_pcall. C++ code with real objects uses only Lua calls that cannot raise
// (stack reads, raw gets, pushes of numbers) or runs the rest through RunProtected. C++
// exceptions are caught before they can reach a Lua frame.
#include <lua.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform_script/types.h"

namespace script::detail {

constexpr int kMaxDepth = 64;              // nesting of arrays crossing the bridge
constexpr lua_Integer kMaxArray = 1 << 20;  // elements of an array read by its "n" field
// Slots of the main thread's base frame, where outermost calls run: the traceback handler
// and the two box caches, so the hot path reaches them by index instead of through the
// registry.
constexpr int kBaseHandler = 1;
constexpr int kBaseRecentBoxes = 2;
constexpr int kBaseBoxCache = 3;
constexpr int kRecentBoxes = 64;  // slots of the recent-box table

// What a recent-box slot was last set to hold, so a hit is told without reading the box.
struct RecentBox {
  const void* object = nullptr;  // compared, never followed
  const std::type_info* type = nullptr;
};

// Kinds a nil result cannot be read as.
inline bool IsNumberKind(engine::ValueKind k) {
  using engine::ValueKind;
  return k == ValueKind::Bool || k == ValueKind::Int32 || k == ValueKind::Int64 || k == ValueKind::Float ||
         k == ValueKind::Double;
}

struct ClassEntry : ClassInfo {
  int ref = LUA_NOREF;
  const void* table = nullptr;
  mutable std::unordered_map<std::string, std::optional<MethodHandle>> cache;
};

struct RefCell {
  std::weak_ptr<State> state;
  uint64_t domainId = 0;
  int ref = LUA_NOREF;
  int luaType = LUA_TNIL;
  const void* identity = nullptr;
  const ClassEntry* cls = nullptr;
  ~RefCell();
};

struct State;

// The boxes of one compiled type that have fields (FastForm::field): the metatable a new box
// gets, and the field getters by name.
struct FieldClass {
  int meta = LUA_NOREF;
  int fields = LUA_NOREF;
  const void* metaTable = nullptr;  // the table `meta` holds, kept by its reference
};

struct BindingEntry {
  std::string name;
  BindingDef def;
  State* state = nullptr;  // the owner, so a call reads one upvalue
  // A field's getter: the first metatable of its type's boxes, told by address on the fast path.
  const void* fieldMeta = nullptr;
};

struct State {
  State();
  ~State();

  lua_State* L = nullptr;
  uint64_t id = 0;
  std::thread::id owner;
  int depth = 0;                    // calls into Lua in progress
  bool closing = false;
  std::shared_ptr<State> selfKeep;  // set when the domain is dropped during a call
  std::weak_ptr<State> self;

  std::map<std::string, ClassEntry, std::less<>> classes;
  std::unordered_map<const void*, ClassEntry*> classByTable;
  std::deque<BindingEntry> bindings;  // stable addresses: Lua closures point at entries
  // The argument lists of the bindings running now, one a nesting level (a binding may run a
  // script that calls another): kept, so that a binding call builds no list once warm. A
  // deque keeps the held ones put.
  std::deque<engine::ValueList> bindingArgs;
  size_t bindingDepth = 0;

  int nsSetRef = LUA_NOREF;  // prelude helpers
  int newRef = LUA_NOREF;
  const void* boxMeta = nullptr;  // metatable of boxed engine values
  // Boxes with fields have metatables of their own (one per type until a field is read, then
  // one per box); each such metatable has this one as its metatable, which tells them boxes.
  const void* fieldMark = nullptr;
  std::unordered_map<std::type_index, FieldClass> fieldClasses;
  // Beside the recent-box table's slots: set whenever a slot is set. A slot the collector
  // cleared reads as nil, so a stale entry is never taken.
  std::array<RecentBox, kRecentBoxes> recentBoxes{};

  std::mutex pendingMutex;
  std::vector<int> pendingUnrefs;  // released off-thread or while Lua runs
  std::atomic<bool> hasPending{false};
  int64_t liveRefs = 0;
  LookupStats stats;
  ErrorSink errorSink;
  std::string warnText;

  void Report(std::string_view text);
  void ReleaseRef(int ref);  // from RefCell
  void DrainUnrefs();

  // Calls the function in the registry slot fnRef with an optional first argument from
  // registry slot selfRef, then args; reads the first result as `expect` unless `drop`.
  CallResult CallRef(int fnRef, int selfRef, Args args, engine::ValueKind expect, bool drop = false);
  std::optional<MethodHandle> Lookup(const ClassEntry& cls, std::string_view name, int count, bool isStatic);
  // Checks the handle and arguments, then CallRef. Inline: it is on every adaptor call.
  CallResult InvokeHandle(const MethodHandle& m, const ScriptObject* self, Args args, engine::ValueKind expect,
                          bool drop = false) {
    const RefCell* cell = self ? Cell(*self) : nullptr;
    const size_t n = args.size();
    const auto params = static_cast<size_t>(m.params_);
    if (m.domain_ != id || m.static_ != (self == nullptr) || (self && (!cell || cell->domainId != id)) ||
        (m.vararg_ ? n < params : n != params)) [[unlikely]]
      return Refuse(m, self, n);
    return CallRef(m.ref_, cell ? cell->ref : LUA_NOREF, args, expect, drop);
  }
  [[gnu::cold, gnu::noinline]] CallResult Refuse(const MethodHandle& m, const ScriptObject* self, size_t n) const;

  // A ScriptObject for the value at idx; raises Lua errors (allocation): protected code only.
  static void MakeObject(lua_State* L, State& s, int idx, engine::Value& out);
  static const RefCell* Cell(const ScriptObject& o) { return o.cell_.get(); }
  static MethodHandle MakeHandle(uint64_t domain, int ref, int params, bool vararg, bool isStatic);
  static int HandleRef(const MethodHandle& m) { return m.ref_; }
};

// A call into the domain from C++. The outermost one releases dropped references first and,
// when the domain was dropped meanwhile, closes it on the way out. Outermost calls run in
// the main thread's base frame, where slot 1 holds the traceback handler (kBaseHandler).
class Entry {
 public:
  explicit Entry(State& s) : s_(s) {
    if (s_.depth++ == 0 && s_.hasPending.load(std::memory_order_relaxed)) s_.DrainUnrefs();
  }
  ~Entry() {
    if (--s_.depth == 0 && s_.selfKeep) {
      auto keep = std::move(s_.selfKeep);  // the last owner: the state closes here
    }
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

 private:
  State& s_;
};

// Runs f under lua_pcall with the traceback handler; ctx is f's argument 1 (light userdata),
// the nargs values on top are its arguments 2... (f runs in its own frame: it cannot reach
// the caller's stack slots by index). The results, or the error message, replace them on
// top. Never raises.
int RunProtected(lua_State* L, lua_CFunction f, void* ctx, int nresults, int nargs = 0);
// Message handler: the error text with a Lua traceback.
int MessageHandler(lua_State* L);
// The error message on top of the stack as text.
std::string ErrorText(lua_State* L, int idx);

// Value conversions (convert_lua.cpp).
bool IsSimple(const State& s, const engine::Value& v);  // pushing it cannot raise
// Pushes the box a compiled payload already has in Lua; false (nothing pushed) when it has
// none. Cannot raise; needs two free stack slots. `caches` is kBaseRecentBoxes in the base
// frame (the caches sit there), 0 elsewhere (they are fetched from the registry).
bool PushCachedBox(lua_State* L, State& s, const engine::Value& v, int caches = 0);
// Pushes the box that the compiled object of exactly that type already has in Lua; false
// (nothing pushed) when it has none. `recentTable`: a stack index (or upvalue) holding the
// recent-box table (PushRecentTable). Needs 3 free stack slots; cannot raise.
bool PushBoxOf(lua_State* L, State& s, const void* object, const std::type_info* type, int recentTable);
void PushRecentTable(lua_State* L);
// Pushes the recent-box table and the box cache (cannot raise): the base frame's slots 2, 3.
void PushBoxCaches(lua_State* L);
// The script object a payload holds; null for other payloads. No type-name compare when the
// payload was made here.
const ScriptObject* ScriptObjectOf(const engine::ValuePayload* p);
void PushSimple(lua_State* L, const engine::Value& v);   // for IsSimple values

// The recent-box slot of an object: a hash of its address, 1..kRecentBoxes.
inline int RecentSlot(const void* p) {
  const auto h = (reinterpret_cast<uintptr_t>(p) >> 4) * UINT64_C(0x9E3779B97F4A7C15);
  return static_cast<int>(h >> 58) + 1;
}

// Pushes the box its recent-box slot holds for the payload (caches as for PushCachedBox,
// not 0); false (nothing pushed) when the slot holds another or none. Cannot raise.
inline bool PushRecentBox(lua_State* L, const State& s, const engine::ValuePayload& p, int caches) {
  const void* key = p.ptr.get();
  const int slot = RecentSlot(key);
  const RecentBox& recent = s.recentBoxes[static_cast<size_t>(slot - 1)];
  if (!key || recent.object != key || recent.type != p.type) return false;
  if (lua_rawgeti(L, caches, slot) == LUA_TUSERDATA) return true;
  lua_pop(L, 1);
  return false;
}
// Raises Lua errors: protected code only.
void PushValue(lua_State* L, State& s, const engine::Value& v, int depth);
// Pushes v safely: directly when simple, else under RunProtected. Returns the Lua status;
// on failure the error object is on top instead.
int PushSafely(lua_State* L, State& s, const engine::Value& v);
// Reads the value at idx as `expect` into out; false with the reason in err on a cast
// failure. Raises Lua errors only for tables, functions, coroutines and userdata (which may
// need a reference).
bool ReadValue(lua_State* L, State& s, int idx, engine::ValueKind expect, engine::Value& out,
               std::string& err, int depth);
// ReadValue made safe for any value: protected when the value needs a reference.
bool ReadSafely(lua_State* L, State& s, int idx, engine::ValueKind expect, engine::Value& out,
                std::string& err);
void SetUpBoxes(lua_State* L, State& s);  // protected code only
// The metatable on top of the stack is a box's (the shared one or one of a box with fields).
// Leaves the stack as it was; needs one free slot; cannot raise.
inline bool IsBoxMeta(lua_State* L, const State& s) {
  if (lua_topointer(L, -1) == s.boxMeta) return true;
  if (!s.fieldMark || !lua_getmetatable(L, -1)) return false;
  const bool marked = lua_topointer(L, -1) == s.fieldMark;
  lua_pop(L, 1);
  return marked;
}
// Makes the binding, whose function is at stack index fn, a field of the boxes of its fast
// form's type (FastForm::field). Protected code only.
void AddBoxField(lua_State* L, State& s, BindingEntry& b, int fn);

// Sandbox and prelude (sandbox.cpp); protected code only, argument 1 is the State.
int OpenSandbox(lua_State* L);

// Bindings and classes (bindings.cpp).
bool RegisterBinding(State& s, std::string_view name, BindingDef def);
int RegisterClassFn(lua_State* L);  // prelude's hook: (fullName, cls, base, compiled, interfaces)
int NParamsFn(lua_State* L);        // prelude's hook: parameter count and vararg flag

}  // namespace script::detail
