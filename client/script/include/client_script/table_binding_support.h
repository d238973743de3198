#pragma once
// What the generated table bindings are made of. Rows cross as payloads of the shared row
// itself, so the same row always gives the same script value and nothing is copied; column
// getters read the row in place, and a column read as a field of the handle is kept with it.
//
//   BindTableLookups<TDHeroTable, TDHero>(t.Class("Pellon.TDHeroTable"), "TDHero");  // GetData, dataList, count
//   BindHasData<TDHeroTable>(c);
//   BindColumn<TDHero, &TDHero::quality>(r, row, "quality");     // Pellon.TDHero.quality(row), row.quality
//   c.Function("GetHeroName", &TDHeroTable::GetHeroName);           // hand-written queries
//   r.Function("GetArmyType", OnRow<TDAutoDeploy>(&TDAutoDeploy::GetArmyType));
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <typeinfo>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client_script/bindings.h"
#include "engine/math/vector3.h"
#include "engine/value.h"
#include "tables/generated_table.h"

namespace Tolvane::Script {

namespace tablebind {

template <class T> struct IsShared : std::false_type {};
template <class T> struct IsShared<std::shared_ptr<T>> : std::true_type {};

// A row as its script value: the payload of the row object (nil for no row).
template <class P>
engine::Value RowValue(const P& p) {
  if constexpr (IsShared<P>::value) {
    using T = std::remove_const_t<typename P::element_type>;
    return p ? engine::Value::Payload(std::const_pointer_cast<T>(p)) : engine::Value();
  } else if constexpr (std::is_pointer_v<P>) {
    using T = std::remove_const_t<std::remove_pointer_t<P>>;
    // Rows the table owns outright: a non-owning payload keyed by the row's address.
    return p ? engine::Value::Payload(std::shared_ptr<T>(std::shared_ptr<void>(), const_cast<T*>(p)))
             : engine::Value();
  } else {
    return RowValue(&p);
  }
}

// A column value as scripts read it.
template <class V>
engine::Value CellValue(const V& v) {
  if constexpr (std::is_same_v<V, std::string_view>) return engine::Value(std::string(v));
  else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, engine::Vector3> || std::is_same_v<V, float> ||
                     std::is_same_v<V, bool> || std::is_same_v<V, double>)
    return engine::Value(v);
  else if constexpr (std::is_enum_v<V>) return engine::Value(static_cast<int32_t>(v));
  else return engine::Value(static_cast<int32_t>(v));
}

// The row of argument 1, or a script error naming the operation's expected row class.
const void* RowArgument(const engine::ValueList& args, const std::type_info& type, const std::string& rowClass);

// Keys read as the table's key column asks.
int32_t IntKey(const engine::ValueList& args);
std::string StringKey(const engine::ValueList& args);

// Parameters as they are stored for a call: texts by value (a view would point into the
// converted argument), other references as their values.
template <class A> struct Stored {
  using type = std::remove_cv_t<std::remove_reference_t<A>>;
};
template <> struct Stored<std::string_view> {
  using type = std::string;
};

// A row a query takes (by reference or as its shared pointer) arrives as the row's own
// payload; nil or another kind is a script error naming the row class.
template <class Row> struct RowArg {
  std::shared_ptr<Row> row;
};
// "TDRpgArrowGuide" for the listing and the errors (other namespaces dotted).
std::string ScriptClassName(const std::type_info& type);

template <class T> struct IsRowType {
  template <class C> static std::true_type Test(const Pellon::GeneratedRow<C>*);
  static std::false_type Test(...);
  static constexpr bool value = decltype(Test(static_cast<const T*>(nullptr)))::value;
};

// How a query's parameter reaches it: `type` is what the script passes, `Pass` what the query
// gets. A non-const reference to a number is an in-out parameter: the script passes its value
// and gets what the query left in it back after the result.
template <class A> struct Param {
  using type = typename Stored<A>::type;
  static constexpr bool kOut = false;
  static type& Pass(type& v) { return v; }
};
template <class T>
  requires IsRowType<T>::value
struct Param<const T&> {
  using type = RowArg<T>;
  static constexpr bool kOut = false;
  static const T& Pass(type& v) { return *v.row; }
};
template <class T>
  requires IsRowType<T>::value
struct Param<const std::shared_ptr<const T>&> {
  using type = RowArg<T>;
  static constexpr bool kOut = false;
  static std::shared_ptr<const T> Pass(type& v) { return v.row; }
};
template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_const_v<T>)
struct Param<T&> {
  using type = T;
  static constexpr bool kOut = true;
  static T& Pass(type& v) { return v; }
};

