/*
 * Ties script objects to the compiled adaptors that stand in for them. AppDomain owns the script
 * domain and a table of adaptors keyed by script object identity, held weakly unless pinned.
 * CreateInstance and AdaptorOf reuse a live adaptor or make one through the registered adapters;
 * the first leaves ownership to the caller, the second pins what it makes until ReleasePin. Calls
 * go the other way through Forward, which looks a method up once and hands it to Call. The
 * marshalling helpers use the same table to turn script values into compiled objects.
 */
#include "client_script/app_domain.h"

#include <algorithm>

#include "core/logger.h"
#include "core/mvc/interfaces.h"
#include "core/mvc/running_mark.h"
#include "client_script/delegate_manager.h"
#include "client_script/marshal.h"

namespace Tolvane::Script {

// ---- adaptors ----

std::string AdaptorBase::ToString() const {
  auto domain = appdomain();
  // Either the domain or the script object may go first; both cases give an empty string.
  if (!domain || !instance_.alive()) return {};
  return domain->domain().ToString(instance_);
}

void AdaptorBase::Lookup(ScriptMethod& m, std::string_view name, int paramCount) {
  // Set before the search, so a miss is remembered as well and an absent method is not searched
  // for on every call. It also means the instance must be in place before the first Forward: a
  // look-up without one is not repeated.
  m.got = true;
  auto domain = appdomain();
  if (domain && instance_.valid()) m.method = domain->domain().FindMethod(instance_, name, paramCount);
}

bool AdaptorBase::Call(const ScriptMethod& m, std::string_view name, script::Args args, engine::Value* out,
                       engine::ValueKind expect) {
  // Main thread only. No strong reference is held across the call: a script method may drop
  // the domain (a restart), whose script state then closes when the call returns, so the
  // domain is looked at again only if it is still there.
  AppDomain* domain = LiveDomain();
  if (!domain) return true;  // gone: nothing runs, and nothing falls back either
  // `d` and `domain` are good only up to the invocation below, because the script may drop the
  // domain while it runs.
  script::Domain& d = domain->domain();
  // Most operations are void: their result is not even read.
  script::CallResult r = out || expect != engine::ValueKind::None ? d.Invoke(*m.method, instance_, args, expect)
                                                                  : d.InvokeForEffect(*m.method, instance_, args);
  if (!r.ok()) {
    domain = LiveDomain();
    const script::ClassInfo* cls = domain ? domain->domain().ClassOf(instance_) : nullptr;
    AppDomain::LogFailure((cls ? cls->fullName : std::string("?")) + "." + std::string(name), r);
    // True although the call failed: the script method may have done part of its work, so the
    // compiled default must not run on top of it. `out` is left as the caller set it.
    return true;
  }
  if (out) *out = std::move(r.value);
  return true;
}

bool AdaptorBase::Forward(ScriptMethod& m, std::string_view name, int paramCount, bool* running, script::Args args,
                          engine::Value* out, engine::ValueKind expect) {
  if (!m.got) Lookup(m, name, paramCount);
  // False tells the caller to use its compiled default. Example: a script's OnShow calls its base,
  // which enters the adaptor again; *running is true, so this returns false and UIPage::OnShow
  // runs.
  if (!m.method || (running && *running)) return false;
  if (!running) return Call(m, name, args, out, expect);
  // The flag stays set until this function returns, so the nested call described above sees it.
  Mevric::Extend::RunningMark mark(*running);
  return Call(m, name, args, out, expect);
}

bool AdaptorBase::Forward2(ScriptMethod& first, ScriptMethod& second, std::string_view name,
                           std::string_view altName, script::Args args, engine::Value* out,
                           engine::ValueKind expect) {
  // The parameter count comes from the arguments given: Current passes none and so looks for a
  // method with 0 parameters. There is no running flag, so nested calls reach the script again.
  if (!first.got) Lookup(first, name, static_cast<int>(args.size()));
  if (first.method) return Call(first, name, args, out, expect);
  if (!second.got) Lookup(second, altName, static_cast<int>(args.size()));
  if (second.method) return Call(second, altName, args, out, expect);
  return false;
}

void AdaptorBase::ReleasePin() {
  // With the domain gone there is nothing to do, as its destructor has already cleared the table
  // with its pins.
  if (auto domain = appdomain()) domain->Unpin(*this);
}

bool CrossDomainAdapter::Adapts(const script::ClassInfo& cls) const {
  // An adapter without a base type is matched by its interfaces alone.
  if (!BaseType().empty() && cls.Extends(BaseType())) return true;
  for (std::string_view iface : BaseInterfaces())
    if (cls.Extends(iface)) return true;
  return false;
}

// ---- domain ----

void AppDomain::NoteBinding(std::string name, std::vector<std::string> forms) {
  for (auto& b : bindings_)
    if (b.name == name) {
      // A name noted again gets the new forms but keeps its place in the list.
      b.forms = std::move(forms);
      return;
    }
  bindings_.push_back({std::move(name), std::move(forms)});
}

// The domain must belong to a shared_ptr from the start, because Make calls shared_from_this.
std::shared_ptr<AppDomain> AppDomain::Create() { return std::shared_ptr<AppDomain>(new AppDomain()); }

AppDomain::AppDomain()
    : domain_(std::make_unique<script::Domain>()), delegates_(std::make_unique<DelegateManager>()) {}

AppDomain::~AppDomain() {
  // Pins first: adaptors release their script objects while the Lua domain is still open.
  adaptors_.clear();
}

bool AppDomain::LoadAssembly(std::string_view bytes, std::string_view chunkName) {
  script::CallResult r = domain_->Load(bytes, chunkName);
  if (r.ok()) return true;
  LogFailure("Could not load the script assembly", r);
  return false;
}

void AppDomain::RegisterCrossBindingAdaptor(std::unique_ptr<CrossDomainAdapter> adapter) {
  // Order of registration matters: AdapterFor takes the first adapter that fits.
  if (adapter) adapters_.push_back(std::move(adapter));
}

CrossDomainAdapter* AppDomain::AdapterFor(const script::ClassInfo& cls) const {
  // The compiled base decides first; interfaces only for classes without an adapted base.
  if (!cls.compiledBase.empty())
    for (const auto& a : adapters_)
      if (a->BaseType() == cls.compiledBase) return a.get();
  // Classes whose compiled base no adapter names exactly come here too, so they can still match
  // through an inherited base or an interface.
  for (const auto& a : adapters_)
    if (a->Adapts(cls)) return a.get();
  return nullptr;
}

bool AppDomain::HasClass(std::string_view fullName) const { return domain_->HasClass(fullName); }

namespace {

// Whether an adaptor serves where compiled code asks for `baseFullName`.
bool Serves(const std::shared_ptr<AdaptorBase>& a, std::string_view baseFullName) {
  // An empty base name asks for nothing in particular, so any adaptor will do.
  if (baseFullName.empty()) return true;
  auto obj = std::dynamic_pointer_cast<Mevric::Object>(a);
  if (!obj) return false;
  if (baseFullName == Mevric::Extend::kMediatorBase)
    return std::dynamic_pointer_cast<Mevric::Interfaces::IMediator>(obj) != nullptr;
  if (baseFullName == Mevric::Extend::kCommandBase)
    return std::dynamic_pointer_cast<Mevric::Interfaces::ICommand>(obj) != nullptr;
  return true;  // the other bases are checked by the caller's cast
}

}  // namespace

std::shared_ptr<Mevric::Object> AppDomain::CreateInstance(std::string_view fullName, std::string_view baseFullName) {
  script::CallResult made = domain_->CreateInstance(fullName);
  const script::ScriptObject* obj = script::AsScriptObject(made.value);
  if (!made.ok() || !obj) {
    LogFailure("Could not create " + std::string(fullName), made);
    return nullptr;
  }
  // The script's constructor may already have handed the object to compiled code and so caused an
  // adaptor to be made. Using that one keeps a single adaptor per script object.
  std::shared_ptr<AdaptorBase> adaptor = FindAdaptor(*obj);
  // Not pinned: the table keeps only a weak reference, so the returned pointer is what keeps a new
  // adaptor alive.
  if (!adaptor) adaptor = Make(*obj, false);
  auto result = std::dynamic_pointer_cast<Mevric::Object>(adaptor);
  if (!result || !Serves(adaptor, baseFullName)) {
    Logger::LogError("[AppDomain] " + std::string(fullName) + " is not a " + std::string(baseFullName));
    return nullptr;
  }
  return result;
}

std::shared_ptr<AdaptorBase> AppDomain::FindAdaptor(const script::ScriptObject& obj) const {
  auto it = adaptors_.find(obj.identity());
  if (it == adaptors_.end()) return nullptr;
  auto a = it->second.adaptor.lock();
  // The identity alone is not enough. An adaptor whose instance has since been cleared or replaced
  // does not match, although its entry is still in the table.
  return a && a->instance() == obj ? a : nullptr;
}

std::shared_ptr<AdaptorBase> AppDomain::AdaptorOf(const script::ScriptObject& obj) {
  // An adaptor that is found is returned as it stands, pinned or not; only a new one is pinned
  // here, so that it lives on without a compiled owner until it calls ReleasePin.
  if (auto a = FindAdaptor(obj)) return a;
  return Make(obj, true);
}

std::shared_ptr<AdaptorBase> AppDomain::Make(const script::ScriptObject& obj, bool pin) {
  const script::ClassInfo* cls = domain_->ClassOf(obj);
  if (!cls) return nullptr;
  CrossDomainAdapter* adapter = AdapterFor(*cls);
  if (!adapter) return nullptr;
  std::shared_ptr<AdaptorBase> a = adapter->CreateAdaptor(shared_from_this(), obj);
  if (!a) return nullptr;
  Sweep();
  // The assignment replaces whatever stood under this identity, including an old pin.
  adaptors_[obj.identity()] = Entry{a, pin ? a : nullptr};
  return a;
}

void AppDomain::Adopt(const std::shared_ptr<AdaptorBase>& adaptor) {
  // For adaptors made elsewhere. They are entered without a pin, so their own holder decides how
  // long they live.
  if (!adaptor || !adaptor->instance().valid()) return;
  Sweep();
  adaptors_[adaptor->instance().identity()] = Entry{adaptor, nullptr};
}

void AppDomain::Unpin(const AdaptorBase& adaptor) {
  auto it = adaptors_.find(adaptor.instance().identity());
  // The pin is found through the adaptor's instance, so ReleasePin must come before the instance
  // is cleared. The pointer test spares a pin that belongs to another adaptor of the same
  // identity. `adaptor` may be destroyed at the end of this block.
  if (it != adaptors_.end() && it->second.pin.get() == &adaptor) {
    auto keep = std::move(it->second.pin);  // the adaptor may go with its last holder
    it->second.pin.reset();
  }
}

size_t AppDomain::pinnedCount() const {
  return static_cast<size_t>(std::count_if(adaptors_.begin(), adaptors_.end(),
                                           [](const auto& e) { return e.second.pin != nullptr; }));
}

size_t AppDomain::adaptorCount() const {
  // Counts live adaptors only; the table itself may also hold expired entries that Sweep has not
  // yet removed.
  return static_cast<size_t>(std::count_if(adaptors_.begin(), adaptors_.end(),
                                           [](const auto& e) { return !e.second.adaptor.expired(); }));
}

void AppDomain::Sweep() {
  // Expired entries are cleared only once the table has grown to the limit, which keeps the cost
  // per insertion low. With 100 entries left after a sweep the next one waits for 200; with 20
  // left it waits for 64. A pinned entry is never expired, so no pin is lost here.
  if (adaptors_.size() < sweepAt_) return;
  std::erase_if(adaptors_, [](const auto& e) { return e.second.adaptor.expired(); });
  sweepAt_ = std::max<size_t>(64, adaptors_.size() * 2);
}

script::CallResult AppDomain::InvokeStatic(std::string_view className, std::string_view method, script::Args args) {
  script::CallResult r = domain_->InvokeStatic(className, method, args);
  // A missing class or method is not logged, so callers may try for an optional one; they still
  // see NotFound in the result.
  if (!r.ok() && r.status != script::CallStatus::NotFound)
    LogFailure(std::string(className) + "." + std::string(method), r);
  return r;
}

void AppDomain::LogFailure(std::string_view what, const script::CallResult& result) {
  std::string text = "[AppDomain] " + std::string(what) + ": " + script::CallStatusName(result.status);
  if (!result.error.empty()) text += ": " + result.error;
  Logger::LogError(text);
}

// ---- marshalling helpers ----

namespace detail {

std::shared_ptr<AdaptorBase> AdaptorOfValue(AppDomain& domain, const engine::Value& v) {
  const script::ScriptObject* obj = script::AsScriptObject(v);
  // A script object without an adaptor gets a pinned one here, so even a conversion can add to the
  // table.
  return obj ? domain.AdaptorOf(*obj) : nullptr;
}

}  // namespace detail

bool Marshal<Mevric::Type>::From(AppDomain& d, const engine::Value& v, Mevric::Type& out) {
  if (const auto* s = v.TryGet<std::string>()) {
    out = Mevric::Type(*s);
    // A non-empty string is accepted without checking that such a class exists. An empty one is
    // refused, although `out` has been written by then.
    return !s->empty();
  }
  const script::ScriptObject* obj = script::AsScriptObject(v);
  if (!obj || !obj->IsTable()) return false;
  script::CallResult name = d.domain().GetField(*obj, "__name", engine::ValueKind::String);
  const auto* s = name.ok() ? name.value.TryGet<std::string>() : nullptr;
  // Unlike a string, a table must carry the name of a class the domain knows.
  if (!s || !d.HasClass(*s)) return false;
  out = Mevric::Type(*s);
  return true;
}

namespace {

// A function or coroutine stepped as a routine.
class ScriptIteratorSource final : public engine::IRoutineSource {
 public:
  explicit ScriptIteratorSource(std::shared_ptr<script::IScriptIterator> it) : it_(std::move(it)) {}
  bool MoveNext() override { return it_->MoveNext(); }
  engine::Value Current() override { return it_->Current(); }
  void Dispose() override { it_->Dispose(); }

