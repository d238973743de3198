// The server objects as scripts reach them: the main player, an object's ids and its
// properties with the bound defaults.
#include "object_bindings.h"

#include <string>

#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "objects/net_object.h"

namespace {

NetObject& Need(NetObject* o) {
  if (!o) throw script::BindingError("the object is null");
  return *o;
}

}  // namespace

void RegisterObjectBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain) {
  Tolvane::Script::BindingTable t(domain);
  t.Class("NetObjectManager").Function("MainPlayer", [] { return NetObjectManager::MainPlayer(); });
  t.Class("NetObject")
      .Function("ID", [](NetObject* o) { return Need(o).ID(); })
      .Function("ConfigID", [](NetObject* o) { return Need(o).ConfigID(); })
      .Function("HasProperty", [](NetObject* o, std::string name) { return Need(o).HasProperty(name); })
      .Overloads(
          "GetProperty", [](NetObject* o, std::string name) { return Need(o).GetProperty(name); },
          // The typed read: a missing property stores and gives the default (bound or given).
          [](NetObject* o, std::string name, engine::Value def) -> engine::Value {
            if (def.Is<std::string>()) return engine::Value(Need(o).GetProperty<std::string>(name, def.As<std::string>()));
            if (def.Is<bool>()) return engine::Value(Need(o).GetProperty<bool>(name, def.As<bool>()));
            if (def.Is<double>() || def.Is<float>())
              return engine::Value(Need(o).GetProperty<double>(name, def.Is<double>() ? def.As<double>() : def.As<float>()));
            if (def.Is<int64_t>()) return engine::Value(Need(o).GetProperty<int64_t>(name, def.As<int64_t>()));
            if (def.Is<int32_t>()) return engine::Value(Need(o).GetProperty<int32_t>(name, def.As<int32_t>()));
            throw script::BindingError("bad argument #3 (a number, bool or string default expected)");
          })
      .Function("SetProperty", [](NetObject* o, std::string name, engine::Value v) { Need(o).SetProperty(name, std::move(v)); });
}
