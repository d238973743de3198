// The portraits as the scripts call them: the single-model and group shows on page templates,
// the group description, the portrait manager and AvatarUtil's model look-up.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "city/avatar_group_show.h"
#include "city/avatar_show.h"
#include "client_script/bindings.h"
#include "client_script/delegate_types.h"
#include "client_script/type_names.h"
#include "core/logger.h"
#include "engine/ui_graphics.h"
#include "platform_script/function.h"

TOLVANE_SCRIPT_ENGINE_OBJECT(AvatarShow)
TOLVANE_SCRIPT_ENGINE_OBJECT(AvatarGroupShow)
TOLVANE_SCRIPT_ENGINE_OBJECT(AvatarShowManager)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::RawImage)

namespace Tolvane::Script {

TOLVANE_SCRIPT_TYPE_NAME(AvatarShow, "AvatarShow")
TOLVANE_SCRIPT_TYPE_NAME(AvatarGroupShow, "AvatarGroupShow")
TOLVANE_SCRIPT_TYPE_NAME(AvatarShowManager, "AvatarShowManager")
TOLVANE_SCRIPT_TYPE_NAME(AvatarGroupVO, "AvatarGroupVO")

namespace {

using engine::Value;
using Tolvane::Script::ObjectAndFunction;
using Tolvane::Script::ObjectValue;

using Tolvane::Script::Need;
// Adds a form for the group description, which scripts hold by shared_ptr and not by raw pointer.
// The bindings below use the returned reference at once, as in Need(vo).modelCount, so they rely
// on a null not getting past this call.
AvatarGroupVO& Need(const std::shared_ptr<AvatarGroupVO>& vo) { return NeedObject(vo, "AvatarGroupVO"); }

// A failing script callback is logged under the callback's name; the portrait goes on.
void Report(const script::CallResult& r, const char* what) {
  // These callbacks are run by the portrait and not by a script call, so there is no script caller
  // to hand the error to. The function's return value is not looked at. A failure reads, for
  // example, "[AvatarShow.onActionEndFinish] callback failed: " followed by the error.
  if (!r.ok()) Tolvane::Logger::LogError(std::string("[") + what + "] callback failed: " + r.error);
}

std::vector<engine::Vector3> Vectors(const engine::ValueList& items, const char* field) {
  std::vector<engine::Vector3> out;
  // Stops at the first item that is no Vector3. The throw comes before the setter assigns, so the
  // field keeps its old list. An empty list is valid and empties the field.
  for (size_t i = 0; i < items.size(); ++i) {
    const engine::Vector3* p = items[i].TryGet<engine::Vector3>();
    // The position is given as scripts count, from 1: a bad items[0] is reported as "[1]". The
    // argument is #2 because the description itself is #1.
    if (!p)
      throw script::BindingError(std::string("bad argument #2 (") + field + ": Vector3 expected at [" +
                                 std::to_string(i + 1) + "], got " + DescribeValue(items[i]) + ")");
    out.push_back(*p);
  }
  return out;
}
engine::ValueList Values(const std::vector<engine::Vector3>& v) {
  engine::ValueList out;
  for (const auto& p : v) out.emplace_back(p);
  return out;
}
engine::ValueList Values(const std::vector<std::string>& v) {
  engine::ValueList out;
  for (const auto& s : v) out.emplace_back(s);
  return out;
}

// A script number of any kind, or nothing.
std::optional<float> Number(const Value& v) {
  // Tries each numeric kind in turn because TryGet matches the stored kind only. A numeric string
  // such as "2" is not converted and gives nothing. Large integers lose precision as floats:
  // 16777217 becomes 16777216.
  if (auto* d = v.TryGet<double>()) return static_cast<float>(*d);
  if (auto* f = v.TryGet<float>()) return *f;
  if (auto* i = v.TryGet<int64_t>()) return static_cast<float>(*i);
  if (auto* i = v.TryGet<int32_t>()) return static_cast<float>(*i);
  return std::nullopt;
}

// What both show kinds offer for their set: placement of the content root, image, camera,
// tint and the stored flags.
template <class T>
void BindSet(ClassBinding c) {
  // T decides which show is looked for, so the same name finds an AvatarShow or an AvatarGroupShow
  // depending on the class it is bound to. A null object gives null instead of an error, which
  // lets a script test the answer; the methods below go through Need instead.
  c.Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<T>() : nullptr; })
      .Function("SetAvatarPos", [](T* s, engine::Vector3 p) { Need(s).SetAvatarPos(p); })
      .Function("SetScale", [](T* s, Value v) {
        // Vector3 is tried first, then any number: 1.5 fails the first test, passes Number as 1.5f
        // and takes the overload for a single value. Both returns must have the same type, or the
        // lambda would not compile.
        if (const engine::Vector3* p = v.TryGet<engine::Vector3>()) return Need(s).SetScale(*p);
        if (auto n = Number(v)) return Need(s).SetScale(*n);
        // Reached before Need has looked at the show, so with a bad scale the error is about the
        // argument even if the show is null too.
        throw script::BindingError("bad argument #2 (Vector3 or number expected, got " + DescribeValue(v) + ")");
      })
      .Function("SetAvatarPosAndScale",
                [](T* s, engine::Vector3 offset, Value v) {
                  // Same choice as in SetScale, but the scale is now the third argument, after the
                  // show and the offset, and the error below numbers it so.
                  if (const engine::Vector3* p = v.TryGet<engine::Vector3>()) return Need(s).SetAvatarPosAndScale(offset, *p);
                  if (auto n = Number(v)) return Need(s).SetAvatarPosAndScale(offset, *n);
                  throw script::BindingError("bad argument #3 (Vector3 or number expected, got " + DescribeValue(v) + ")");
                })
      .Function("SetAvatarAngleY", [](T* s, float y) { Need(s).SetAvatarAngleY(y); })
      .Function("SetAvatarAngle", [](T* s, float x, float y, float z) { Need(s).SetAvatarAngle(x, y, z); })
      .Function("RevertOrgAvatarAngleY", [](T* s) { Need(s).RevertOrgAvatarAngleY(); })
      .Function("SetRawImage", [](T* s, engine::RawImage* img) { Need(s).SetRawImage(img); })
      .Function("SetCamera", [](T* s, engine::Camera* cam) { Need(s).SetCamera(cam); })
      .Function("SetGray", [](T* s, bool on, float ramp) { Need(s).SetGray(on, ramp); })
      .Function("isColorGray", [](T* s) { return Need(s).isColorGray(); })
      .Function("set_isColorGray", [](T* s, bool v) { Need(s).set_isColorGray(v); })
      .Function("SetColorGray", [](T* s) { Need(s).SetColorGray(); })
      .Function("InitTextureScale", [](T* s) { Need(s).InitTextureScale(); })
      .Function("image", [](T* s) { return Need(s).image(); })
      .Function("GetAvatarID", [](T* s) { return Need(s).GetAvatarID(); })
      .Function("ReleaseAvatar", [](T* s) { Need(s).ReleaseAvatar(); })
      .Function("SetIsPlayerShow", [](T* s, bool v) { Need(s).SetIsPlayerShow(v); })
      .Function("isActionEnd", [](T* s) { return Need(s).isActionEnd(); })
      .Function("PlayAction", [](T* s, std::string action) { Need(s).PlayAction(action); });
}

