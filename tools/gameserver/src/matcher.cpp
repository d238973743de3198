// Field patterns and custom-message arguments of scenarios.
#include <google/protobuf/descriptor.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "C2S.pb.h"
#include "S2C.pb.h"
#include "VarList.pb.h"
#include "scenario_data.h"

namespace gameserver {
namespace {

namespace pb = google::protobuf;
namespace qv = QVEngineProtocol;
using json = nlohmann::json;

// Indexed by the numeric type of a VarList item: TypeByName returns the position, and ParseArg,
// MatchArgs and BuildArgs use that position as the type number. Reordering or inserting a name
// shifts the meaning of the literal cases 0 to 9 further down, and the bound 10 is repeated in
// TypeByName and TypeName.
constexpr const char* kTypeNames[] = {"UNKNOWN", "BYTE", "WORD", "DWORD", "QWORD", "FLOAT", "DOUBLE", "STRING", "OBJECT", "USER_DATA"};

// Linear and case-sensitive, so "dword" gives -1 while "DWORD" gives 3. In an ArgPattern, -1 means
// that the type is left open, so ParseArg has to refuse this result for a type that was written
// out.
int TypeByName(std::string_view name) {
  for (int i = 0; i < 10; ++i)
    if (name == kTypeNames[i]) return i;
  return -1;
}

// Tries the name from the .proto first, then the JSON name, so a field foo_bar is also found as
// fooBar. CheckPattern and MatchFields both resolve keys here, which is why a key that passed the
// check finds the same field when matching.
const pb::FieldDescriptor* FindField(const pb::Descriptor* type, const std::string& name) {
  if (const pb::FieldDescriptor* f = type->FindFieldByName(name)) return f;
  for (int i = 0; i < type->field_count(); ++i)
    if (type->field(i)->json_name() == name) return type->field(i);
  return nullptr;
}

// Reads a whole number from a JSON integer or from a decimal string, since protobuf's JSON form
// writes 64-bit integers as strings. Floats give nullopt, even 3.0, and so does anything outside
// int64.
std::optional<int64_t> IntOf(const json& v) {
  if (v.is_number_integer()) {
    // Values above the int64 maximum must be stopped before the get below, which would turn
    // 18446744073709551615 into -1.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return v.get<int64_t>();
  }
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    int64_t out = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole string has to be consumed: "-12" gives -12, while "12a" stops at the letter and is
    // refused. A leading plus sign or space is refused as well.
    if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return out;
  }
  return std::nullopt;
}

// Checks only that the JSON kind suits the field, without looking at any message. MatchScalar
// relies on it: its typed get calls throw on a wrong kind, and its enum lookup dereferences the
// result for the name.
bool CheckScalarShape(const pb::FieldDescriptor* f, const json& v, const std::string& path, std::string* error) {
  // Null fits every scalar, because MatchScalar reads it as zero, false or the empty string.
  if (v.is_null()) return true;
  bool ok = false;
  switch (f->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_INT32:
    case pb::FieldDescriptor::CPPTYPE_INT64:
    case pb::FieldDescriptor::CPPTYPE_UINT32:
    case pb::FieldDescriptor::CPPTYPE_UINT64: ok = IntOf(v).has_value(); break;
    case pb::FieldDescriptor::CPPTYPE_FLOAT:
    case pb::FieldDescriptor::CPPTYPE_DOUBLE: ok = v.is_number(); break;
    case pb::FieldDescriptor::CPPTYPE_BOOL: ok = v.is_boolean(); break;
    case pb::FieldDescriptor::CPPTYPE_STRING: ok = v.is_string(); break;
    // An enum takes any whole number, even one without a name, but a string has to be one of the
    // declared value names.
    case pb::FieldDescriptor::CPPTYPE_ENUM:
      ok = v.is_number_integer() || (v.is_string() && f->enum_type()->FindValueByName(v.get<std::string>()) != nullptr);
      break;
    case pb::FieldDescriptor::CPPTYPE_MESSAGE: ok = false; break;
  }
  if (!ok) *error = path + ": " + v.dump() + " does not fit a field of type " + f->type_name();
  return ok;
}

// Checks one value, either a singular field or one element of a list. Sub-messages recurse into
// CheckPattern, so nesting of any depth is covered.
bool CheckValue(const pb::FieldDescriptor* f, const json& v, const std::string& path, std::string* error) {
  if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
    if (v.is_null()) return true;
    return CheckPattern(f->message_type(), v, path, error);
  }
  return CheckScalarShape(f, v, path, error);
}

