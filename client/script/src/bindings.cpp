/*
 * Turns script values into the C++ arguments that bindings need and registers those bindings with
 * the script domain. BindingTable::Add joins all overloads of a name into one function that picks
 * a form by argument count, and notes the form strings that ListBindings later prints. The table
 * and its functions hold the domain weakly, so a call made after it is gone throws. Wrong list
 * arguments throw with their argument number, whereas Coerce hands back unchanged whatever it does
 * not convert.
 */
#include "client_script/bindings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tolvane::Script {

namespace {

// One wrong item fails the whole list. Positions are reported from 1, as scripts count, so a bad
// items[2] is named [3]. An empty list gives an empty vector.
std::vector<engine::Vector3> Vector3Items(const engine::ValueList& items, int index) {
  std::vector<engine::Vector3> points;
  points.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const engine::Vector3* p = items[i].TryGet<engine::Vector3>();
    if (!p)
      throw script::BindingError("bad argument #" + std::to_string(index) + " (Vector3 expected at [" +
                                 std::to_string(i + 1) + "], got " + DescribeValue(items[i]) + ")");
    points.push_back(*p);
  }
  return points;
}

}  // namespace

const script::ScriptObject& ListArgument(const engine::Value& v, int index) {
  const script::ScriptObject* o = script::AsScriptObject(v);
  if (!o || !o->IsTable())
    throw script::BindingError("bad argument #" + std::to_string(index) + " (table expected, got " +
                               (v.IsNone() ? std::string("nil") : DescribeValue(v)) + ")");
  return *o;
}

// items points into r, so r has to live until the points are copied out.
std::vector<engine::Vector3> ReadVector3List(AppDomain& d, const script::ScriptObject& table, int index) {
  script::CallResult r = d.domain().GetArray(table);
  const engine::ValueList* items = r.ok() ? r.value.TryGet<engine::ValueList>() : nullptr;
  if (!items) throw script::BindingError("bad argument #" + std::to_string(index) + " (" + r.error + ")");
  return Vector3Items(*items, index);
}

// A value that is already a list is read directly; otherwise it must be a script table.
std::vector<engine::Vector3> ReadVector3List(AppDomain& d, const engine::Value& v, int index) {
  if (const engine::ValueList* items = v.TryGet<engine::ValueList>()) return Vector3Items(*items, index);
  return ReadVector3List(d, ListArgument(v, index), index);
}

namespace detail {

// Whole numbers convert only when they fit: 3.0 becomes Int32 3, but 3.5 stays a Double. Going to
// Float may round.
engine::Value Coerce(const engine::Value& v, engine::ValueKind want) {
  using K = engine::ValueKind;
  double d = 0;
  bool integral = false;
  switch (v.kind()) {
    case K::Int32: d = v.As<int32_t>(), integral = true; break;
    case K::Int64: d = static_cast<double>(v.As<int64_t>()), integral = true; break;
    case K::Float: d = v.As<float>(); break;
    case K::Double: d = v.As<double>(); break;
    default: return v;
  }
  if (v.kind() == want) return v;
  switch (want) {
    case K::Float: return engine::Value(static_cast<float>(d));
    case K::Double: return engine::Value(d);
    case K::Int64:
      if (v.kind() == K::Int32) return engine::Value(static_cast<int64_t>(v.As<int32_t>()));
      // The bound lies just under 2^63, about 9.223e18, since casting a larger double would be
      // undefined.
      if (!integral && std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
        return engine::Value(static_cast<int64_t>(d));
      return v;
    case K::Int32:
      // Compared as an integer, because d rounds values beyond 2^53.
      if (v.kind() == K::Int64) {
        const int64_t i = v.As<int64_t>();
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
          return engine::Value(static_cast<int32_t>(i));
        return v;
      }
      if (std::isfinite(d) && d == std::trunc(d) && d >= std::numeric_limits<int32_t>::min() &&
          d <= std::numeric_limits<int32_t>::max())
        return engine::Value(static_cast<int32_t>(d));
      return v;
    default: return v;
  }
}

}  // namespace detail

void BindingTable::Add(const std::string& name, std::vector<detail::TypedBinding> overloads) {
  auto domain = domain_.lock();
  if (!domain) return;
  script::BindingDef def;
  // A lone overload's arity, fast and kinds describe the whole binding; with several they would
  // fit just one form.
  def.arity = overloads.size() == 1 ? overloads[0].arity : -1;  // -1: any count
  if (overloads.size() == 1) def.fast = overloads[0].fast;
  if (overloads.size() == 1) def.kinds = overloads[0].kinds;
  std::vector<std::string> forms;
  // Must run before overloads is moved into the lambda.
  for (const auto& o : overloads) forms.push_back(o.form);
  std::weak_ptr<AppDomain> weak = domain_;
  def.fn = [weak, overloads = std::move(overloads)](const engine::ValueList& args) -> engine::Value {
    auto d = weak.lock();
    if (!d) throw script::BindingError("the script domain is gone");
    // The first match wins, so a form with negative arity hides those after it.
    for (const auto& o : overloads)
      if (o.arity < 0 || o.arity == static_cast<int>(args.size())) return o.call(*d, args);
    throw script::BindingError("no form takes " + std::to_string(args.size()) + " argument(s)");
  };
  // Only an accepted registration is counted and listed.
  if (domain->domain().Register(name, std::move(def))) {
    ++count_;
    domain->NoteBinding(name, std::move(forms));
  }
}

std::string ListBindings(const AppDomain& domain) {
  std::vector<std::string> lines;
  for (const auto& b : domain.bindings())
    for (const auto& form : b.forms) lines.push_back(b.name + form);
  // Sorting makes the text independent of registration order.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace Tolvane::Script
