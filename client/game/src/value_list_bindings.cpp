// Boxed lists (QuickList of values) with their cursor reader and writer and the running-index
// wrapper, the protocol's VarList and its items, the answers that carry lists (random names,
// server errors), the role's creation time and the server clock's dates.
#include "value_list_bindings.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "core/time_util.h"
#include "net/protocol.h"
#include "net/quick_list.h"
#include "net/server_time_manager.h"
#include "net/var_list_util.h"

namespace {

namespace qv = QVEngineProtocol;
using engine::Value;
using engine::ValueList;
using Tolvane::DateTime;
template <class T> using Ptr = std::shared_ptr<T>;

// Turns a null pointer from a script into a script error that names what was null, such as "the
// list is null", before anything is dereferenced. The reference returned does not own the object.
// It stays valid here because each binding holds the shared pointer as a parameter for the whole
// call.
template <class T>
T& Need(const Ptr<T>& p, const char* what = "the object") {
  if (!p) throw script::BindingError(std::string(what) + " is null");
  return *p;
}

// A reader or writer holds its list, so a script that drops the list keeps the cursor valid.
struct ListReader {
  // The cursor is set up with the bare pointer taken from this member, so the two must go
  // together. Members are destroyed in reverse order, which means the list outlives the cursor as
  // long as it is declared first.
  Ptr<BoxedList> list;
  QuickListReader reader;
};
struct ListWriter {
  // Same pairing as in ListReader: this pointer owns what the writer refers to, and it is also
  // what the script gets back from List.
  Ptr<BoxedList> list;
  QuickListWriter writer;
};

// Converts a script integer to a smaller type without wrapping. Narrow<int8_t> accepts 127 and
// rejects 128, and Narrow<uint8_t> rejects -1 instead of turning it into 255. The comparison takes
// place in int64_t, so T must be a type whose whole range fits there; uint64_t would not work.
template <class T>
T Narrow(int64_t v, const char* type) {
  // The error says argument 2 because the writer itself is the first argument of each binding that
  // calls this.
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
    throw script::BindingError("bad argument #2 (" + std::to_string(v) + " is outside " + type + ")");
  return static_cast<T>(v);
}

// Checks the number before the cast, since a cast to an enum does not reject unknown values. The
// origin is the third argument of both Seek bindings, after the cursor and the offset, which is
// why the message says 3.
SeekOrigin Origin(int32_t o) {
  if (o < 0 || o > 2) throw script::BindingError("bad argument #3 (seek origin 0, 1 or 2 expected, got " + std::to_string(o) + ")");
  return static_cast<SeekOrigin>(o);
}

// Lists inside a message stay owned by the message.
Value ListOf(const Ptr<const void>& owner, const qv::VarList& list) {
  // This shared pointer constructor takes its ownership from the owner and its address from the
  // list. Nothing is copied, and the message stays alive for as long as the script holds the list.
  // The const casts are there because the VarList bindings take a pointer to a non-const list. The
  // payload must keep exactly that pointer type.
  return Value::Payload(Ptr<qv::VarList>(std::const_pointer_cast<void>(owner), const_cast<qv::VarList*>(&list)));
}

// In these classes the object is an explicit first parameter of each function, and Need checks it
// on every call. The reader and writer move a cursor over a BoxedList owned by a shared pointer,
// so several cursors and the script can work on the same list.
void BindBoxedLists(Tolvane::Script::BindingTable& t) {
  t.Class("QuickList")
      .Function("New", [] { return std::make_shared<BoxedList>(); })
      .Function("Count", [](Ptr<BoxedList> l) { return Need(l).Count(); })
      .Function("Add", [](Ptr<BoxedList> l, Value v) { Need(l).Add(std::move(v)); })
      .Function("Get", [](Ptr<BoxedList> l, int32_t i) {
        auto& list = Need(l);
        // Indexes start at zero, so a list of three items accepts 0 to 2, and both -1 and 3 raise
        // an error. An empty list accepts none.
        if (i < 0 || i >= list.Count())
          throw script::BindingError("index " + std::to_string(i) + " outside the " + std::to_string(list.Count()) + " items");
        // Returned by value, so the script gets its own Value and not a reference into the list's
        // storage, which a later Add or RemoveAt could disturb.
        return list[i];
      })
      .Function("RemoveAt", [](Ptr<BoxedList> l, int32_t i) {
        auto& list = Need(l);
        // The same bounds as in Get, tested before the list is touched, so a rejected index leaves
        // it unchanged.
        if (i < 0 || i >= list.Count())
          throw script::BindingError("index " + std::to_string(i) + " outside the " + std::to_string(list.Count()) + " items");
        list.RemoveAt(i);
      })
      .Function("Remove", [](Ptr<BoxedList> l, Value v) { return Need(l).Remove(v); })
      .Function("Clear", [](Ptr<BoxedList> l) { Need(l).Clear(); })
      .Function("ToArray", [](Ptr<BoxedList> l) {
        // The values go into a separate array, so adding or removing items in the list afterwards
        // does not change an array already handed out.
        ValueList out;
        for (const auto& v : Need(l)) out.push_back(v);
        return out;
      });

  using R = Ptr<ListReader>;
  // The ReadNext functions for small types widen their result to a type that can hold each value.
  // Signed and unsigned 8-bit and 16-bit reads come back as int32_t, while ReadNextUInt32 needs
  // int64_t because 4294967295 does not fit in int32_t.
  t.Class("QuickListReader")
      .Function("New", [](Ptr<BoxedList> l) {
        auto r = std::make_shared<ListReader>();
        // A null list is replaced by a new empty one, so the reader always has a list behind it.
        // The member has to be filled before SetData, which takes its pointer from it.
        r->list = l ? l : std::make_shared<BoxedList>();
        r->reader.SetData(r->list.get(), 0);
        return r;
      })
      .Function("Position", [](R r) { return Need(r).reader.Position(); })
      .Function("Length", [](R r) { return Need(r).reader.Length(); })
      .Function("Seek", [](R r, int32_t offset, int32_t origin) { Need(r).reader.Seek(offset, Origin(origin)); })
      .Function("ReadInt32", [](R r, int32_t i) { return Need(r).reader.ReadInt32(i); })
      .Function("ReadInt64", [](R r, int32_t i) { return Need(r).reader.ReadInt64(i); })
      .Function("ReadFloat", [](R r, int32_t i) { return Need(r).reader.ReadFloat(i); })
      .Function("ReadDouble", [](R r, int32_t i) { return Need(r).reader.ReadDouble(i); })
      .Function("ReadBool", [](R r, int32_t i) { return Need(r).reader.ReadBool(i); })
      .Function("ReadString", [](R r, int32_t i) { return Need(r).reader.ReadString(i); })
      .Function("ReadObject", [](R r, int32_t i) { return Need(r).reader.ReadObject(i); })
      .Function("ReadNextInt8", [](R r) { return static_cast<int32_t>(Need(r).reader.ReadNextInt8()); })
      .Function("ReadNextInt16", [](R r) { return static_cast<int32_t>(Need(r).reader.ReadNextInt16()); })
      .Function("ReadNextInt32", [](R r) { return Need(r).reader.ReadNextInt32(); })
      .Function("ReadNextInt64", [](R r) { return Need(r).reader.ReadNextInt64(); })
      .Function("ReadNextUInt8", [](R r) { return static_cast<int32_t>(Need(r).reader.ReadNextUInt8()); })
      .Function("ReadNextUInt16", [](R r) { return static_cast<int32_t>(Need(r).reader.ReadNextUInt16()); })
      .Function("ReadNextUInt32", [](R r) { return static_cast<int64_t>(Need(r).reader.ReadNextUInt32()); })
      .Function("ReadNextFloat", [](R r) { return Need(r).reader.ReadNextFloat(); })
      .Function("ReadNextDouble", [](R r) { return Need(r).reader.ReadNextDouble(); })
      .Function("ReadNextBool", [](R r) { return Need(r).reader.ReadNextBool(); })
      .Function("ReadNextString", [](R r) { return Need(r).reader.ReadNextString(); })
      .Function("ReadNextObject", [](R r) { return Need(r).reader.ReadNextObject(); });

  using W = Ptr<ListWriter>;
  // Integers narrower than 32 bits, and uint32, arrive as int64_t and pass through Narrow before
  // the writer sees them. WriteNextUInt32 thus takes 4000000000 and refuses 4294967296. A refused
  // value raises the error before the write call, so nothing is written for it.
  t.Class("QuickListWriter")
      .Function("New", [](Ptr<BoxedList> l) {
        auto w = std::make_shared<ListWriter>();
        // With a null argument the writer makes its own list, and the script can fetch the result
        // through List. With a real one it writes into the caller's list, not into a copy.
        w->list = l ? l : std::make_shared<BoxedList>();
        w->writer.SetData(w->list.get(), 0);
        return w;
      })
      .Function("List", [](W w) { return Need(w).list; })
      .Function("Position", [](W w) { return Need(w).writer.Position(); })
      .Function("Length", [](W w) { return Need(w).writer.Length(); })
      .Function("Seek", [](W w, int32_t offset, int32_t origin) { Need(w).writer.Seek(offset, Origin(origin)); })
      .Function("WriteNextInt8", [](W w, int64_t v) { Need(w).writer.WriteNextInt8(Narrow<int8_t>(v, "int8")); })
      .Function("WriteNextInt16", [](W w, int64_t v) { Need(w).writer.WriteNextInt16(Narrow<int16_t>(v, "int16")); })
      .Function("WriteNextInt32", [](W w, int32_t v) { Need(w).writer.WriteNextInt32(v); })
      .Function("WriteNextInt64", [](W w, int64_t v) { Need(w).writer.WriteNextInt64(v); })
      .Function("WriteNextUInt8", [](W w, int64_t v) { Need(w).writer.WriteNextUInt8(Narrow<uint8_t>(v, "uint8")); })
      .Function("WriteNextUInt16", [](W w, int64_t v) { Need(w).writer.WriteNextUInt16(Narrow<uint16_t>(v, "uint16")); })
      .Function("WriteNextUInt32", [](W w, int64_t v) { Need(w).writer.WriteNextUInt32(Narrow<uint32_t>(v, "uint32")); })
      .Function("WriteNextFloat", [](W w, float v) { Need(w).writer.WriteNextFloat(v); })
      .Function("WriteNextDouble", [](W w, double v) { Need(w).writer.WriteNextDouble(v); })
      .Function("WriteNextBool", [](W w, bool v) { Need(w).writer.WriteNextBool(v); })
      .Function("WriteNextString", [](W w, std::string v) { Need(w).writer.WriteNextString(std::move(v)); })
      .Function("WriteNextObject", [](W w, Value v) { Need(w).writer.WriteNextObject(std::move(v)); });

  using Q = Ptr<QuickListWapper>;
  // Unlike the reader and writer above, this class puts no empty list in place of a null one here;
  // the pointer goes to Create as it came. The wrapper is bound directly, with no holder struct
  // around it.
  t.Class("QuickListWapper")
      .Function("Create", [](Ptr<BoxedList> l) { return QuickListWapper::Create(std::move(l)); })
      .Function("List", [](Q q) { return Need(q).list(); })
      .Function("Index", [](Q q) { return Need(q).index(); })
      .Function("ReadInt", [](Q q) { return Need(q).ReadInt(); })
      .Function("ReadInt64", [](Q q) { return Need(q).ReadInt64(); })
      .Function("ReadFloat", [](Q q) { return Need(q).ReadFloat(); })
      .Function("ReadString", [](Q q) { return Need(q).ReadString(); })
      .Function("WriteInt", [](Q q, int32_t v) { Need(q).WriteInt(v); })
      .Function("WriteInt64", [](Q q, int64_t v) { Need(q).WriteInt64(v); })
      .Function("WriteFloat", [](Q q, float v) { Need(q).WriteFloat(v); })
      .Function("WriteString", [](Q q, std::string v) { Need(q).WriteString(std::move(v)); });
}

// Lists and items of the protocol are handed out as pointers into the message that contains them.
// Each such pointer must carry the ownership of its container, or a script could keep an item
// after the message has been freed.
void BindVarLists(Tolvane::Script::BindingTable& t) {
  t.Class("QVEngineProtocol.VarList")
      .Function("Args", [](Ptr<qv::VarList> l) {
        ValueList out;
        // Each item points into the list but shares the ownership of l. When l itself came from
        // ListOf, that ownership is the message's, so one item from ErrorMsgs is enough to keep
        // the whole server message alive. The items are not copied, only the array around them is
        // new.
        for (const auto& item : Need(l, "the list").args())
          out.push_back(Value::Payload(Ptr<qv::VarListItem>(l, const_cast<qv::VarListItem*>(&item))));
        return out;
      })
      .Function("Count", [](Ptr<qv::VarList> l) { return Need(l, "the list").args_size(); });
  // No getter here compares the item's type with the field it reads, so a script has to look at
  // Type to know which one carries the value.
  t.Class("QVEngineProtocol.VarListItem")
      .Function("Type", [](Ptr<qv::VarListItem> i) { return static_cast<int32_t>(Need(i, "the item").type()); })
      .Function("IntVal", [](Ptr<qv::VarListItem> i) { return Need(i, "the item").intval(); })
      .Function("Int64Val", [](Ptr<qv::VarListItem> i) { return Need(i, "the item").int64val(); })
      .Function("FloatVal", [](Ptr<qv::VarListItem> i) { return Need(i, "the item").floatval(); })
      .Function("DoubleVal", [](Ptr<qv::VarListItem> i) { return Need(i, "the item").doubleval(); })
      .Function("StringVal", [](Ptr<qv::VarListItem> i) { return Need(i, "the item").stringval(); });

  using V = Ptr<VarListWapper>;
  // The list and the index are read straight from the wrapper's fields. CreateWapper takes no
  // argument, so a script gets at the list through VarList instead of supplying its own.
  t.Class("VarListWapper")
      .Function("CreateWapper", [] { return VarListWapper::CreateWapper(); })
      .Function("VarList", [](V w) { return Need(w).varList; })
      .Function("Index", [](V w) { return Need(w).index; })
      .Function("ReadInt", [](V w) { return Need(w).ReadInt(); })
      .Function("ReadInt64", [](V w) { return Need(w).ReadInt64(); })
      .Function("ReadFloat", [](V w) { return Need(w).ReadFloat(); })
      .Function("ReadString", [](V w) { return Need(w).ReadString(); })
      .Function("WriteInt", [](V w, int32_t v) { Need(w).WriteInt(v); })
      .Function("WriteInt64", [](V w, int64_t v) { Need(w).WriteInt64(v); })
      .Function("WriteFloat", [](V w, float v) { Need(w).WriteFloat(v); })
      .Function("WriteString", [](V w, std::string v) { Need(w).WriteString(std::move(v)); });

  // Need runs while the arguments of ListOf are being evaluated, so a null message raises the
  // script error before a pointer is built from it. The message is passed along as the owner of
  // the list returned.
  t.Class("QVEngineProtocol.QueryRandomNameMsg")
      .Function("ManNameList", [](Ptr<qv::QueryRandomNameMsg> m) -> Value {
        return ListOf(m, Need(m, "the message").mannamelist());
      })
      .Function("WomanNameList", [](Ptr<qv::QueryRandomNameMsg> m) -> Value {
        return ListOf(m, Need(m, "the message").womannamelist());
      });
  t.Class("QVEngineProtocol.CreateRoleAckMsg").Function("CreateRoleTime", [](Ptr<qv::CreateRoleAckMsg> m) {
    return Need(m, "the message").createroletime();
  });
  // The list is again shared with its message, unlike CreateRoleTime above, which returns the
  // field directly and needs no owner.
  t.Class("QVEngineProtocol.ServerErrorCodeMsg").Function("ErrorMsgs", [](Ptr<qv::ServerErrorCodeMsg> m) -> Value {
    return ListOf(m, Need(m, "the message").errormsgs());
  });
}

// Dates cross as payloads of their own copy; scripts read their fields.
void BindDates(Tolvane::Script::BindingTable& t) {
  using D = Ptr<DateTime>;
  // Copies the date into a shared object of its own. Each binding below captures this helper by
  // value, because the local variable is gone by the time a script makes a call; a capture by
  // reference would dangle.
  auto box = [](const DateTime& d) { return std::make_shared<DateTime>(d); };
  // Each Overloads entry joins a form without arguments and a form taking one int64_t under a
  // single name, so the two differ in their argument count. Every date returned is boxed, which
  // gives it the pointer type that the System.DateTime functions accept.
  t.Class("ServerTimeManager")
      .Overloads("UtcDateTime", [box] { return box(ServerTimeManager::UtcDateTime()); },
                 [box](int64_t ts) { return box(ServerTimeManager::UtcDateTime(ts)); })
      .Overloads("ServerDateTime", [box] { return box(ServerTimeManager::ServerDateTime()); },
                 [box](int64_t ts) { return box(ServerTimeManager::ServerDateTime(ts)); })
      .Overloads("LocalDateTime", [box] { return box(ServerTimeManager::LocalDateTime()); },
                 [box](int64_t ts) { return box(ServerTimeManager::LocalDateTime(ts)); })
      .Function("UtcToServerDateTime", [box](D d) { return box(ServerTimeManager::UtcToServerDateTime(Need(d, "the date"))); })
      .Function("ConvertDateTimeToLong", [](D d) { return ServerTimeManager::ConvertDateTimeToLong(Need(d, "the date")); })
      .Function("ConvertDoubleTimeToDate", [box](double v) { return box(ServerTimeManager::ConvertDoubleTimeToDate(v)); });
  // Ticks and Kind are read directly, while each calendar part calls ToCivil again and picks one
  // member. A script that reads all seven parts therefore pays for seven conversions.
  t.Class("System.DateTime")
      .Function("Ticks", [](D d) { return Need(d, "the date").ticks; })
      .Function("Kind", [](D d) { return static_cast<int32_t>(Need(d, "the date").kind); })
      .Function("Year", [](D d) { return Need(d, "the date").ToCivil().year; })
      .Function("Month", [](D d) { return Need(d, "the date").ToCivil().month; })
      .Function("Day", [](D d) { return Need(d, "the date").ToCivil().day; })
      .Function("Hour", [](D d) { return Need(d, "the date").ToCivil().hour; })
      .Function("Minute", [](D d) { return Need(d, "the date").ToCivil().minute; })
      .Function("Second", [](D d) { return Need(d, "the date").ToCivil().second; })
      .Function("Millisecond", [](D d) { return Need(d, "the date").ToCivil().millisecond; });
}

}  // namespace

// The three binders fill one table made for this domain. Functions in one group return objects
// whose classes another call may open, as with dates and System.DateTime, so a type handed to
// scripts needs its class kept among these bindings.
void RegisterValueListBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain) {
  Tolvane::Script::BindingTable t(domain);
  BindBoxedLists(t);
  BindVarLists(t);
  BindDates(t);
}