// Compares one scalar with its expected value through reflection; index counts only for repeated
// fields, and singular callers pass 0. The pattern must have passed CheckPattern before. On a
// mismatch, why receives the path, the actual value and the expected JSON.
bool MatchScalar(const pb::Message& m, const pb::FieldDescriptor* f, int index, const json& v, const std::string& path,
                 std::string* why) {
  const pb::Reflection* r = m.GetReflection();
  const bool rep = f->is_repeated();
  auto fail = [&](const std::string& actual) {
    *why = path + " is " + actual + ", expected " + v.dump();
    return false;
  };
  switch (f->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_INT32:
    case pb::FieldDescriptor::CPPTYPE_INT64:
    case pb::FieldDescriptor::CPPTYPE_UINT32:
    case pb::FieldDescriptor::CPPTYPE_UINT64: {
      // All four integer kinds are widened to int64, so one comparison and one error text serve
      // them all.
      int64_t actual = 0;
      if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT32) actual = rep ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f);
      else if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64) actual = rep ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f);
      else if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_UINT32) actual = rep ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f);
      else actual = static_cast<int64_t>(rep ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f));
      const int64_t expected = v.is_null() ? 0 : IntOf(v).value_or(0);
      return actual == expected || fail(std::to_string(actual));
    }
    case pb::FieldDescriptor::CPPTYPE_FLOAT: {
      const float actual = rep ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f);
      // The expected number is narrowed to float first. JSON 0.1 is read as a double, which
      // differs from the float 0.1 when both are compared as doubles, so without the cast a
      // correct field would not match.
      const float expected = v.is_null() ? 0.0f : static_cast<float>(v.get<double>());
      return actual == expected || fail(std::to_string(actual));
    }
    case pb::FieldDescriptor::CPPTYPE_DOUBLE: {
      const double actual = rep ? r->GetRepeatedDouble(m, f, index) : r->GetDouble(m, f);
      const double expected = v.is_null() ? 0.0 : v.get<double>();
      return actual == expected || fail(std::to_string(actual));
    }
    case pb::FieldDescriptor::CPPTYPE_BOOL: {
      const bool actual = rep ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f);
      const bool expected = v.is_null() ? false : v.get<bool>();
      return actual == expected || fail(actual ? "true" : "false");
    }
    case pb::FieldDescriptor::CPPTYPE_STRING: {
      const std::string actual = rep ? r->GetRepeatedString(m, f, index) : r->GetString(m, f);
      const std::string expected = v.is_null() ? std::string() : v.get<std::string>();
      return actual == expected || fail(json(actual).dump());
    }
    case pb::FieldDescriptor::CPPTYPE_ENUM: {
      const int actual = rep ? r->GetRepeatedEnumValue(m, f, index) : r->GetEnumValue(m, f);
      // Null keeps the 0 set here. A name is turned into its number, so the comparison is on
      // numbers and also works when the message holds a value that the enum does not name.
      int expected = 0;
      if (v.is_number_integer()) expected = v.get<int>();
      else if (v.is_string()) expected = f->enum_type()->FindValueByName(v.get<std::string>())->number();
      if (actual == expected) return true;
      const pb::EnumValueDescriptor* named = f->enum_type()->FindValueByNumber(actual);
      return fail(named ? named->name() : std::to_string(actual));
    }
    case pb::FieldDescriptor::CPPTYPE_MESSAGE: break;
  }
  *why = path + ": not a scalar";
  return false;
}

// The type of the received item, not that of the pattern, picks the comparison. An untyped
// expected 5 therefore matches a DWORD 5, a QWORD 5 and a FLOAT 5.0 alike.
bool MatchItemValue(const qv::VarListItem& item, const json& v, const std::string& path, std::string* why) {
  bool ok = false;
  std::string actual;
  switch (item.type()) {
    case qv::BYTE:
    case qv::WORD:
    // IntOf gives an optional, and an empty one equals no number, so a value that is not an
    // integer fails here instead of matching 0. A numeric string passes: "5" matches the integer
    // 5.
    case qv::DWORD: ok = IntOf(v) == item.intval(); actual = std::to_string(item.intval()); break;
    case qv::QWORD:
    case qv::OBJECT: ok = IntOf(v) == item.int64val(); actual = std::to_string(item.int64val()); break;
    case qv::FLOAT: ok = v.is_number() && static_cast<float>(v.get<double>()) == item.floatval(); actual = std::to_string(item.floatval()); break;
    case qv::DOUBLE: ok = v.is_number() && v.get<double>() == item.doubleval(); actual = std::to_string(item.doubleval()); break;
    case qv::STRING: ok = v.is_string() && v.get<std::string>() == item.stringval(); actual = json(item.stringval()).dump(); break;
    // Items of the remaining types have no value to compare here, so only an expected null matches
    // them.
    default: ok = v.is_null(); actual = "no value"; break;
  }
  if (!ok) *why = path + " is " + actual + ", expected " + v.dump();
  return ok;
}

}  // namespace

