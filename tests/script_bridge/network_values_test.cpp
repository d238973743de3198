// The value lists, the answers that carry them, the server clock's dates and the server
// objects' properties, driven from Lua; wrong arguments come back as script errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixture.h"
#include "net/protocol.h"
#include "net/server_time_manager.h"
#include "objects/net_object.h"

namespace bridge_test {
namespace {

using engine::Value;
using engine::ValueList;
namespace qv = QVEngineProtocol;

// Passes values between Lua and the network-side types in both directions: quick lists with their
// readers and writers, protocol messages, server dates, object properties and startup step ids.
// Most NV functions gather their readings in a Lua table, which arrives in C++ as a value list and
// is joined into one comma-separated string, so a single comparison covers a whole sequence.
// Messages and the main player are prepared in C++ before the call. The table of wrong calls at
// the end checks that errors name the operation at fault.
constexpr std::string_view kValues = R"lua(
class("NV")
function NV.Lists()
  local out = {}
  local function note(v) out[#out + 1] = tostring(v) end
  local list = QuickList.New()
  QuickList.Add(list, 5)
  QuickList.Add(list, "five")
  note(QuickList.Count(list))
  note(QuickList.Get(list, 1))
  local w = QuickListWriter.New(nil)
  QuickListWriter.WriteNextInt32(w, 42)
  QuickListWriter.WriteNextString(w, "hi")
  QuickListWriter.WriteNextBool(w, true)
  QuickListWriter.WriteNextInt64(w, 1 << 40)
  local written = QuickListWriter.List(w)
  local r = QuickListReader.New(written)
  written, w = nil, nil
  collectgarbage()
  note(QuickListReader.Length(r))
  note(QuickListReader.ReadNextInt32(r))
  note(QuickListReader.ReadNextString(r))
  note(QuickListReader.ReadNextBool(r))
  note(QuickListReader.ReadNextInt64(r))
  note(QuickListReader.Position(r))
  QuickListReader.Seek(r, 0, 0)
  note(QuickListReader.ReadString(r, 1))
  local q = QuickListWapper.Create(nil)
  QuickListWapper.WriteInt(q, 3)
  QuickListWapper.WriteString(q, "three")
  local q2 = QuickListWapper.Create(QuickListWapper.List(q))
  note(QuickListWapper.ReadInt(q2) .. "/" .. QuickListWapper.ReadString(q2))
  local v = VarListWapper.CreateWapper()
  VarListWapper.WriteInt(v, 9)
  VarListWapper.WriteString(v, "nine")
  local items = QVEngineProtocol.VarList.Args(VarListWapper.VarList(v))
  note(#items)
  note(QVEngineProtocol.VarListItem.IntVal(items[1]) .. "/" .. QVEngineProtocol.VarListItem.StringVal(items[2]))
  return out
end

function NV.Answers(names, ack, err)
  local out = {}
  local function strings(list)
    local s = {}
    for _, item in ipairs(QVEngineProtocol.VarList.Args(list)) do s[#s + 1] = QVEngineProtocol.VarListItem.StringVal(item) end
    return table.concat(s, "/")
  end
  out[1] = strings(QVEngineProtocol.QueryRandomNameMsg.ManNameList(names))
  out[2] = strings(QVEngineProtocol.QueryRandomNameMsg.WomanNameList(names))
  out[3] = QVEngineProtocol.CreateRoleAckMsg.CreateRoleTime(ack)
  out[4] = strings(QVEngineProtocol.ServerErrorCodeMsg.ErrorMsgs(err))
  return out
end

function NV.Dates()
  local S, D = ServerTimeManager, System.DateTime
  local u = S.UtcDateTime(86400000 + 3600000)
  local s = S.ServerDateTime(86400000 + 3600000)
  local back = S.ConvertDateTimeToLong(s)
  local d = S.ConvertDoubleTimeToDate(2.5)
  return {D.Year(u) .. "-" .. D.Month(u) .. "-" .. D.Day(u) .. " " .. D.Hour(u), D.Hour(s), back,
          D.Year(d) .. "-" .. D.Month(d) .. "-" .. D.Day(d) .. " " .. D.Hour(d),
          tostring(S.UtcToServerDateTime(u) ~= nil), tostring(S.LocalDateTime(0) ~= nil)}
end

function NV.Entities()
  local E = EntityManager
  return {tostring(E.GetEntity(12345)), tostring(E.MainPlayerEntity()), #E.FindEntitiesByConfigID(2001001, 5),
          #E.GetEntityList("Name", "nobody"), tostring(E.IsMainPlayer(nil))}
end

function NV.Steps()
  local S = Tolvane.StartupContants
  return {S.game_start, S.update_success, S.Name(S.CG_end), S.Name(S.game_defined_step_min + 5), S.Name(1)}
end

function NV.Player()
  local p = NetObjectManager.MainPlayer()
  if p == nil then return {"none"} end
  NetObject.SetProperty(p, "Gold", 120)
  return {NetObject.ID(p), NetObject.ConfigID(p), NetObject.GetProperty(p, "Gold"), NetObject.GetProperty(p, "Missing", 7),
          NetObject.GetProperty(p, "Missing", 9), tostring(NetObject.HasProperty(p, "Gold")), NetObject.GetProperty(p, "Name", "x")}
end
)lua";

// Returns an empty string when the value is no list. An empty item after the first still brings
// its comma, so a list ending in an empty text joins to something like "game step,".
std::string Join(const Value& v) {
  std::string out;
  if (const auto* list = v.TryGet<ValueList>())
    for (const auto& e : *list) out += (out.empty() ? "" : ",") + e.ToString();
  return out;
}

// Builds a protocol list in which every item has both its type tag and its string value set. The
// items belong to the list, which is returned by value.
qv::VarList Strings(std::initializer_list<const char*> items) {
  qv::VarList l;
  for (const char* s : items) {
    auto* i = l.add_args();
    i->set_type(qv::VarListDataTypes::STRING);
    i->set_stringval(s);
  }
  return l;
}

class NetworkValuesTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // The notes helper and the NV functions are joined into one assembly text, since MakeDomain
    // loads a single assembly.
    MakeDomain(std::string(kNotes) + std::string(kValues));
  }
};

TEST_F(NetworkValuesTest, ListsReadersWritersAndWrappersFromLua) {
  // Indices into a quick list count from zero, so Get(list, 1) gives the second item, "five",
  // while the table from VarList.Args counts from one, as Lua tables do. After four reads the
  // position is 4. Seeking to 0 rewinds the reader, and ReadString(r, 1) then addresses the second
  // item, "hi", by index.
  script::CallResult r = domain->domain().InvokeStatic("NV", "Lists", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // The reader keeps the list it reads after the script dropped the list and its writer.
  EXPECT_EQ(Join(r.value), "2,five,4,42,hi,true,1099511627776,4,hi,3/three,2,9/nine");
}

TEST_F(NetworkValuesTest, AnswersGiveTheirListsAndFieldsToLua) {
  auto names = std::make_shared<qv::QueryRandomNameMsg>();
  *names->mutable_mannamelist() = Strings({"Aldo", "Bren"});
  *names->mutable_womannamelist() = Strings({"Cara"});
  auto ack = std::make_shared<qv::CreateRoleAckMsg>();
  // This time needs more than 32 bits, so an exact match shows that the field reaches Lua without
  // being cut short.
  ack->set_createroletime(1700000000123);
  auto err = std::make_shared<qv::ServerErrorCodeMsg>();
  *err->mutable_errormsgs() = Strings({"gold", "12"});
  // Each message travels as a shared payload, and Lua reads its fields through the bound
  // accessors.
  const Value args[] = {Value::Payload(names), Value::Payload(ack), Value::Payload(err)};
  script::CallResult r = domain->domain().InvokeStatic("NV", "Answers", args);
  ASSERT_TRUE(r.ok()) << r.error;
  // The script joins the strings of one list with a slash, which keeps them apart from the commas
  // that Join puts between the four answers.
  EXPECT_EQ(Join(r.value), "Aldo/Bren,Cara,1700000000123,gold/12");
}

TEST_F(NetworkValuesTest, TheServerClockGivesDatesToLua) {
  // The clock starts at 0 with the server zone eight hours ahead of UTC, so the expected dates do
  // not depend on the machine's own time zone.
  ServerTimeManager::SetServerTime(0, 8);
  script::CallResult r = domain->domain().InvokeStatic("NV", "Dates", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // 86400000 + 3600000 ms is one day and one hour, hence 1970-1-2 at 1 in UTC and at 1 + 8 = 9 on
  // the server. Converting the server date back gives the original 90000000. The double 2.5 is
  // counted in days from 1899-12-30, so it means noon on 1900-1-1. The local date is checked just
  // for being present, as its value would vary with the machine.
  EXPECT_EQ(Join(r.value), "1970-1-2 1,9,90000000,1900-1-1 12,true,true");
}

TEST_F(NetworkValuesTest, TheMainPlayersPropertiesFromLua) {
  NetObjectManager::Instance();
  // The first number is the object's ID and the second its config ID; the main player is later
  // chosen by that same 5.
  auto me = std::make_shared<NetObject>(5, 3001);
  me->SetProperty("Name", Value(std::string("Ana")));
  // The object has to be in the scene and named as main player before the script asks, or
  // NV.Player returns just "none".
  NetObjectManager::AddSceneObject(0, me);
  NetObjectManager::SetMainPlayerID(5);
  script::CallResult r = domain->domain().InvokeStatic("NV", "Player", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // A missing property read with a default keeps the first default.
  EXPECT_EQ(Join(r.value), "5,3001,120,7,7,true,Ana");
  // The number written from Lua is readable in C++ as an int32, so both sides work on the same
  // property.
  EXPECT_EQ(me->GetProperty<int32_t>("Gold", 0), 120);
}

TEST_F(NetworkValuesTest, EntityLookUpsAnswerNothingForAnEmptyScene) {
  script::CallResult r = domain->domain().InvokeStatic("NV", "Entities", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // The two zeros come from Lua's length operator, which would raise an error on nil, so the list
  // look-ups answer with empty lists while the single look-ups answer nil. IsMainPlayer accepts
  // nil and says false.
  EXPECT_EQ(Join(r.value), "nil,nil,0,0,false");
}

TEST_F(NetworkValuesTest, StartupStepIdsAreScriptConstants) {
  script::CallResult r = domain->domain().InvokeStatic("NV", "Steps", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // Name gives a known step its own name, gives the id five above game_defined_step_min the common
  // text "game step", and gives the unknown id 1 an empty text, which leaves the closing comma.
  EXPECT_EQ(Join(r.value), "1000,8110,CG_end,game step,");
}

// Each message is matched as a part of the error, so an entry may stop early, as the one ending in
// "(bool" does. Writers and readers made with New(nil) are usable but empty, so their errors
// concern the value, the origin or the read itself. In the SetSelectEffect entry the object is
// null too, yet the error is about argument 2: the argument's type is checked before the object is
// tested for null.
const WrongCall kWrongCalls[] = {
    {"QuickList.Get(QuickList.New(), 0)", "QuickList.Get: index 0 outside the 0 items"},
    {"QuickList.Get(nil, 0)", "QuickList.Get: the object is null"},
    {"QuickList.Add(QuickList.New())", "'QuickList.Add' takes 2 argument(s), got 1"},
    {"QuickListWriter.WriteNextInt8(QuickListWriter.New(nil), 300)", "300 is outside int8"},
    {"QuickListWriter.WriteNextUInt32(QuickListWriter.New(nil), -1)", "-1 is outside uint32"},
    {"QuickListReader.Seek(QuickListReader.New(nil), 0, 5)", "seek origin 0, 1 or 2 expected, got 5"},
    {"QuickListReader.ReadNextInt32(QuickListReader.New(nil))", "QuickListReader.ReadNextInt32"},
    {"QuickListReader.ReadInt32('r', 0)", "bad argument #1 to 'QuickListReader.ReadInt32'"},
    {"QVEngineProtocol.VarList.Args(nil)", "QVEngineProtocol.VarList.Args: the list is null"},
    {"QVEngineProtocol.VarListItem.StringVal(QuickList.New())", "bad argument #1 to 'QVEngineProtocol.VarListItem.StringVal'"},
    {"System.DateTime.Year(nil)", "System.DateTime.Year: the date is null"},
    {"ServerTimeManager.UtcDateTime('x')", "bad argument #1 to 'ServerTimeManager.UtcDateTime'"},
    {"NetObject.GetProperty(nil, 'x')", "NetObject.GetProperty: the object is null"},
    {"NetObject.ID(nil)", "NetObject.ID: the object is null"},
    {"BaseEntity.ID(nil)", "BaseEntity.ID: the entity is null"},
    {"BaseEntity.SetSelectEffect(nil, 'yes')", "bad argument #2 to 'BaseEntity.SetSelectEffect' (bool"},
    {"EntityManager.GetEntity('x')", "bad argument #1 to 'EntityManager.GetEntity'"},
};

TEST_F(NetworkValuesTest, WrongArgumentsAreScriptErrorsNamingTheOperation) {
  // Every statement runs as a class of its own, so one failing call does not keep the next from
  // running.
  ExpectScriptErrors(kWrongCalls);
}

}  // namespace
}  // namespace bridge_test
