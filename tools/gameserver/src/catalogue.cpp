#include "gameserver/catalogue.h"

#include <google/protobuf/util/json_util.h>

#include <array>
#include <limits>

#include "C2S.pb.h"
#include "S2C.pb.h"
#include "VarList.pb.h"

namespace gameserver {
namespace {

namespace pb = google::protobuf;
namespace qv = QVEngineProtocol;

struct Row {
  uint8_t opcode;
  const pb::Message* prototype;
};

const std::array<Row, 9>& ClientRows() {
  static const std::array<Row, 9> rows = {{
      {2, &qv::CreateRoleRequestMsg::default_instance()},
      {3, &qv::DeleteRoleRequestMsg::default_instance()},
      {4, &qv::ChooseRoleRequestMsg::default_instance()},
      {5, &qv::ClientReadyMsg::default_instance()},
      {6, &qv::ClientCustomMsg::default_instance()},
      {7, &qv::LoginRequestWithSessionMsg::default_instance()},
      {8, &qv::ClientQueryRandomNameMsg::default_instance()},
      {9, &qv::AckSrvTimeChkMsg::default_instance()},
      {10, &qv::UseTransferCodeRequestMsg::default_instance()},
  }};
  return rows;
}

// Plain opcodes first, so a type's first row is its uncompressed opcode.
const std::array<Row, 38>& ServerRows() {
  static const std::array<Row, 38> rows = {{
      {101, &qv::LoginSuccessMsg::default_instance()},
      {102, &qv::DeclareAttrDictMsg::default_instance()},
      {103, &qv::DeclareRecDictMsg::default_instance()},
      {104, &qv::EnterSceneMsg::default_instance()},
      {106, &qv::AddSceneObjectMsg::default_instance()},
      {107, &qv::RemoveSceneObjectMsg::default_instance()},
      {108, &qv::SetSceneAttrMsg::default_instance()},
      {109, &qv::SetObjectAttrMsg::default_instance()},
      {110, &qv::CreateCViewMsg::default_instance()},
      {111, &qv::DeleteCViewMsg::default_instance()},
      {112, &qv::SetViewAttrMsg::default_instance()},
      {113, &qv::CViewAddMsg::default_instance()},
      {114, &qv::CViewRemoveMsg::default_instance()},
      {115, &qv::ObjInCViewPosChangeMsg::default_instance()},
      {116, &qv::RecAddRowMsg::default_instance()},
      {117, &qv::RecRmRowMsg::default_instance()},
      {118, &qv::RecChangeMsg::default_instance()},
      {119, &qv::ClearRecMsg::default_instance()},
      {124, &qv::ServerCustomMsg::default_instance()},
      {125, &qv::LocateObjMsg::default_instance()},
      {130, &qv::SetMultiObjAttrsMsg::default_instance()},
      {131, &qv::AddMoreObjectMsg::default_instance()},
      {132, &qv::RemoveMoreObjectMsg::default_instance()},
      {133, &qv::ServerErrorCodeMsg::default_instance()},
      {134, &qv::TimeChkMsg::default_instance()},
      {135, &qv::LoginQueueMsg::default_instance()},
      {136, &qv::LoginTokenMsg::default_instance()},
      {137, &qv::QueryRandomNameMsg::default_instance()},
      {138, &qv::SyncPlayerDataEndMsg::default_instance()},
      {139, &qv::SyncVisualDataEndMsg::default_instance()},
      {140, &qv::CreateRoleAckMsg::default_instance()},
      {141, &qv::ChooseRoleAckMsg::default_instance()},
      {201, &qv::AddSceneObjectMsg::default_instance()},
      {202, &qv::RecAddRowMsg::default_instance()},
      {203, &qv::CViewAddMsg::default_instance()},
      {204, &qv::ServerCustomMsg::default_instance()},
      {205, &qv::SetMultiObjAttrsMsg::default_instance()},
      {206, &qv::AddMoreObjectMsg::default_instance()},
  }};
  return rows;
}

// Message types that no opcode carries but that scripts may still name (sent with an explicit
// opcode, or as parts of others).
const std::array<const pb::Message*, 14>& OtherTypes() {
  static const std::array<const pb::Message*, 14> types = {
      &qv::LeaveSceneMsg::default_instance(),      &qv::PlayerInfo::default_instance(),
      &qv::DeclareAttrEntry::default_instance(),   &qv::DeclareRecDictEntry::default_instance(),
      &qv::SetAttrEntry::default_instance(),       &qv::Position::default_instance(),
      &qv::RecData::default_instance(),            &qv::SetObjectAttrEntry::default_instance(),
      &qv::RecOpTarget::default_instance(),        &qv::SetRecEntry::default_instance(),
      &qv::VarListItem::default_instance(),        &qv::VarList::default_instance(),
      &qv::VarData::default_instance(),            &qv::VarDataList::default_instance(),
  };
  return types;
}

}  // namespace

const pb::Message* ClientPrototype(uint8_t opcode) {
  for (const Row& r : ClientRows())
    if (r.opcode == opcode) return r.prototype;
  return nullptr;
}

std::optional<uint8_t> ClientOpcode(std::string_view typeName) {
  for (const Row& r : ClientRows())
    if (r.prototype->GetDescriptor()->name() == typeName) return r.opcode;
  return std::nullopt;
}

const pb::Message* ServerPrototype(uint8_t opcode) {
  for (const Row& r : ServerRows())
    if (r.opcode == opcode) return r.prototype;
  return nullptr;
}

std::optional<uint8_t> ServerOpcode(std::string_view typeName, bool compressed) {
  for (const Row& r : ServerRows())
    if (r.prototype->GetDescriptor()->name() == typeName && (r.opcode > 200) == compressed) return r.opcode;
  return std::nullopt;
}

const pb::Message* PrototypeByName(std::string_view typeName) {
  for (const Row& r : ClientRows())
    if (r.prototype->GetDescriptor()->name() == typeName) return r.prototype;
  for (const Row& r : ServerRows())
    if (r.prototype->GetDescriptor()->name() == typeName) return r.prototype;
  for (const pb::Message* m : OtherTypes())
    if (m->GetDescriptor()->name() == typeName) return m;
  return nullptr;
}

std::unique_ptr<pb::Message> ParseAs(const pb::Message& prototype, const uint8_t* body, size_t size) {
  std::unique_ptr<pb::Message> m(prototype.New());
  if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
  if (!m->ParseFromArray(body, static_cast<int>(size))) return nullptr;
  return m;
}

std::string TextForm(const pb::Message& message) {
  pb::util::JsonPrintOptions options;
  options.preserve_proto_field_names = true;
  std::string out;
  if (!pb::util::MessageToJsonString(message, &out, options).ok()) return "{}";
  return out;
}

std::string LogForm(const pb::Message& message) {
  auto hide = [](std::string* secret) {
    if (!secret->empty()) *secret = "(" + std::to_string(secret->size()) + " characters)";
  };
  if (auto* login = dynamic_cast<const qv::LoginRequestWithSessionMsg*>(&message)) {
    qv::LoginRequestWithSessionMsg copy = *login;
    hide(copy.mutable_sessionid());
    hide(copy.mutable_reconnecttoken());
    return TextForm(copy);
  }
  if (auto* token = dynamic_cast<const qv::LoginTokenMsg*>(&message)) {
    qv::LoginTokenMsg copy = *token;
    hide(copy.mutable_token());
    return TextForm(copy);
  }
  return TextForm(message);
}

}  // namespace gameserver