// A query's result followed by its in-out parameters, as that many script results.
template <class... V> struct Answer {
  std::tuple<V...> values;
};

template <class R> struct Result {
  using type = std::remove_cv_t<std::remove_reference_t<R>>;
};
// A text a row returns as a view reaches scripts as a copy.
template <> struct Result<std::string_view> {
  using type = std::string;
};

}  // namespace tablebind

// Row lists (query results) as script arrays; rows in them as their payloads.
template <class T>
struct Marshal<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::string> && !std::is_same_v<T, engine::Value>>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::Array;
  static engine::Value To(AppDomain& d, const std::vector<T>& v) {
    engine::ValueList list;
    list.reserve(v.size());
    for (const auto& e : v) {
      if constexpr (tablebind::IsShared<T>::value) list.push_back(tablebind::RowValue(e));
      else list.push_back(Marshal<T>::To(d, e));
    }
    return engine::Value(std::move(list));
  }
  static bool From(AppDomain& d, const engine::Value& v, std::vector<T>& out) {
    if constexpr (std::is_arithmetic_v<T>) {
      const auto* list = v.TryGet<engine::ValueList>();
      if (!list) return false;
      std::vector<T> items;
      for (const auto& e : *list) {
        T x{};
        if (!Marshal<T>::From(d, detail::Coerce(e, Marshal<T>::kind), x)) return false;
        items.push_back(x);
      }
      out = std::move(items);
      return true;
    } else {
      return false;
    }
  }
};

// A shared list a query keeps (an index's own rows): a script array of the same row handles,
// nil for no list.
template <class T>
struct Marshal<std::shared_ptr<const std::vector<T>>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static engine::Value To(AppDomain& d, const std::shared_ptr<const std::vector<T>>& p) {
    return p ? Marshal<std::vector<T>>::To(d, *p) : engine::Value();
  }
  static bool From(AppDomain&, const engine::Value&, std::shared_ptr<const std::vector<T>>&) { return false; }
};
template <class T> struct TypeName<std::shared_ptr<const std::vector<T>>> {
  static std::string Get() { return TypeName<std::vector<T>>::Get(); }
};

template <class Row>
struct Marshal<tablebind::RowArg<Row>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static bool From(AppDomain&, const engine::Value& v, tablebind::RowArg<Row>& out) {
    if (v.IsNone()) throw script::BindingError(tablebind::ScriptClassName(typeid(Row)) + " expected, got nil");
    out.row = v.PayloadShared<Row>();
    return out.row != nullptr;
  }
  static engine::Value To(AppDomain&, const tablebind::RowArg<Row>& r) { return tablebind::RowValue(r.row); }
};
template <class Row> struct TypeName<tablebind::RowArg<Row>> {
  static std::string Get() { return tablebind::ScriptClassName(typeid(Row)); }
};

template <class... V>
struct Marshal<tablebind::Answer<V...>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static engine::Value To(AppDomain& d, const tablebind::Answer<V...>& a) {
    engine::ValueList list;
    std::apply([&](const auto&... v) { (list.push_back(Marshal<std::remove_cvref_t<decltype(v)>>::To(d, v)), ...); },
               a.values);
    return script::Results::Of(std::move(list));
  }
  static bool From(AppDomain&, const engine::Value&, tablebind::Answer<V...>&) { return false; }
};
template <class... V> struct TypeName<tablebind::Answer<V...>> {
  static std::string Get() { return "(" + JoinTypeNames<V...>() + ")"; }
};

namespace tablebind {

// The fields of a record a query returns, as the generator writes them from a `record` line:
//   template <> struct RecordFields<X> { static void Fill(const X&, script::TableCopy&); };
template <class T> struct RecordFields;
template <class T> constexpr bool kIsRecord = requires(const T& r, script::TableCopy& t) { RecordFields<T>::Fill(r, t); };

template <class M> engine::Value MapValue(AppDomain& d, const M& m);

}  // namespace tablebind