 private:
  std::shared_ptr<script::IScriptIterator> it_;
};

}  // namespace

bool Marshal<std::shared_ptr<engine::IRoutineSource>>::From(AppDomain& d, const engine::Value& v,
                                                            std::shared_ptr<engine::IRoutineSource>& out) {
  // Nothing is a valid routine value: it succeeds with a null `out`.
  if (v.IsNone()) return out.reset(), true;
  if (auto a = detail::AdaptorOfValue(d, v)) {
    out = std::dynamic_pointer_cast<engine::IRoutineSource>(a);
    // An object that has an adaptor but is no routine is refused here and not tried as an
    // iterator.
    return out != nullptr;
  }
  // Values without an adaptor arrive here, such as a plain function or a coroutine.
  if (auto it = script::MakeIterator(v)) {
    out = std::make_shared<ScriptIteratorSource>(std::move(it));
    return true;
  }
  return false;
}

std::string DescribeValue(const engine::Value& v) {
  if (const script::ScriptObject* o = script::AsScriptObject(v)) {
    if (o->IsFunction()) return "a function";
    return "a script object";
  }
  // Script objects were dealt with above, so a payload seen here is a compiled object.
  if (v.kind() == engine::ValueKind::Payload) return "a compiled object";
  return engine::Value::KindName(v.kind());
}

// ---- delegate registry ----

void DelegateManager::Add(Kind kind, std::string text, std::type_index shape, const IDelegateConvertor* converter) {
  regs_.push_back(DelegateRegistration{kind, std::move(text), shape, converter});
  // A converter is filed by its target type, and a later one for the same target replaces the
  // earlier. Its shape is not added to shapes_, so Admits may still refuse it until the shape is
  // registered on its own. The pointer is kept as given, so the converter must outlive this
  // manager.
  if (converter) convertors_[converter->Target()] = converter;
  else shapes_.insert(shape);
}

size_t DelegateManager::Count(Kind kind) const {
  // Counts registrations, so one made twice counts twice, even where the later converter replaced
  // the earlier.
  return static_cast<size_t>(
      std::count_if(regs_.begin(), regs_.end(), [kind](const DelegateRegistration& r) { return r.kind == kind; }));
}

const IDelegateConvertor* DelegateManager::FindConvertor(std::type_index target) const {
  auto it = convertors_.find(target);
  return it == convertors_.end() ? nullptr : it->second;
}

bool DelegateManager::Admits(const IDelegateConvertor& c, std::string& why) const {
  // `why` is written only on refusal; after true it holds whatever the caller had in it.
  if (!c.ShapeNeedsRegistration() || HasShape(c.Shape())) return true;
  why = "the callback's delegate signature is not registered";
  return false;
}

}  // namespace Tolvane::Script