// Numbers outside the table give "?" so that an error text can be built for any type number.
const char* TypeName(int varListType) {
  return varListType >= 0 && varListType < 10 ? kTypeNames[varListType] : "?";
}

// Validates a pattern against the message type alone, so that mistakes surface while a scenario is
// parsed and not when a message arrives. It stops at the first problem and names it by path, such
// as a.b[1].c.
bool CheckPattern(const pb::Descriptor* type, const json& pattern, const std::string& path, std::string* error) {
  if (pattern.is_null()) return true;
  if (!pattern.is_object()) {
    *error = path + ": expected an object of the fields of " + type->name();
    return false;
  }
  for (auto it = pattern.begin(); it != pattern.end(); ++it) {
    const std::string sub = path.empty() ? it.key() : path + "." + it.key();
    const pb::FieldDescriptor* f = FindField(type, it.key());
    if (!f) {
      *error = sub + ": " + type->name() + " has no such field";
      return false;
    }
    if (f->is_repeated()) {
      // Null for a repeated field means an empty list; MatchFields counts it as 0 elements.
      if (it->is_null()) continue;
      if (!it->is_array()) {
        *error = sub + ": a repeated field takes a list";
        return false;
      }
      for (size_t i = 0; i < it->size(); ++i)
        if (!CheckValue(f, (*it)[i], sub + "[" + std::to_string(i) + "]", error)) return false;
    } else if (!CheckValue(f, *it, sub, error)) {
      return false;
    }
  }
  return true;
}

// Looks only at the fields the pattern names; all others may hold anything. It expects a pattern
// that CheckPattern accepted for the same message type. The first mismatch ends the walk and is
// described in why.
bool MatchFields(const pb::Message& message, const json& pattern, const std::string& path, std::string* why) {
  if (pattern.is_null()) return true;
  const pb::Reflection* r = message.GetReflection();
  for (auto it = pattern.begin(); it != pattern.end(); ++it) {
    const std::string sub = path.empty() ? it.key() : path + "." + it.key();
    const pb::FieldDescriptor* f = FindField(message.GetDescriptor(), it.key());
    if (!f) {
      *why = sub + ": no such field";
      return false;
    }
    if (f->is_repeated()) {
      const size_t have = static_cast<size_t>(r->FieldSize(message, f));
      // Lists are compared at full length and in order: [1, 2] matches neither [1, 2, 3] nor [2,
      // 1].
      const size_t want = it->is_null() ? 0 : it->size();
      if (have != want) {
        *why = sub + " has " + std::to_string(have) + " elements, expected " + std::to_string(want);
        return false;
      }
      for (size_t i = 0; i < want; ++i) {
        const std::string at = sub + "[" + std::to_string(i) + "]";
        const int idx = static_cast<int>(i);
        // A null element in a list of messages matches any element, since MatchFields accepts a
        // null pattern at once. A null element in a list of scalars stands for the zero value
        // instead.
        if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
          if (!MatchFields(r->GetRepeatedMessage(message, f, idx), (*it)[i], at, why)) return false;
        } else if (!MatchScalar(message, f, idx, (*it)[i], at, why)) {
          return false;
        }
      }
    } else if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
      // Singular sub-messages have presence, so null means absent here, while an empty object asks
      // only that the message be present. Scalars are compared by value without asking for
      // presence.
      const bool present = r->HasField(message, f);
      if (it->is_null()) {
        if (present) {
          *why = sub + " is present, expected absent";
          return false;
        }
        continue;
      }
      if (!present) {
        *why = sub + " is absent";
        return false;
      }
      if (!MatchFields(r->GetMessage(message, f), *it, sub, why)) return false;
    } else if (!MatchScalar(message, f, 0, *it, sub, why)) {
      return false;
    }
  }
  return true;
}