// Records of query results as plain Lua tables (copies) keyed by their field names.
template <class T>
struct Marshal<T, std::enable_if_t<tablebind::kIsRecord<T>>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static engine::Value To(AppDomain&, const T& r) {
    script::TableCopy t;
    tablebind::RecordFields<T>::Fill(r, t);
    return script::ToValue(std::move(t));
  }
  static bool From(AppDomain&, const engine::Value&, T&) { return false; }
};

// Maps of query results as plain Lua tables (copies) with the map's keys; rows in them stay
// handles on the shared rows.
template <class K, class V, class C, class A>
struct Marshal<std::map<K, V, C, A>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static engine::Value To(AppDomain& d, const std::map<K, V, C, A>& m) { return tablebind::MapValue(d, m); }
  static bool From(AppDomain&, const engine::Value&, std::map<K, V, C, A>&) { return false; }
};
template <class K, class V, class H, class E, class A>
struct Marshal<std::unordered_map<K, V, H, E, A>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static engine::Value To(AppDomain& d, const std::unordered_map<K, V, H, E, A>& m) { return tablebind::MapValue(d, m); }
  static bool From(AppDomain&, const engine::Value&, std::unordered_map<K, V, H, E, A>&) { return false; }
};

// "None" answers of queries: nil.
template <class T>
struct Marshal<std::optional<T>, std::enable_if_t<!std::is_same_v<T, std::string>>> {
  static constexpr engine::ValueKind kind = engine::ValueKind::None;
  static engine::Value To(AppDomain& d, const std::optional<T>& v) {
    if (!v) return {};
    if constexpr (tablebind::IsShared<T>::value) return tablebind::RowValue(*v);
    else return Marshal<T>::To(d, *v);
  }
  static bool From(AppDomain&, const engine::Value&, std::optional<T>&) { return false; }
};

namespace tablebind {

template <class M>
engine::Value MapValue(AppDomain& d, const M& m) {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static_assert(std::is_integral_v<K> || std::is_enum_v<K> || std::is_same_v<K, std::string>,
                "map keys cross as numbers or texts");
  script::TableCopy t;
  t.entries.reserve(m.size());
  for (const auto& [k, v] : m) {
    engine::Value key;
    if constexpr (std::is_same_v<K, std::string>) key = engine::Value(k);
    else key = engine::Value(static_cast<int64_t>(k));
    if constexpr (IsShared<V>::value) t.entries.emplace_back(std::move(key), RowValue(v));
    else t.entries.emplace_back(std::move(key), Marshal<V>::To(d, v));
  }
  return script::ToValue(std::move(t));
}

}  // namespace tablebind

namespace tablebind {

template <class A>
auto OutOf(typename Param<A>::type& v) {
  if constexpr (Param<A>::kOut) return std::tuple<typename Param<A>::type>(v);
  else return std::tuple<>();
}

template <class R, class... A> struct AnswerOf;
template <class R, class... A>
  requires std::is_void_v<R>
struct AnswerOf<R, A...> {
  using type = decltype(std::apply([](auto... v) { return Answer<decltype(v)...>{}; },
                                   std::tuple_cat(OutOf<A>(std::declval<typename Param<A>::type&>())...)));
};
template <class R, class... A>
  requires(!std::is_void_v<R>)
struct AnswerOf<R, A...> {
  using type = decltype(std::apply([](auto... v) { return Answer<typename Result<R>::type, decltype(v)...>{}; },
                                   std::tuple_cat(OutOf<A>(std::declval<typename Param<A>::type&>())...)));
};

}  // namespace tablebind

// A static query: texts taken by value, rows as the rows' payloads, and in-out numbers passed
// by value and handed back as further results (`level, left = GetTDHeroNextLevel(h, 1, 250)`).
template <class R, class... A>
auto Static(R (*fn)(A...)) {
  using namespace tablebind;
  if constexpr ((Param<A>::kOut || ...)) {
    using Ans = typename AnswerOf<R, A...>::type;
    return std::function<Ans(typename Param<A>::type...)>([fn](typename Param<A>::type... a) -> Ans {
      if constexpr (std::is_void_v<R>) {
        fn(Param<A>::Pass(a)...);
        return Ans{std::tuple_cat(OutOf<A>(a)...)};
      } else {
        typename Result<R>::type r(fn(Param<A>::Pass(a)...));
        return Ans{std::tuple_cat(std::make_tuple(std::move(r)), OutOf<A>(a)...)};
      }
    });
  } else {
    return std::function<typename Result<R>::type(typename Param<A>::type...)>(
        [fn](typename Param<A>::type... a) -> typename Result<R>::type { return fn(Param<A>::Pass(a)...); });
  }
}

