/*
 * Plays the server's side of the default flow: it keeps accounts with their roles and answers
 * decoded client messages through a send callback. Handle picks the handler by opcode, and Login
 * comes first in practice, since it sets the account that the role handlers look up. Login also
 * sends the property and record declarations, whose order defines the indexes used in later
 * messages. A successful ChooseRole leads into EnterScene, which sends the player, the scene
 * objects, the bag view and the end markers in a fixed order.
 */
#include "flow.h"

#include <array>
#include <chrono>

#include "C2S.pb.h"
#include "S2C.pb.h"
#include "VarList.pb.h"
#include "gameserver/default_flow.h"

namespace gameserver {
namespace flow {

namespace {
// A property's position here is its wire index, because the declaration sends no index of its own.
// The order must therefore follow the Property enum: "Gold" stands at position 4, which is kGold.
// The numbers are VarListDataTypes, here 3 for DWORD and 7 for STRING.
constexpr std::array<Declaration, 13> kProperties = {{
    {"Name", 7},
    {"Level", 3},
    {"StageId", 3},
    {"FirstRoundState", 3},
    {"Gold", 4},
    {"Speed", 5},
    {"RoleConfigId", 3},
    {"Vip", 1},
    {"Camp", 2},
    {"Power", 6},
    {"ModelName", 7},
    {"RoleKey", 3},
    {"RoleIcon", 3},
}};
// Must agree with the order in which AddItemRow writes its cells: the DWORD id, then the STRING
// name.
constexpr std::array<int, 2> kItemColumns = {3, 7};
constexpr std::array<int, 3> kHeroColumns = {3, 4, 5};
// Ordered like the Record enum, for the same reason as the properties. The spans point at the
// static arrays above and stay valid for the whole run.
const std::array<RecordDeclaration, 2> kRecords = {{
    {"Items", kItemColumns},
    {"Heroes", kHeroColumns},
}};
}  // namespace

std::span<const Declaration> Properties() { return kProperties; }
std::span<const RecordDeclaration> Records() { return kRecords; }

}  // namespace flow

namespace {

namespace pb = google::protobuf;
namespace qv = QVEngineProtocol;

// Compared with std::string::size(), so it counts bytes: eleven characters of three UTF-8 bytes
// each make 33 and are refused.
constexpr size_t kMaxRoleName = 32;

// The entry carries an index and a value but no type; the type is the one declared for that index
// at login.
void SetString(qv::SetAttrEntry* e, int32_t idx, const std::string& v) {
  e->set_attridx(idx);
  e->mutable_attrdata()->set_stringval(v);
}
// Serves BYTE, WORD and DWORD properties alike. QWORD, FLOAT and DOUBLE values go into other
// fields, which EnterScene sets by hand.
void SetInt(qv::SetAttrEntry* e, int32_t idx, int32_t v) {
  e->set_attridx(idx);
  e->mutable_attrdata()->set_intval(v);
}

void AddString(pb::RepeatedPtrField<qv::SetAttrEntry>* attrs, int32_t idx, const std::string& v) { SetString(attrs->Add(), idx, v); }
void AddInt(pb::RepeatedPtrField<qv::SetAttrEntry>* attrs, int32_t idx, int32_t v) { SetInt(attrs->Add(), idx, v); }

// Fills a message in place, so the same code serves a standalone AddSceneObjectMsg and one nested
// in an AddMoreObjectMsg.
void FillObject(qv::AddSceneObjectMsg* m, const ObjectSeed& seed) {
  m->set_syncdatadomaintype(flow::kSceneDomain);
  m->set_objid(seed.id);
  m->set_objcfgid(seed.configId);
  qv::Position* pos = m->mutable_objpos();
  pos->set_x(seed.x);
  pos->set_y(seed.y);
  pos->set_z(seed.z);
  pos->set_o(seed.o);
  AddString(m->mutable_objattrs(), flow::kName, seed.name);
  AddInt(m->mutable_objattrs(), flow::kLevel, 1);
  if (!seed.model.empty()) AddString(m->mutable_objattrs(), flow::kModelName, seed.model);
}

// Rows are not separated on the wire: the cells of all rows follow each other in one list, so two
// item rows make four values. The row count sent alongside must match the number of calls.
void AddItemRow(qv::VarDataList* rows, int32_t id, const std::string& name) {
  rows->add_args()->set_intval(id);
  rows->add_args()->set_stringval(name);
}

}  // namespace

// Wall-clock milliseconds since the Unix epoch. The value can jump when the system clock is set,
// so it suits timestamps but not measuring durations.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Finds the account or creates it with its seeded roles. The world is read just on creation, so
// later changes to the seeds do not reach an existing account.
Account& Accounts::Get(const std::string& name, const World& world) {
  auto it = accounts_.find(name);
  if (it != accounts_.end()) return it->second;
  Account& a = accounts_[name];
  for (const RoleSeed& seed : world.RolesOf(name)) {
    Role r;
    r.index = seed.index;
    r.name = seed.name;
    r.configId = seed.configId;
    // Seeds have no guid, so each account's copy of a seeded role asks for its own; roles are
    // chosen and deleted by that id, not by slot.
    r.guid = NextGuid();
    a.roles.push_back(std::move(r));
  }
  return a;
}

// Unlike Get, this does not create the account, so a reconnect attempt under an unknown name
// leaves nothing behind.
Account* Accounts::Find(const std::string& name) {
  auto it = accounts_.find(name);
  return it == accounts_.end() ? nullptr : &it->second;
}

// Looks across the accounts created so far, not just the caller's. A deleted role frees its name.
bool Accounts::NameTaken(const std::string& name) const {
  for (const auto& [_, a] : accounts_)
    for (const Role& r : a.roles)
      if (!r.deleted && r.name == name) return true;
  return false;
}

// Two random values give 16 hex digits each, 32 characters in total. Digits are taken from the low
// end, so a value of 0x1f begins "f1" and continues with zeros.
std::string Accounts::NewToken() {
  static const char kDigits[] = "0123456789abcdef";
  std::string t;
  for (int i = 0; i < 2; ++i) {
    uint64_t v = random_();
    for (int k = 0; k < 16; ++k, v >>= 4) t += kDigits[v & 15];
  }
  return t;
}

Flow::Flow(const World& world, Accounts& accounts, Send send, Log log)
    : world_(world), accounts_(accounts), send_(std::move(send)), log_(std::move(log)) {}

// Reports the error to the client and the log but does not end the connection; that is decided by
// the After value Handle returns. Returning void lets handlers write "return Error(...)".
void Flow::Error(int32_t code, const std::string& text) {
  qv::ServerErrorCodeMsg m;
  m.set_errorcode(code);
  m.set_errormsg(text);
  log_(1, "error " + std::to_string(code) + ": " + text);
  send_(Op(qv::STOC_ERROR_CODE), m);
}

// The choice uses the serialized size before compression. With the default limit of 128, a body of
// 127 bytes goes plain and one of 128 goes compressed. Both opcodes must carry the same message
// type.
void Flow::SendSized(uint8_t plain, uint8_t compressed, const pb::Message& m) {
  send_(m.ByteSizeLong() >= world_.compressFrom ? compressed : plain, m);
}

// Handlers cast the message without a check, so its type must be the one that belongs to the
// opcode. Login is the one handler that can ask for the connection to be closed.
Flow::After Flow::Handle(const ClientMessage& cm) {
  if (!cm.message) {
    log_(1, "opcode " + std::to_string(cm.opcode) + " carries no message; ignored");
    return After::Continue;
  }
  const pb::Message& m = *cm.message;
  switch (cm.opcode) {
    case Op(qv::CTOS_CLI_LOGIN_WITH_SESSION): return Login(m);
    case Op(qv::CTOS_CLI_QUERY_RANDOM_NAME): {
      qv::QueryRandomNameMsg names;
      // The same fixed names come back on each query and are not checked against NameTaken, so
      // CreateRole may still refuse one of them.
      for (const char* n : {"Aldric", "Bram", "Corin"}) {
        qv::VarListItem* i = names.mutable_mannamelist()->add_args();
        i->set_type(qv::STRING);
        i->set_stringval(n);
      }
      for (const char* n : {"Dara", "Elin", "Fay"}) {
        qv::VarListItem* i = names.mutable_womannamelist()->add_args();
        i->set_type(qv::STRING);
        i->set_stringval(n);
      }
      send_(Op(qv::STOC_QUERY_RANDOM_NAME), names);
      return After::Continue;
    }
    case Op(qv::CTOS_CLI_CREATE_ROLE): CreateRole(m); return After::Continue;
    case Op(qv::CTOS_CLI_DELETE_ROLE): DeleteRole(m); return After::Continue;
    case Op(qv::CTOS_CLI_CHOOSE_ROLE): ChooseRole(m); return After::Continue;
    case Op(qv::CTOS_CLI_READY):
      // An early ClientReadyMsg is logged but not rejected; the time check below is still sent.
      if (!inScene_) log_(0, "ClientReadyMsg before the main player was sent");
      if (world_.timeCheckAfterReady && !timeCheckSent_) {
        // A repeated ClientReadyMsg finds the flag set and triggers no second check.
        timeCheckSent_ = true;
        send_(Op(qv::STOC_TIME_CHK), qv::TimeChkMsg());
      }
      return After::Continue;
    case Op(qv::CTOS_CLI_CUSTOM): Custom(m); return After::Continue;
    default: return After::Continue;  // the idle-check answer and the transfer code need no answer
  }
}

// Settles the refusal before changing any state, so a refused login neither creates an account nor
// replaces a token. On success it sends the token, the role list and the two declarations, in that
// order.
Flow::After Flow::Login(const pb::Message& message) {
  const auto& m = static_cast<const qv::LoginRequestWithSessionMsg&>(message);
  std::string refusal;
  const char* form = "";
  if (m.account().empty()) {
    refusal = "login refused: no account";
  } else if (!m.reconnecttoken().empty()) {
    // When a reconnect token is present it alone decides: a wrong one is refused even if a session
    // id came with it.
    const Account* a = accounts_.Find(m.account());
    if (!a || a->token.empty() || a->token != m.reconnecttoken()) refusal = "login refused: unknown reconnect token";
    form = "a reconnect token";
  } else if (m.sessionid().empty()) {
    refusal = "login refused: neither a session id nor a reconnect token";
  } else {
    form = "a session id";
  }
  if (!refusal.empty()) {
    Error(flow::kErrorLoginRefused, refusal);
    return After::Close;
  }
  Account& account = accounts_.Get(m.account(), world_);
  account_ = m.account();
  // Each successful login replaces the token, so a reconnect token works once. After a login with
  // token A has returned token B, A is refused and B is accepted.
  account.token = accounts_.NewToken();
  log_(1, "account \"" + account_ + "\" logged in with " + form);

  qv::LoginTokenMsg token;
  token.set_token(account.token);
  send_(Op(qv::STOC_LOGIN_TOKEN), token);

  qv::LoginSuccessMsg ok;
  // Deleted roles are listed too, with their flag and deletion time, so the client can tell them
  // apart.
  for (const Role& r : account.roles) {
    qv::PlayerInfo* p = ok.add_players();
    p->set_playerindex(r.index);
    p->set_playername(r.name);
    // A small JSON text; a role with config id 1 gives {"config":1}.
    p->set_previewcache("{\"config\":" + std::to_string(r.configId) + "}");
    p->set_deleted(r.deleted);
    p->set_deletetime(r.deleteTime);
    p->set_rguid(r.guid);
  }
  ok.set_servertime(NowMs());
  ok.set_servertimezone(world_.serverTimeZone);
  ok.set_needtransfer(false);
  send_(Op(qv::STOC_LOGIN_SUCCEED), ok);

  qv::DeclareAttrDictMsg attrs;
  // Entries go out in table order and without an index, so the client has to count them to get the
  // indexes used later.
  for (const flow::Declaration& d : flow::Properties()) {
    qv::DeclareAttrEntry* e = attrs.add_attrtable();
    e->set_attrname(d.name);
    e->set_attrtype(static_cast<qv::VarListDataTypes>(d.type));
  }
  send_(Op(qv::STOC_ATTR_DICT), attrs);

  qv::DeclareRecDictMsg recs;
  for (const flow::RecordDeclaration& d : flow::Records()) {
    qv::DeclareRecDictEntry* e = recs.add_recdict();
    e->set_recname(d.name);
    // The column count and the types come from the same span and cannot disagree; "Items" sends 2
    // and then 3, 7.
    e->set_reccolcnt(static_cast<int32_t>(d.columns.size()));
    for (int t : d.columns) e->add_reccoltypes(static_cast<qv::VarListDataTypes>(t));
  }
  send_(Op(qv::STOC_REC_DICT), recs);
  return After::Continue;
}

// Records who logged in without checking or answering anything and without issuing a token.
// Afterwards the role handlers work for this account as they do after Login.
void Flow::NoteLogin(const pb::Message& message) {
  const auto& m = static_cast<const qv::LoginRequestWithSessionMsg&>(message);
  if (m.account().empty()) return;
  accounts_.Get(m.account(), world_);
  account_ = m.account();
}

// Stores a token that Login will later accept as a reconnect token. Without a known account there
// is nowhere to keep it, and the call does nothing.
void Flow::NoteToken(const std::string& token) {
  if (account_.empty()) return;
  accounts_.Get(account_, world_).token = token;
}

// Tests slot, name and arguments in that order, and the first failure decides the result code.
// Once logged in, a refusal is answered with the same CreateRoleAckMsg as a success, not with an
// error message.
void Flow::CreateRole(const pb::Message& message) {
  const auto& m = static_cast<const qv::CreateRoleRequestMsg&>(message);
  if (account_.empty()) return Error(flow::kErrorNotLoggedIn, "CreateRoleRequestMsg before login");
  Account& account = accounts_.Get(account_, world_);
  qv::CreateRoleAckMsg ack;
  ack.set_createroletime(NowMs());
  bool slotTaken = false;
  // A deleted role does not hold its slot. With maxRoles at 3 the valid slots are 0, 1 and 2.
  for (const Role& r : account.roles) slotTaken = slotTaken || (!r.deleted && r.index == m.roleindex());
  if (m.roleindex() < 0 || m.roleindex() >= world_.maxRoles || slotTaken) {
    ack.set_result(flow::kCreateBadSlot);
  } else if (m.rolename().empty() || m.rolename().size() > kMaxRoleName || accounts_.NameTaken(m.rolename())) {
    ack.set_result(flow::kCreateBadName);
  } else if (!m.has_customargs() || m.customargs().args_size() != 1 || m.customargs().args(0).type() != qv::DWORD) {
    // The client always sends the chosen config id as one DWORD.
    ack.set_result(flow::kCreateBadArgs);
  } else {
    Role r;
    r.index = m.roleindex();
    r.name = m.rolename();
    r.configId = m.customargs().args(0).intval();
    r.guid = accounts_.NextGuid();
    ack.set_result(flow::kCreateOk);
    // The client needs this id to choose or delete the new role later.
    ack.set_rguid(r.guid);
    log_(1, "role \"" + r.name + "\" created in slot " + std::to_string(r.index) + " as " + std::to_string(r.guid));
    // Moving comes last because the log line above still reads the role's name.
    account.roles.push_back(std::move(r));
  }
  if (ack.result() != flow::kCreateOk) log_(1, "role creation refused with result " + std::to_string(ack.result()));
  send_(Op(qv::STOC_CREATE_ROLE), ack);
}

// Marks the role instead of erasing it, so the next login still lists it as deleted. Success sends
// no answer; a second deletion of the same role ends in the error below.
void Flow::DeleteRole(const pb::Message& message) {
  const auto& m = static_cast<const qv::DeleteRoleRequestMsg&>(message);
  if (account_.empty()) return Error(flow::kErrorNotLoggedIn, "DeleteRoleRequestMsg before login");
  for (Role& r : accounts_.Get(account_, world_).roles) {
    if (r.guid == m.rguid() && !r.deleted) {
      r.deleted = true;
      r.deleteTime = static_cast<double>(NowMs());
      log_(1, "role " + std::to_string(r.guid) + " deleted");
      return;
    }
  }
  Error(flow::kErrorNoSuchRole, "no role " + std::to_string(m.rguid()));
}

void Flow::ChooseRole(const pb::Message& message) {
  const auto& m = static_cast<const qv::ChooseRoleRequestMsg&>(message);
  if (account_.empty()) return Error(flow::kErrorNotLoggedIn, "ChooseRoleRequestMsg before login");
  if (m.has_customargs()) log_(0, "ChooseRoleRequestMsg carries CustomArgs, which the client never sets");
  // Searches the logged-in account's roles, so a guid that belongs to another account counts as
  // unknown.
  for (const Role& r : accounts_.Get(account_, world_).roles) {
    if (r.guid == m.rguid() && !r.deleted) {
      qv::ChooseRoleAckMsg ack;
      ack.set_result(0);
      // The acknowledgement goes out before the scene messages that EnterScene sends.
      send_(Op(qv::STOC_CHOOSE_ROLE), ack);
      EnterScene(r);
      return;
    }
  }
  // A failed choice is reported in the acknowledgement itself, whereas DeleteRole uses an error
  // message.
  qv::ChooseRoleAckMsg ack;
  ack.set_result(1);
  log_(1, "no role " + std::to_string(m.rguid()) + " to choose");
  send_(Op(qv::STOC_CHOOSE_ROLE), ack);
}

// Sends everything the client needs to stand in the scene. The order matters: the player comes
// before the row added to its record, the view before its items, and the end markers after all the
// data.
void Flow::EnterScene(const Role& role) {
  qv::EnterSceneMsg enter;
  enter.set_syncdatadomaintype(flow::kSceneDomain);
  enter.set_objid(role.guid);
  enter.set_scenecfgid(world_.sceneCfgId);
  AddString(enter.mutable_objattrs(), flow::kName, "Sample Scene");
  send_(Op(qv::STOC_PLAYER_ENTER_SCENE), enter);

  qv::AddSceneObjectMsg player;
  player.set_syncdatadomaintype(flow::kSceneDomain);
  // The same id as in EnterSceneMsg above, and again the target of the record row below; all three
  // must name the same object.
  player.set_objid(role.guid);
  player.set_objcfgid(world_.playerConfigId);
  qv::Position* pos = player.mutable_objpos();
  pos->set_x(10.0f);
  pos->set_y(0.0f);
  pos->set_z(20.0f);
  pos->set_o(1.5707964f);
  auto* attrs = player.mutable_objattrs();
  AddString(attrs, flow::kName, role.name);
  AddInt(attrs, flow::kLevel, 1);
  AddInt(attrs, flow::kStageId, world_.stageId);
  AddInt(attrs, flow::kFirstRoundState, 0);
  qv::SetAttrEntry* gold = attrs->Add();
  gold->set_attridx(flow::kGold);
  // Gold is declared as QWORD, so it goes into the 64-bit field and cannot use AddInt.
  gold->mutable_attrdata()->set_int64val(5000);
  qv::SetAttrEntry* speed = attrs->Add();
  speed->set_attridx(flow::kSpeed);
  speed->mutable_attrdata()->set_floatval(3.5f);
  AddInt(attrs, flow::kRoleConfigId, role.configId);
  AddInt(attrs, flow::kVip, 2);
  AddInt(attrs, flow::kCamp, 1);
  qv::SetAttrEntry* power = attrs->Add();
  power->set_attridx(flow::kPower);
  power->mutable_attrdata()->set_doubleval(1234.5);
  // The role's own looks: the client finds the model in the role table by this id.
  AddInt(attrs, flow::kRoleKey, role.configId);
  AddInt(attrs, flow::kRoleIcon, role.configId);
  qv::RecData* items = player.add_objrecs();
  items->set_recindex(flow::kItems);
  // Must equal the number of AddItemRow calls that follow.
  items->set_rowcount(2);
  AddItemRow(items->mutable_rowvalues(), flow::kItemIds[0], "Sword");
  AddItemRow(items->mutable_rowvalues(), flow::kItemIds[1], "Shield");
  send_(Op(qv::STOC_CP_ADD_OBJECT), player);  // the main player always goes compressed
  // Handle reads this to tell whether a ClientReadyMsg came too early.
  inScene_ = true;

  // The first two objects together (compressed), the rest one by one.
  const std::vector<ObjectSeed>& objects = world_.ObjectsOf(account_);
  // With the three default objects, two go in the batch and the third alone. A single object still
  // travels in the batch message, and an empty list sends neither kind.
  const size_t together = std::min<size_t>(2, objects.size());
  if (together > 0) {
    qv::AddMoreObjectMsg more;
    more.set_syncdatadomaintype(flow::kSceneDomain);
    for (size_t i = 0; i < together; ++i) FillObject(more.add_addsceneobjmsgs(), objects[i]);
    send_(Op(qv::STOC_CP_ADD_MORE_OBJECT), more);
  }
  for (size_t i = together; i < objects.size(); ++i) {
    qv::AddSceneObjectMsg one;
    FillObject(&one, objects[i]);
    send_(Op(qv::STOC_ADD_OBJECT), one);
  }

  qv::CreateCViewMsg view;
  view.set_cviewid(flow::kBagViewId);
  view.set_cap(flow::kBagCapacity);
  AddString(view.mutable_objattrs(), flow::kName, "Bag");
  send_(Op(qv::STOC_CREATE_CVIEW), view);

  // The index is the item's slot in the bag. The opcode is a parameter so that one item goes out
  // compressed and the other plain, covering both forms.
  auto addBagItem = [&](auto op, int32_t index, int32_t configId, const char* name, int32_t level) {
    qv::CViewAddMsg item;
    item.set_cviewid(flow::kBagViewId);
    item.set_objindex(index);
    item.set_configid(configId);
    AddString(item.mutable_objattrs(), flow::kName, name);
    AddInt(item.mutable_objattrs(), flow::kLevel, level);
    send_(Op(op), item);
  };
  addBagItem(qv::STOC_CP_ADD_CVIEW, 1, 5001, "Sword", 3);
  addBagItem(qv::STOC_ADD_CVIEW, 2, 5002, "Shield", 1);

  qv::RecAddRowMsg row;
  qv::RecOpTarget* target = row.mutable_rec();
  target->set_syncdatadomaintype(flow::kSceneDomain);
  target->set_objidtype(qv::SceneObject);
  target->set_objid(role.guid);
  target->set_recindex(flow::kItems);
  // Rows count from 0 and the player arrived with rows 0 and 1, so the added row is number 2.
  row.set_row(2);
  row.set_rowcount(1);
  AddItemRow(row.mutable_data(), flow::kItemIds[2], "Potion");
  send_(Op(qv::STOC_CP_REC_ADD_ROW), row);

  qv::SyncPlayerDataEndMsg playerEnd;
  playerEnd.set_syncdatadomaintype(flow::kSceneDomain);
  send_(Op(qv::STOC_SYNC_PLAYER_DATA_END), playerEnd);
  qv::SyncVisualDataEndMsg visualEnd;
  visualEnd.set_syncdatadomaintype(flow::kSceneDomain);
  send_(Op(qv::STOC_SYNC_VISUAL_DATA_END), visualEnd);
  log_(1, "role " + std::to_string(role.guid) + " entered scene " + std::to_string(world_.sceneCfgId));
}

// The first argument is the command id and is read as an integer without looking at its type. No
// login is required here.
void Flow::Custom(const pb::Message& message) {
  const auto& m = static_cast<const qv::ClientCustomMsg&>(message);
  if (m.customargs().args_size() == 0) return Error(flow::kErrorBadCustom, "custom message without a command id");
  const int32_t command = m.customargs().args(0).intval();
  if (command == flow::kQueryServerTime) {
    // Stays 0 when the query's argument is missing or has another type; the query is still
    // answered.
    int64_t echoed = 0;
    if (m.customargs().args_size() == 2 && m.customargs().args(1).type() == qv::QWORD) echoed = m.customargs().args(1).int64val();
    else log_(0, "clock query without its one QWORD argument");
    qv::ServerCustomMsg answer;
    qv::VarList* list = answer.mutable_customargs();
    qv::VarListItem* id = list->add_args();
    id->set_type(qv::DWORD);
    id->set_intval(flow::kSendServerTime);
    qv::VarListItem* c = list->add_args();
    c->set_type(qv::QWORD);
    // The client's own value returns unchanged ahead of the server time: a query of 4, 777 is
    // answered with 302, 777 and the current milliseconds.
    c->set_int64val(echoed);
    qv::VarListItem* s = list->add_args();
    s->set_type(qv::QWORD);
    s->set_int64val(NowMs());
    send_(Op(qv::STOC_CUSTOM), answer);
    return;
  }
  qv::ServerCustomMsg echo;
  *echo.mutable_customargs() = m.customargs();
  // The echo keeps the command id as its first argument, and its size decides between the plain
  // and the compressed opcode.
  SendSized(Op(qv::STOC_CUSTOM), Op(qv::STOC_CP_CUSTOM), echo);
}

}  // namespace gameserver
