// The server objects as scripts reach them: the main player, objects scripts make, an object's
// ids, its properties with the bound defaults, its client records and the change callbacks.
#include "object_bindings.h"

#include <string>

#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "objects/net_object.h"

namespace {

using engine::Value;
using engine::ValueList;

// Turns a nil object into a script error, so the functions below can use the reference without
// further checks.
NetObject& Need(NetObject* o) {
  if (!o) throw script::BindingError("the object is null");
  return *o;
}

// A typed read chooses its kind by a sample value, as scripts have no type arguments.
template <class Read>
Value ByKind(const Value& sample, int argument, Read read) {
  // Only the sample's type matters, never its value: a string sample of any content calls `read`
  // with an empty string, and `read` takes the wanted type from that argument.
  if (sample.Is<std::string>()) return Value(read(std::string()));
  if (sample.Is<bool>()) return Value(read(bool{}));
  // Both floating kinds are read as float here, whereas GetProperty's typed read below uses double
  // for both.
  if (sample.Is<double>() || sample.Is<float>()) return Value(read(float{}));
  if (sample.Is<int64_t>()) return Value(read(int64_t{}));
  if (sample.Is<int32_t>()) return Value(read(int32_t{}));
  // Anything else, nil included, ends here; `argument` serves only to give the position in the
  // message.
  throw script::BindingError("bad argument #" + std::to_string(argument) + " (a number, bool or string expected)");
}

// Copies the cells out in column order, so the script's list does not depend on the row it came
// from.
ValueList RowValues(const RecordRow& row) {
  ValueList out;
  out.reserve(row.size());
  for (const NetValue& cell : row) out.push_back(cell.value());
  return out;
}

}  // namespace

void RegisterObjectBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain) {
  Tolvane::Script::BindingTable t(domain);
  t.Class("NetObjectManager").Function("MainPlayer", [] { return NetObjectManager::MainPlayer(); });
  t.Class("NetObject")
      // Objects the scripts keep for their own use; the script value holds them alive.
      .Overloads(
          "New", [] { return std::make_shared<NetObject>(); },
          [](int64_t id) { return std::make_shared<NetObject>(id); },
          [](int64_t id, int32_t configId) { return std::make_shared<NetObject>(id, configId); })
      .Function("WithConfigID", [](int32_t configId) { return NetObject::WithConfigID(configId); })
      .Function("ID", [](NetObject* o) { return Need(o).ID(); })
      .Function("ConfigID", [](NetObject* o) { return Need(o).ConfigID(); })
      .Function("ViewId", [](NetObject* o) { return Need(o).ViewId(); })
      .Function("HasProperty", [](NetObject* o, std::string name) { return Need(o).HasProperty(name); })
      .Overloads(
          "GetProperty", [](NetObject* o, std::string name) { return Need(o).GetProperty(name); },
          // The typed read: a missing property stores and gives the default (bound or given).
          [](NetObject* o, std::string name, Value def) -> Value {
            // The kind is chosen here rather than by ByKind because the default's value is needed
            // too, not just its type.
            NetObject& obj = Need(o);
            if (def.Is<std::string>()) return Value(obj.GetProperty<std::string>(name, def.As<std::string>()));
            if (def.Is<bool>()) return Value(obj.GetProperty<bool>(name, def.As<bool>()));
            // A float default is widened, so 0.5 given as either kind is read and stored as the
            // double 0.5.
            if (def.Is<double>() || def.Is<float>())
              return Value(obj.GetProperty<double>(name, def.Is<double>() ? def.As<double>() : def.As<float>()));
            if (def.Is<int64_t>()) return Value(obj.GetProperty<int64_t>(name, def.As<int64_t>()));
            if (def.Is<int32_t>()) return Value(obj.GetProperty<int32_t>(name, def.As<int32_t>()));
            // A nil default also gets here, since it matches none of the kinds; a script that has
            // no default uses the two-argument form.
            throw script::BindingError("bad argument #3 (a number, bool or string default expected)");
          })
      .Function("SetProperty", [](NetObject* o, std::string name, Value v) { Need(o).SetProperty(name, std::move(v)); })
      .Function("CopyProperties",
                [](NetObject* destination, NetObject* source) {
                  // The destination comes first and the source second; both are required.
                  if (!destination || !source) throw script::BindingError("the object is null");
                  NetObject::CopyProperties(destination, source);
                })
      .Function("RegisterPropertyChange",
                [](NetObject* o, NetObjectPropChangeCallback cb) {
                  // The callback is tested before the object, so with both nil the error is about
                  // argument 2.
                  if (!cb) throw script::BindingError("bad argument #2 (a function expected, got nil)");
                  Need(o).RegisterPropertyChange(std::move(cb));
                })
      .Function("UnregisterPropertyChange",
                [](NetObject* o, NetObjectPropChangeCallback cb) { Need(o).UnregisterPropertyChange(cb); })
      // Inserts a row of the given cells at `row`.
      .Function("AddRecordRow",
                [](NetObject* o, std::string name, int32_t row, ValueList values) {
                  NetObject& obj = Need(o);
                  // The limit is the largest size a record may have, not its present row count: a
                  // row beyond the current end but under the limit passes this test and is left to
                  // AddRecordRow.
                  if (row < 0 || row >= NetObject::kMaxRecordRows)
                    throw script::BindingError("bad argument #3 (row " + std::to_string(row) + " outside the record)");
                  RecordRow cells;
                  cells.reserve(values.size());
                  // The cells keep the order the script gave. The values are moved out, which is
                  // fine because the list is this function's own copy and is not read again.
                  for (Value& v : values) cells.emplace_back(std::move(v));
                  obj.AddRecordRow(name, row, cells);
                })
      .Overloads(
          "GetRecordValue",
          [](NetObject* o, std::string name, int32_t row, int32_t column) {
            return Need(o).GetRecordValue(name, row, column);
          },
          // The typed read, its kind chosen by the sample: no such cell gives the kind's zero.
          [](NetObject* o, std::string name, int32_t row, int32_t column, Value sample) {
            NetObject& obj = Need(o);
            // The sample is argument 5, after the object, name, row and column. `decltype(zero)`
            // turns the zero picked by ByKind back into a type: a bool sample reads
            // GetRecordValue<bool>. Capturing by reference works because ByKind calls the reader
            // before it returns.
            return ByKind(sample, 5, [&](auto zero) { return obj.GetRecordValue<decltype(zero)>(name, row, column); });
          })
      // The row's cells, or nil when there is no such row.
      .Function("GetRecordRow",
                [](NetObject* o, std::string name, int32_t row) -> Value {
                  RecordRow cells;
                  // The result tells a missing row from an empty one: no such row gives nil, while
                  // a row without cells gives an empty list.
                  if (!Need(o).GetRecordRow(name, row, &cells)) return {};
                  return Value(RowValues(cells));
                })
      .Function("GetRecordRowNum", [](NetObject* o, std::string name) { return Need(o).GetRecordRowNum(name); })
      .Function("RegisterRecordChange",
                [](NetObject* o, std::string name, NetObjectRecordChangeCallback cb) {
                  // The callback is argument 3 here, after the object and the record name. It is
                  // refused before the object is checked, as for property changes.
                  if (!cb) throw script::BindingError("bad argument #3 (a function expected, got nil)");
                  Need(o).RegisterRecordChange(name, std::move(cb));
                })
      .Function("UnregisterRecordChange", [](NetObject* o, std::string name, NetObjectRecordChangeCallback cb) {
        // The record name is needed as well as the callback, as it was when registering.
        Need(o).UnregisterRecordChange(name, cb);
      });
}