// One form of an overloaded static query, chosen by its parameter types:
//   Static(OverloadOf<int32_t, int32_t>::Of(&TDScorePhaseTable::GetListByPoolType))
template <class... A> struct OverloadOf {
  template <class R> static constexpr auto Of(R (*fn)(A...)) { return fn; }
};

// A row operation as a function of (row, arguments...); the row may be any class the member
// belongs to.
template <class Row, class C, class R, class... A>
auto OnRow(R (C::*m)(A...) const) {
  static_assert(std::is_base_of_v<C, Row>);
  return std::function<typename tablebind::Result<R>::type(std::shared_ptr<Row>, typename tablebind::Stored<A>::type...)>(
      [m](std::shared_ptr<Row> row, typename tablebind::Stored<A>::type... a) -> typename tablebind::Result<R>::type {
        if (!row) throw script::BindingError("bad argument #1 (row expected, got nil)");
        return typename tablebind::Result<R>::type(((*row).*m)(a...));
      });
}

template <class Table, class Row>
void BindTableLookups(ClassBinding c, const std::string& rowClass) {
  constexpr bool byText = requires(std::string_view k) { Table::GetData(k); };
  constexpr bool byInt = requires(int32_t k) { Table::GetData(k); };
  if constexpr (byText && byInt) {  // a second key: the text form takes texts
    c.Raw("GetData", [](AppDomain&, const engine::ValueList& a) {
      if (a.size() == 1 && a[0].TryGet<std::string>()) return tablebind::RowValue(Table::GetData(tablebind::StringKey(a)));
      return tablebind::RowValue(Table::GetData(tablebind::IntKey(a)));
    }, "(int|string) -> " + rowClass);
  } else if constexpr (byText) {
    c.Raw("GetData", [](AppDomain&, const engine::ValueList& a) {
      return tablebind::RowValue(Table::GetData(tablebind::StringKey(a)));
    }, "(string) -> " + rowClass);
  } else if constexpr (byInt) {
    script::FastForm fast;
    if constexpr (requires(int32_t k) { Table::PeekData(k); }) {
      fast.find = [](int32_t key, const std::type_info*& type) noexcept -> const void* {
        try {
          using Found = std::remove_cv_t<std::remove_pointer_t<decltype(Table::PeekData(key))>>;
          type = &typeid(Found);
          return Table::PeekData(key);
        } catch (...) {  // the ordinary path reports it
          return nullptr;
        }
      };
    }
    fast.lookup = [](int32_t key, const void*, engine::Value& out) noexcept {
      try {
        out = tablebind::RowValue(Table::GetData(key));
        return true;
      } catch (...) {  // the ordinary path reports it
        return false;
      }
    };
    c.Raw("GetData", [](AppDomain&, const engine::ValueList& a) {
      return tablebind::RowValue(Table::GetData(tablebind::IntKey(a)));
    }, "(int) -> " + rowClass, std::move(fast));
  }
  if constexpr (requires { Table::dataList(); }) {
    c.Raw("dataList", [](AppDomain&, const engine::ValueList& a) {
      if (!a.empty()) throw script::BindingError("takes no arguments, got " + std::to_string(a.size()));
      const auto& rows = Table::dataList();
      engine::ValueList out;
      out.reserve(rows.size());
      for (const auto& r : rows) out.push_back(tablebind::RowValue(r));
      return engine::Value(std::move(out));
    }, "() -> " + rowClass + "[]");
  }
  if constexpr (requires { Table::count(); }) {
    c.Raw("count", [](AppDomain&, const engine::ValueList& a) {
      if (!a.empty()) throw script::BindingError("takes no arguments, got " + std::to_string(a.size()));
      return engine::Value(static_cast<int32_t>(Table::count()));
    }, "() -> int");
  }
}