void BindAvatarShow(BindingTable& t) {
  // Fills in the methods shared with the group show; the second Class call with the same name then
  // adds those only the single show has.
  BindSet<AvatarShow>(t.Class("AvatarShow"));
  t.Class("AvatarShow")
      .Function("SetAvatarConfig", [](AvatarShow* s, std::string name) { Need(s).SetAvatarConfig(name); })
      .Function("SetAvatarResPath", [](AvatarShow* s, std::string path) { Need(s).SetAvatarResPath(path); })
      .Function("avatarStr", [](AvatarShow* s) { return Need(s).avatarStr(); })
      .Function("avatarObject", [](AvatarShow* s) { return Need(s).avatarObject(); })
      .Function("LoadStoneTable", [](AvatarShow* s) { Need(s).LoadStoneTable(); })
      .Raw("set_onAvatarGeneraterFinish", [](AppDomain& d, const engine::ValueList& args) -> Value {
        // `s` is used without Need, so ObjectAndFunction has to refuse a call without a show. `fn`
        // is empty when the script passes nil.
        auto [s, fn] = ObjectAndFunction<AvatarShow>(d, args);
        // The old callback goes first in either case, so passing nil simply removes it and passing
        // a function replaces it; there is one callback at a time.
        s->onAvatarGeneraterFinish = nullptr;
        // The callback owns its own copy of the function. `fn` is a local that is gone by the time
        // the portrait calls back, so capturing it by reference would leave the callback dangling.
        if (fn) s->onAvatarGeneraterFinish = [f = *fn] { Report(f.Call({}), "AvatarShow.onAvatarGeneraterFinish"); };
        return {};
      }, "(AvatarShow, function() or nil)")
      .Raw("set_onActionEndFinish", [](AppDomain& d, const engine::ValueList& args) -> Value {
        auto [s, fn] = ObjectAndFunction<AvatarShow>(d, args);
        // Same pattern as for onAvatarGeneraterFinish: clear, then set only if a function came.
        s->onActionEndFinish = nullptr;
        if (fn) s->onActionEndFinish = [f = *fn] { Report(f.Call({}), "AvatarShow.onActionEndFinish"); };
        return {};
      }, "(AvatarShow, function() or nil)")
      .Raw("set_ClearRelicPRS", [](AppDomain& d, const engine::ValueList& args) -> Value {
        auto [s, fn] = ObjectAndFunction<AvatarShow>(d, args);
        s->ClearRelicPRS = nullptr;
        // With nil the member stays empty, so code that fires it finds no function there.
        if (fn)
          s->ClearRelicPRS = [f = *fn](engine::SceneObject* o) { Report(f.Call({ObjectValue(o)}), "AvatarShow.ClearRelicPRS"); };
        return {};
      }, "(AvatarShow, function(model) or nil)");

  // The group show gets the same shared methods, this time compiled against AvatarGroupShow.
  BindSet<AvatarGroupShow>(t.Class("AvatarGroupShow"));
  t.Class("AvatarGroupShow")
      .Function("SetAvatarGroupVO", [](AvatarGroupShow* s, std::shared_ptr<AvatarGroupVO> vo) { Need(s).SetAvatarGroupVO(vo); })
      .Function("SetAvatarConfig", [](AvatarGroupShow* s) { Need(s).SetAvatarConfig(); })
      .Function("ContextRoot", [](AvatarGroupShow* s) { return Need(s).ContextRoot(); })
      .Function("avatarObject", [](AvatarGroupShow* s) {
        // Builds a new list on each call, so a script that changes it does not change the group.
        engine::ValueList out;
        // No entry is skipped, so the positions are those of the group's own list. The script
        // value is made from the raw pointer, not from the holder.
        for (const auto& o : Need(s).avatarObject()) out.push_back(ObjectValue(o.get()));
        return out;
      })
      .Raw("set_onAvatarGeneraterFinish", [](AppDomain& d, const engine::ValueList& args) -> Value {
        auto [s, fn] = ObjectAndFunction<AvatarGroupShow>(d, args);
        s->onAvatarGeneraterFinish = nullptr;
        // Unlike the single show's callback, this one receives the show, so one script function
        // can serve several groups and tell them apart.
        if (fn)
          s->onAvatarGeneraterFinish = [f = *fn](AvatarGroupShow& g) {
            // The argument is made from the `g` that fired the callback; `s` is not captured, so
            // the callback keeps no pointer of its own to the show.
            Report(f.Call({ObjectValue(&g)}), "AvatarGroupShow.onAvatarGeneraterFinish");
          };
        return {};
      }, "(AvatarGroupShow, function(groupShow) or nil)")
      .Raw("set_onActionEndFinish", [](AppDomain& d, const engine::ValueList& args) -> Value {
        auto [s, fn] = ObjectAndFunction<AvatarGroupShow>(d, args);
        // Cleared first here as well, which makes nil the way to stop listening.
        s->onActionEndFinish = nullptr;
        if (fn)
          s->onActionEndFinish = [f = *fn](AvatarGroupShow& g) {
            // The value is built at the moment of the call, and a failure is logged under the
            // group's name so that it can be told from the single show's.
            Report(f.Call({ObjectValue(&g)}), "AvatarGroupShow.onActionEndFinish");
          };
        return {};
      }, "(AvatarGroupShow, function(groupShow) or nil)");

  using VO = std::shared_ptr<AvatarGroupVO>;
  // Lists cross as copies: the scripts read one, change it and hand it back whole.
  t.Class("AvatarGroupVO")
      .Function("New", [] { return std::make_shared<AvatarGroupVO>(); })
      .Function("modelCount", [](VO vo) { return Need(vo).modelCount; })
      .Function("set_modelCount", [](VO vo, int32_t n) { Need(vo).modelCount = n; })
      .Function("avatar_posList", [](VO vo) { return Values(Need(vo).avatar_posList); })
      .Function("set_avatar_posList", [](VO vo, engine::ValueList l) { Need(vo).avatar_posList = Vectors(l, "avatar_posList"); })
      .Function("avatar_scaleList", [](VO vo) { return Values(Need(vo).avatar_scaleList); })
      .Function("set_avatar_scaleList",
                [](VO vo, engine::ValueList l) { Need(vo).avatar_scaleList = Vectors(l, "avatar_scaleList"); })
      .Function("avatar_rotationList", [](VO vo) { return Values(Need(vo).avatar_rotationList); })
      .Function("set_avatar_rotationList",
                [](VO vo, engine::ValueList l) { Need(vo).avatar_rotationList = Vectors(l, "avatar_rotationList"); })
      .Function("avatar_nameList", [](VO vo) { return Values(Need(vo).avatar_nameList); })
      .Function("set_avatar_nameList", [](VO vo, std::vector<std::string> l) { Need(vo).avatar_nameList = std::move(l); })
      .Function("avatar_pathList", [](VO vo) { return Values(Need(vo).avatar_pathList); })
      .Function("set_avatar_pathList", [](VO vo, std::vector<std::string> l) { Need(vo).avatar_pathList = std::move(l); })
      .Function("avatar_assetNameList", [](VO vo) { return Values(Need(vo).avatar_assetNameList); })
      .Function("set_avatar_assetNameList",
                [](VO vo, std::vector<std::string> l) { Need(vo).avatar_assetNameList = std::move(l); });

  // Scripts fetch the manager through Instance and pass it back to the other methods, where Need
  // checks it. The avatar count has a getter only, so scripts can read it but not set it.
  t.Class("AvatarShowManager")
      .Function("Instance", [] { return AvatarShowManager::Instance(); })
      .Function("avatarShowRoot", [](AvatarShowManager* m) { return Need(m).avatarShowRoot(); })
      .Function("enableLight", [](AvatarShowManager* m, bool on) { Need(m).enableLight(on); })
      .Function("m_AvatarCount", [](AvatarShowManager* m) { return Need(m).m_AvatarCount; });

  // GetAvatarPrefab answers {found, abName, assetName, avatarType}.
  t.Class("AvatarUtil")
      .Function("IsRoleByAvatarId", [](int32_t id) { return AvatarUtil::IsRoleByAvatarId(id); })
      .Function("GetAvatarPrefab",
                [](int32_t id, bool isEnamy) {
                  // The look-up answers through out-parameters, which scripts do not have, so the
                  // locals are packed into one list below.
                  std::string ab, asset;
                  // The braces give the type a defined value of 0 even if the look-up never sets
                  // it.
                  AvatarUtil::AvatarType type{};
                  const bool found = AvatarUtil::GetAvatarPrefab(id, ab, asset, type, isEnamy);
                  // The four items are there on a miss too, so a script has to test the first one
                  // before using the rest: a look-up that finds nothing and writes nothing gives
                  // {false, "", "", 0}. The enum crosses as a plain integer.
                  return engine::ValueList{Value(found), Value(ab), Value(asset), Value(static_cast<int32_t>(type))};
                })
      .Function("PlayAction", [](engine::SceneObject* avatar, std::string action) { AvatarUtil::PlayAction(avatar, action); });
}

}  // namespace

void BindAvatars(BindingTable& t) { BindAvatarShow(t); }

}  // namespace Tolvane::Script