// Turns one JSON argument into an ArgPattern. With expectation true it describes what to match and
// may leave the type (-1) or the value (anyValue) open. With false it describes what to send, so a
// type has to be chosen now, or left to the copied argument (-2).
bool ParseArg(const json& j, bool expectation, ArgPattern* out, std::string* error) {
  *out = ArgPattern{};
  if (j.is_object()) {
    std::string typeName;
    json value;
    bool hasValue = false;
    // The long form {"type": "DWORD", "value": 5} is told apart from the short form {"DWORD": 5}
    // by its "type" key. At most these two keys are allowed, so a stray third one is an error.
    if (j.contains("type")) {
      if (!j["type"].is_string() || j.size() > 2 || (j.size() == 2 && !j.contains("value"))) {
        *error = "argument " + j.dump() + ": expected {\"type\": NAME, \"value\": V}";
        return false;
      }
      typeName = j["type"].get<std::string>();
      hasValue = j.contains("value");
      if (hasValue) value = j["value"];
    } else if (j.size() == 1) {
      typeName = j.begin().key();
      value = j.begin().value();
      hasValue = true;
    } else {
      *error = "argument " + j.dump() + ": expected {TYPE: value}";
      return false;
    }
    out->type = TypeByName(typeName);
    if (out->type < 0) {
      *error = "argument " + j.dump() + ": unknown value type " + typeName;
      return false;
    }
    // A missing value and "*" mean the same: any value of the given type. A literal "*" can
    // therefore not be expected as string content.
    if (!hasValue || (value.is_string() && value.get<std::string>() == "*")) {
      // UNKNOWN (0) and USER_DATA (9) are sent without a value, so they are the two types that may
      // omit it.
      if (!expectation && out->type != 0 && out->type != 9) {
        *error = "argument " + j.dump() + ": a sent argument needs a value";
        return false;
      }
      out->anyValue = true;
      return true;
    }
    out->value = value;
  } else if (j.is_string() && j.get<std::string>() == "*") {
    if (!expectation) {
      *error = "argument \"*\" only matches, it cannot be sent";
      return false;
    }
    out->anyValue = true;
    return true;
  } else if (j.is_number_integer()) {
    // A bare integer is sent as DWORD. In an expectation the type stays open, and MatchItemValue
    // decides by the item received.
    out->type = expectation ? -1 : 3;
    out->value = j;
  } else if (j.is_number()) {
    out->type = expectation ? -1 : 6;
    out->value = j;
  } else if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // A bare string to send becomes QWORD for $now, takes the type of its source (-2) for $argN,
    // and is a STRING otherwise.
    out->type = expectation ? -1 : (s == "$now" ? 4 : s.starts_with("$arg") ? -2 : 7);
    out->value = j;
  } else {
    *error = "argument " + j.dump() + ": expected a number, a string or {TYPE: value}";
    return false;
  }
  const json& v = out->value;
  // Every string that begins with a dollar sign is treated as a placeholder, whether bare or
  // inside {TYPE: value}, so a misspelt one is an error and is not sent as text.
  if (v.is_string() && v.get<std::string>().starts_with("$")) {
    const std::string& s = v.get_ref<const std::string&>();
    int n = 0;
    // N counts from 1 and must fill the rest of the string: "$arg12" gives 12, while "$arg",
    // "$arg0" and "$arg1x" are refused. A number too large for int leaves n at 0 and is refused
    // too.
    const bool argRef = s.size() > 4 && s.starts_with("$arg") &&
                        std::from_chars(s.data() + 4, s.data() + s.size(), n).ptr == s.data() + s.size() && n >= 1;
    if (expectation || (s != "$now" && !argRef)) {
      *error = "argument " + j.dump() + ": unknown placeholder (sent arguments know $now and $argN)";
      return false;
    }
    // The time is in milliseconds and would not fit the 32-bit types, so only QWORD (4) and OBJECT
    // (8), both stored as int64, may carry it.
    if (s == "$now" && out->type != 4 && out->type != 8) {
      *error = "argument " + j.dump() + ": $now is a 64-bit value (QWORD)";
      return false;
    }
    return true;
  }
  bool fits = true;
  switch (out->type) {
    case -1: fits = true; break;
    case 1:
    case 2:
    // BYTE, WORD and DWORD share the 32-bit intval, so the limit is that of int32. A bare
    // 3000000000 to send defaults to DWORD and fails here; written as {"QWORD": 3000000000} it
    // passes.
    case 3: fits = IntOf(v).has_value() && *IntOf(v) >= std::numeric_limits<int32_t>::min() && *IntOf(v) <= std::numeric_limits<int32_t>::max(); break;
    case 4:
    case 8: fits = IntOf(v).has_value(); break;
    case 5:
    case 6: fits = v.is_number(); break;
    case 7: fits = v.is_string(); break;
    default: fits = v.is_null(); break;
  }
  if (!fits) *error = "argument " + j.dump() + ": the value does not fit " + TypeName(out->type);
  return fits;
}

