/*
 * Turns short literals into protocol messages and turns what an object holds back into text, so a
 * test can compare states as strings. Declare comes first, because the later messages name
 * properties and records by their position in its lists. Int and Text make single values, which
 * AttrsOf, IntCells and CellAt pack into the messages a NetObject takes. StateOf and RecordLog
 * show the outcome as stored state and as notifications. The fixtures at the end supply the
 * console, the event bus and the services the objects reach through the current scope.
 */
#pragma once
// Declarations, server messages and recording callbacks for the object-model tests.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/current.h"
#include "core/game_event_manager.h"
#include "engine_testing/console_fixture.h"
#include "objects/net_object.h"
#include "objects/object_services.h"
#include "objects/server_engine_data_manager.h"

namespace qv = QVEngineProtocol;

inline constexpr auto kAdd = SERVER_CUSTOM_MESSAGE_ENUM::SERVER_CUSTOMMSG_VIRTUAL_RECORD_ADD;
inline constexpr auto kFinish = SERVER_CUSTOM_MESSAGE_ENUM::SERVER_CUSTOMMSG_VIRTUAL_RECORD_FINISH;
inline constexpr auto kClear = SERVER_CUSTOM_MESSAGE_ENUM::SERVER_CUSTOMMSG_VIRTUAL_RECORD_CLEAR;

// The column count can be set apart from the types, to declare a record whose two numbers
// disagree, such as five columns with two types.
struct RecDecl {
  std::string name;
  std::vector<int> types;
  int cols = -1;  // -1: as many as types
};

// The order of the lists gives the indexes, starting at 0. Without recs an empty record table is
// still declared.
inline void Declare(const std::vector<std::pair<std::string, int>>& props, const std::vector<RecDecl>& recs = {}) {
  qv::DeclareAttrDictMsg p;
  for (auto& [name, type] : props) {
    auto* e = p.add_attrtable();
    e->set_attrname(name);
    e->set_attrtype(static_cast<qv::VarListDataTypes>(type));
  }
  NetObject::DeclareProperties(p.attrtable());
  qv::DeclareRecDictMsg r;
  for (auto& d : recs) {
    auto* e = r.add_recdict();
    e->set_recname(d.name);
    // A count of 0 is passed on as it is; a negative one falls back to the number of types.
    e->set_reccolcnt(d.cols >= 0 ? d.cols : static_cast<int>(d.types.size()));
    for (int t : d.types) e->add_reccoltypes(static_cast<qv::VarListDataTypes>(t));
  }
  NetObject::DeclareRecords(r.recdict());
}

inline qv::VarData Int(int32_t v) {
  qv::VarData d;
  d.set_intval(v);
  return d;
}
inline qv::VarData Text(const std::string& s) {
  qv::VarData d;
  d.set_stringval(s);
  return d;
}

using Attrs = google::protobuf::RepeatedPtrField<qv::SetAttrEntry>;
// Indexes go in unchecked and in the given order, so a test can send -1 or 99, or place a good
// entry before a bad one.
inline Attrs AttrsOf(const std::vector<std::pair<int, qv::VarData>>& entries) {
  Attrs out;
  for (auto& [idx, data] : entries) {
    auto* e = out.Add();
    e->set_attridx(idx);
    *e->mutable_attrdata() = data;
  }
  return out;
}

using Cells = google::protobuf::RepeatedPtrField<qv::VarData>;
// A flat list without row bounds: with two columns, {1, 2, 3, 4} stands for the rows 1,2 and 3,4.
inline Cells IntCells(std::vector<int32_t> values) {
  Cells out;
  for (int32_t v : values) *out.Add() = Int(v);
  return out;
}

inline qv::SetRecEntry CellAt(int32_t row, int32_t column, qv::VarData v) {
  qv::SetRecEntry e;
  e.set_row(row);
  e.set_column(column);
  *e.mutable_attrvalue() = v;
  return e;
}

// Each item keeps its own kind, so text can stand where a handler expects a number.
inline BoxedList ListOf(std::vector<engine::Value> items) {
  BoxedList l;
  for (auto& v : items) l.Add(std::move(v));
  return l;
}

// Records every record notification as "<tag> <change> <row> <column>".
struct RecordLog {
  // The callback points back to this log, so the log must stay in place for as long as an object
  // may call it.
  std::vector<std::string> lines;
  NetObjectRecordChangeCallback Callback(const std::string& tag) {
    return [this, tag](NetObject*, const std::string&, NetObjectRecordChangeTypes t, int32_t row, int32_t col,
                       const NetValue&) {
      lines.push_back(tag + " " + std::to_string(static_cast<int>(t)) + " " + std::to_string(row) + " " +
                      std::to_string(col));
    };
  }
};

inline std::string CellsText(const RecordRowPtr& r) {
  if (!r) return "-";
  std::string row;
  for (auto& c : *r) {
    if (!row.empty()) row += ",";
    row += c.IsNone() ? "." : c.ToString();
  }
  return row;
}

// The ints of a record, row by row ("-" for an absent row, "." for a none cell).
inline std::string RowsText(const RecordRows* rows) {
  // A missing record gives "none", while one that is held but has no rows gives an empty text.
  if (!rows) return "none";
  std::string out;
  for (auto& r : *rows) {
    if (!out.empty()) out += "|";
    out += CellsText(r);
  }
  return out;
}

// What an object holds, as text: its properties by name, then the named records.
inline std::string StateOf(const NetObject& o, const std::vector<std::string>& recordNames = {}) {
  // Sorted by name, so two states compare equal whatever order the properties are stored in.
  std::map<std::string, std::string> props;
  for (auto& [k, v] : o.Properties()) props[k] = std::string(NetValueKindName(v.Kind())) + ":" + v.ToString();
  std::string out;
  for (auto& [k, v] : props) out += k + "=" + v + ";";
  // The server's rows come first, then the client's. Rows 1,2 and 3,4 with no client record give
  // "Items[1,2|3,4][none];".
  for (auto& r : recordNames) out += r + "[" + RowsText(o.ServerRecord(r)) + "][" + RowsText(o.ClientRecord(r)) + "];";
  return out;
}

// Records scene events on either base.
template <class Base>
class ObjectsTestOn : public Base {
 protected:
  // Events 43 to 46 as "<id> <arg0>[ <arg1>]".
  std::vector<std::string>& RecordSceneEvents() {
    for (auto id : {GameEventTypes::AddNetScene, GameEventTypes::RemoveNetScene, GameEventTypes::AddSceneObject,
                    GameEventTypes::RemoveSceneObject}) {
      GameEventManager::RegisterEvent(id, [this](GameEventTypes e, const engine::ValueList& args) {
        std::string line = std::to_string(static_cast<int>(e));
        // A payload argument is shown by a fixed word, so the expected lines need not know its
        // text.
        for (auto& a : args) line += " " + (a.kind() == engine::ValueKind::Payload ? std::string("scene") : a.ToString());
        sceneEvents.push_back(line);
      });
    }
    // A reference to the live list: events raised later appear in it too.
    return sceneEvents;
  }
  std::vector<std::string> sceneEvents;
};

// Properties and records need no world: each test hands them its own event bus and object
// services.
class ObjectsTest : public ObjectsTestOn<engine::testing::ConsoleFixture> {
 protected:
  // Each scope is declared after the object it makes current. Members are destroyed in reverse
  // order, so a scope ends before its object does.
  GameEventBus bus_;
  Tolvane::CurrentScope<GameEventBus> busScope_{bus_};
  ObjectServices services_;
  Tolvane::CurrentScope<ObjectServices> servicesScope_{services_};
};