template <class Table>
void BindHasData(ClassBinding c) {
  if constexpr (requires(std::string_view k) { Table::HasData(k); }) {
    c.Raw("HasData", [](AppDomain&, const engine::ValueList& a) {
      return engine::Value(static_cast<bool>(Table::HasData(tablebind::StringKey(a))));
    }, "(string) -> bool");
  } else if constexpr (requires(int32_t k) { Table::HasData(k); }) {
    c.Raw("HasData", [](AppDomain&, const engine::ValueList& a) {
      return engine::Value(static_cast<bool>(Table::HasData(tablebind::IntKey(a))));
    }, "(int) -> bool");
  }
}

namespace tablebind {

// A column read in place for the fast form: numbers, bools and texts (a Vector3 takes the
// ordinary path). Texts the getter gives by value would not outlive the read, so they do too.
template <class R, class Read>
bool FillCell(const Read& read, script::FastResult& out) noexcept {
  using V = std::remove_cv_t<std::remove_reference_t<R>>;
  if constexpr (std::is_same_v<V, bool>) {
    out.kind = script::FastResult::Kind::Bool;
    out.b = read();
  } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
    out.kind = script::FastResult::Kind::Number;
    out.d = static_cast<double>(read());
  } else if constexpr ((std::is_same_v<V, std::string> && std::is_reference_v<R>) || std::is_same_v<V, std::string_view>) {
    out.kind = script::FastResult::Kind::Text;
    out.text = std::string_view(read());
  } else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) {
    out.kind = script::FastResult::Kind::Integer;
    out.i = static_cast<int32_t>(read());  // as CellValue gives it
  } else {
    return false;
  }
  return true;
}

template <class Row, class C, class R>
bool FastCell(const void* object, const void* data, script::FastResult& out) noexcept {
  using Get = R (C::*)() const;
  const auto& row = *static_cast<const Row*>(object);
  const Get get = *static_cast<const Get*>(data);
  return FillCell<R>([&]() -> R { return (row.*get)(); }, out);
}

// The same with the getter known at compile time, so the read is inlined. (GCC sees a
// constant member-function pointer called on a cast object as type punning; it is not.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstrict-aliasing"
#endif
template <class Row, auto Get>
bool FastCellOf(const void* object, const void*, script::FastResult& out) noexcept {
  const auto& row = *static_cast<const Row*>(object);
  using R = decltype((row.*Get)());
  return FillCell<R>([&]() -> R { return (row.*Get)(); }, out);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace tablebind

template <class Row, class C, class R>
void BindGetter(ClassBinding& c, const std::string& rowClass, const char* op, R (C::*get)() const,
                bool (*read)(const void*, const void*, script::FastResult&) noexcept = nullptr,
                bool field = false) {
  static_assert(std::is_base_of_v<C, Row>);
  using V = std::remove_cv_t<std::remove_reference_t<R>>;
  using Get = R (C::*)() const;
  script::FastForm fast;
  fast.type = &typeid(Row);
  fast.read = read ? read : &tablebind::FastCell<Row, C, R>;
  fast.data = std::make_shared<const Get>(get);
  fast.field = field;
  c.Raw(op, [get, &rowClass](AppDomain&, const engine::ValueList& a) {
    const auto* row = static_cast<const Row*>(tablebind::RowArgument(a, typeid(Row), rowClass));
    return tablebind::CellValue<V>((row->*get)());
  }, "(" + rowClass + ") -> " + (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view> ? "string"
                                 : std::is_same_v<V, float>                                            ? "float"
                                 : std::is_same_v<V, engine::Vector3>                                  ? "Vector3"
                                 : std::is_same_v<V, bool>                                             ? "bool"
                                                                                                       : "int"),
        std::move(fast));
}

// The getter as a template argument.
template <class Row, auto Get>
void BindGetter(ClassBinding& c, const std::string& rowClass, const char* op) {
  BindGetter<Row>(c, rowClass, op, Get, &tablebind::FastCellOf<Row, Get>);
}

// The generated form for a column: the getter, and the same read as a field of the row's
// handle (`hero.quality`), kept with the handle after its first read (a row's cells never
// change; a reload makes new rows, hence new handles).
template <class Row, auto Get>
void BindColumn(ClassBinding& c, const std::string& rowClass, const char* op) {
  BindGetter<Row>(c, rowClass, op, Get, &tablebind::FastCellOf<Row, Get>, true);
}

}  // namespace Tolvane::Script
