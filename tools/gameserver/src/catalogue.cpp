/*
 * Ties opcodes to the message types they carry, and turns message bodies into typed objects and
 * typed objects into text. Fixed tables pair opcodes with protobuf default instances, and the
 * lookups scan them in either direction, by opcode or by the type's short name. A prototype found
 * this way is what ParseAs needs to build a message from bytes; TextForm and LogForm render such a
 * message as JSON. The tables are built once and not changed afterwards, so the prototype pointers
 * handed out stay valid and belong to protobuf.
 */
#include "gameserver/catalogue.h"

#include <google/protobuf/util/json_util.h>

#include <array>
#include <limits>

#include "C2S.pb.h"
#include "S2C.pb.h"
#include "VarList.pb.h"
#include "gameserver/frame.h"

namespace gameserver {
namespace {

namespace pb = google::protobuf;
namespace qv = QVEngineProtocol;

// The prototype is a type's default instance, which protobuf keeps for the life of the program, so
// a Row owns nothing and needs no cleanup.
struct Row {
  uint8_t opcode;
  const pb::Message* prototype;
};

// The array size has to match the number of rows. Too many rows do not compile, but too few leave
// entries with opcode 0 and a null prototype, which the searches by name would dereference.
const std::array<Row, 9>& ClientRows() {
  static const std::array<Row, 9> rows = {{
      {Op(qv::CTOS_CLI_CREATE_ROLE), &qv::CreateRoleRequestMsg::default_instance()},
      {Op(qv::CTOS_CLI_DELETE_ROLE), &qv::DeleteRoleRequestMsg::default_instance()},
      {Op(qv::CTOS_CLI_CHOOSE_ROLE), &qv::ChooseRoleRequestMsg::default_instance()},
      {Op(qv::CTOS_CLI_READY), &qv::ClientReadyMsg::default_instance()},
      {Op(qv::CTOS_CLI_CUSTOM), &qv::ClientCustomMsg::default_instance()},
      {Op(qv::CTOS_CLI_LOGIN_WITH_SESSION), &qv::LoginRequestWithSessionMsg::default_instance()},
      {Op(qv::CTOS_CLI_QUERY_RANDOM_NAME), &qv::ClientQueryRandomNameMsg::default_instance()},
      {Op(qv::CTOS_ACK_SRV_TIME_CHK), &qv::AckSrvTimeChkMsg::default_instance()},
      {Op(qv::CTOS_USE_TRANSFER_CODE_REQ_MSG), &qv::UseTransferCodeRequestMsg::default_instance()},
  }};
  return rows;
}

// Plain opcodes first, so a type's first row is its uncompressed opcode.
const std::array<Row, 38>& ServerRows() {
  // Six types have two rows, a plain one and an STOC_CP_ one, and both rows share the prototype:
  // compression changes the bytes of the frame's body, not the message inside.
  static const std::array<Row, 38> rows = {{
      {Op(qv::STOC_LOGIN_SUCCEED), &qv::LoginSuccessMsg::default_instance()},
      {Op(qv::STOC_ATTR_DICT), &qv::DeclareAttrDictMsg::default_instance()},
      {Op(qv::STOC_REC_DICT), &qv::DeclareRecDictMsg::default_instance()},
      {Op(qv::STOC_PLAYER_ENTER_SCENE), &qv::EnterSceneMsg::default_instance()},
      {Op(qv::STOC_ADD_OBJECT), &qv::AddSceneObjectMsg::default_instance()},
      {Op(qv::STOC_REMOVE_OBJECT), &qv::RemoveSceneObjectMsg::default_instance()},
      {Op(qv::STOC_SCENE_ATTR), &qv::SetSceneAttrMsg::default_instance()},
      {Op(qv::STOC_OBJ_ATTR), &qv::SetObjectAttrMsg::default_instance()},
      {Op(qv::STOC_CREATE_CVIEW), &qv::CreateCViewMsg::default_instance()},
      {Op(qv::STOC_DELETE_CVIEW), &qv::DeleteCViewMsg::default_instance()},
      {Op(qv::STOC_CVIEW_ATTR), &qv::SetViewAttrMsg::default_instance()},
      {Op(qv::STOC_ADD_CVIEW), &qv::CViewAddMsg::default_instance()},
      {Op(qv::STOC_REMOVE_CVIEW), &qv::CViewRemoveMsg::default_instance()},
      {Op(qv::STOC_OBJ_IN_CVIEW_POS_CHANGE), &qv::ObjInCViewPosChangeMsg::default_instance()},
      {Op(qv::STOC_REC_ADD_ROW), &qv::RecAddRowMsg::default_instance()},
      {Op(qv::STOC_REC_RM_ROW), &qv::RecRmRowMsg::default_instance()},
      {Op(qv::STOC_REC_CHANGE), &qv::RecChangeMsg::default_instance()},
      {Op(qv::STOC_CLEAR_REC), &qv::ClearRecMsg::default_instance()},
      {Op(qv::STOC_CUSTOM), &qv::ServerCustomMsg::default_instance()},
      {Op(qv::STOC_LOCATE_OBJ), &qv::LocateObjMsg::default_instance()},
      {Op(qv::STOC_MULTI_OBJ_ATTRS), &qv::SetMultiObjAttrsMsg::default_instance()},
      {Op(qv::STOC_ADD_MORE_OBJECT), &qv::AddMoreObjectMsg::default_instance()},
      {Op(qv::STOC_REMOVE_MORE_OBJECT), &qv::RemoveMoreObjectMsg::default_instance()},
      {Op(qv::STOC_ERROR_CODE), &qv::ServerErrorCodeMsg::default_instance()},
      {Op(qv::STOC_TIME_CHK), &qv::TimeChkMsg::default_instance()},
      {Op(qv::STOC_QUEUE), &qv::LoginQueueMsg::default_instance()},
      {Op(qv::STOC_LOGIN_TOKEN), &qv::LoginTokenMsg::default_instance()},
      {Op(qv::STOC_QUERY_RANDOM_NAME), &qv::QueryRandomNameMsg::default_instance()},
      {Op(qv::STOC_SYNC_PLAYER_DATA_END), &qv::SyncPlayerDataEndMsg::default_instance()},
      {Op(qv::STOC_SYNC_VISUAL_DATA_END), &qv::SyncVisualDataEndMsg::default_instance()},
      {Op(qv::STOC_CREATE_ROLE), &qv::CreateRoleAckMsg::default_instance()},
      {Op(qv::STOC_CHOOSE_ROLE), &qv::ChooseRoleAckMsg::default_instance()},
      {Op(qv::STOC_CP_ADD_OBJECT), &qv::AddSceneObjectMsg::default_instance()},
      {Op(qv::STOC_CP_REC_ADD_ROW), &qv::RecAddRowMsg::default_instance()},
      {Op(qv::STOC_CP_ADD_CVIEW), &qv::CViewAddMsg::default_instance()},
      {Op(qv::STOC_CP_CUSTOM), &qv::ServerCustomMsg::default_instance()},
      {Op(qv::STOC_CP_OBJ_ATTRS), &qv::SetMultiObjAttrsMsg::default_instance()},
      {Op(qv::STOC_CP_ADD_MORE_OBJECT), &qv::AddMoreObjectMsg::default_instance()},
  }};
  return rows;
}

// Message types that no opcode carries but that scripts may still name (sent with an explicit
// opcode, or as parts of others).
const std::array<const pb::Message*, 14>& OtherTypes() {
  // ClientOpcode and ServerOpcode give nullopt for these types; PrototypeByName is the lookup here
  // that finds them.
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

// Gives nullptr for an opcode without a row. ParseAs takes its prototype by reference, so the
// result has to be checked before it is dereferenced for that call.
const pb::Message* ClientPrototype(uint8_t opcode) {
  for (const Row& r : ClientRows())
    if (r.opcode == opcode) return r.prototype;
  return nullptr;
}

// Compares the short type name, without the package: "ClientReadyMsg" matches,
// "QVEngineProtocol.ClientReadyMsg" does not. The match is exact and case-sensitive.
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

// The flag picks between the two rows of a type that has both: AddSceneObjectMsg gives
// STOC_ADD_OBJECT for false and STOC_CP_ADD_OBJECT for true. LoginSuccessMsg has no compressed
// row, so asking for one gives nullopt rather than the plain opcode.
std::optional<uint8_t> ServerOpcode(std::string_view typeName, bool compressed) {
  for (const Row& r : ServerRows())
    if (r.prototype->GetDescriptor()->name() == typeName && IsCompressedOpcode(r.opcode) == compressed) return r.opcode;
  return std::nullopt;
}

// Searches both directions and then the types without an opcode. A type with two server rows is
// found at its first, which makes no difference because both hold the same prototype.
const pb::Message* PrototypeByName(std::string_view typeName) {
  for (const Row& r : ClientRows())
    if (r.prototype->GetDescriptor()->name() == typeName) return r.prototype;
  for (const Row& r : ServerRows())
    if (r.prototype->GetDescriptor()->name() == typeName) return r.prototype;
  for (const pb::Message* m : OtherTypes())
    if (m->GetDescriptor()->name() == typeName) return m;
  return nullptr;
}

// The caller owns the result. New() makes an empty message of the prototype's real type, so this
// works without knowing that type at compile time.
std::unique_ptr<pb::Message> ParseAs(const pb::Message& prototype, const uint8_t* body, size_t size) {
  std::unique_ptr<pb::Message> m(prototype.New());
  // ParseFromArray takes an int, so a larger size would be mangled by the cast below; it is
  // refused here first.
  if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
  // On failure the half-filled message is destroyed with m, and the caller sees nullptr instead of
  // partial content.
  if (!m->ParseFromArray(body, static_cast<int>(size))) return nullptr;
  return m;
}

std::string TextForm(const pb::Message& message) {
  pb::util::JsonPrintOptions options;
  // Keeps field names as the .proto files spell them; the JSON printer would otherwise turn them
  // into lowerCamelCase.
  options.preserve_proto_field_names = true;
  std::string out;
  // A message that cannot be printed still yields a valid, empty JSON object, so callers need no
  // error path.
  if (!pb::util::MessageToJsonString(message, &out, options).ok()) return "{}";
  return out;
}

// Like TextForm, but with session ids and tokens replaced by their length. Types not named here
// are printed in full, so a new message with a secret field needs a branch of its own.
std::string LogForm(const pb::Message& message) {
  auto hide = [](std::string* secret) {
    // A 32-character token becomes "(32 characters)". An empty value stays empty, so the log still
    // shows that it was absent.
    if (!secret->empty()) *secret = "(" + std::to_string(secret->size()) + " characters)";
  };
  if (auto* login = dynamic_cast<const qv::LoginRequestWithSessionMsg*>(&message)) {
    // The masking works on a copy because the caller's message must keep its real values.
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