// Compares the arguments behind the command, by count, then type, then value. The command itself
// sits at position 0 and is read by CommandOf.
bool MatchArgs(const qv::VarList& list, const std::vector<ArgPattern>& args, std::string* why) {
  // Leaves the command out of the count: a list of 3 items has 2 arguments. An empty list has
  // none, and the test keeps the unsigned subtraction from wrapping.
  const size_t have = list.args_size() > 0 ? static_cast<size_t>(list.args_size()) - 1 : 0;
  if (have != args.size()) {
    *why = "the message has " + std::to_string(have) + " arguments, expected " + std::to_string(args.size());
    return false;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    // Shifted by one to skip the command, so args[0] meets item 1, which error texts call argument
    // 1 and $arg1 refers to.
    const qv::VarListItem& item = list.args(static_cast<int>(i + 1));
    const ArgPattern& a = args[i];
    const std::string path = "argument " + std::to_string(i + 1);
    if (a.type >= 0 && item.type() != a.type) {
      *why = path + " has type " + TypeName(item.type()) + ", expected " + TypeName(a.type);
      return false;
    }
    if (!a.anyValue && !MatchItemValue(item, a.value, path, why)) return false;
  }
  return true;
}

// Gives the first item of a client or server custom message. Other messages and empty argument
// lists have no command and give nullopt, which keeps them apart from a command of 0.
std::optional<int32_t> CommandOf(const pb::Message& message) {
  const qv::VarList* list = nullptr;
  if (auto* c = dynamic_cast<const qv::ClientCustomMsg*>(&message)) list = &c->customargs();
  else if (auto* s = dynamic_cast<const qv::ServerCustomMsg*>(&message)) list = &s->customargs();
  if (!list || list->args_size() == 0) return std::nullopt;
  return list->args(0).intval();
}

// Builds the list to send: the command first, then each argument with its placeholders resolved.
// The patterns must come from ParseArg with expectation false. As out is cleared first, it must
// not be the list lastClientArgs points to, and after a false return it holds only part of the
// arguments.
bool BuildArgs(int32_t command, const std::vector<ArgPattern>& args, const qv::VarList* lastClientArgs, int64_t nowMs,
               qv::VarList* out, std::string* error) {
  out->Clear();
  qv::VarListItem* head = out->add_args();
  head->set_type(qv::DWORD);
  head->set_intval(command);
  for (const ArgPattern& a : args) {
    qv::VarListItem* item = out->add_args();
    json v = a.value;
    int type = a.type;
    if (v.is_string() && v.get<std::string>() == "$now") {
      v = nowMs;
    } else if (v.is_string() && v.get<std::string>().starts_with("$arg")) {
      const std::string& s = v.get_ref<const std::string&>();
      int n = 0;
      std::from_chars(s.data() + 4, s.data() + s.size(), n);
      // Position 0 is the command, so N can be used as the index directly. A list of 3 items
      // offers $arg1 and $arg2; $arg3 is an error, as is any reference before a client list
      // exists.
      if (!lastClientArgs || n >= lastClientArgs->args_size()) {
        *error = s + ": the last matched client custom message has no argument " + std::to_string(n);
        return false;
      }
      const qv::VarListItem& src = lastClientArgs->args(n);
      // Without a type of its own, or with the same one, the item is copied whole. Otherwise only
      // its value is taken over and written again under the requested type below.
      if (type == -2 || type == src.type()) {
        *item = src;
        continue;
      }
      switch (src.type()) {
        case qv::QWORD:
        case qv::OBJECT: v = src.int64val(); break;
        case qv::FLOAT: v = src.floatval(); break;
        case qv::DOUBLE: v = src.doubleval(); break;
        case qv::STRING: v = src.stringval(); break;
        default: v = src.intval(); break;
      }
    }
    item->set_type(static_cast<qv::VarListDataTypes>(type));
    // Converts a referenced value to the requested type: a DWORD 7 becomes "7" as STRING, and a
    // string "12" becomes 12 as DWORD. What cannot be read as a number gives 0.
    switch (type) {
      case 1:
      case 2:
      case 3: item->set_intval(static_cast<int32_t>(IntOf(v).value_or(0))); break;
      case 4:
      case 8: item->set_int64val(IntOf(v).value_or(0)); break;
      case 5: item->set_floatval(v.is_number() ? static_cast<float>(v.get<double>()) : 0.0f); break;
      case 6: item->set_doubleval(v.is_number() ? v.get<double>() : 0.0); break;
      case 7: item->set_stringval(v.is_string() ? v.get<std::string>() : v.dump()); break;
      default: break;
    }
  }
  return true;
}

}  // namespace gameserver
