-- The portrait sample: once the config tables are in, a page opens with a role portrait (the
-- model of role row 101000001) and a group show (the model of hero 102000001 and two
-- spearmen). The role's "show" is asked before its model has loaded and plays once it is
-- shown, then "win"; the group plays "attack" as it is built and "win" from its built
-- callback. Once the role's "win" has ended the page closes.

local function Log(text) Tolvane.Logger.Log(text) end
local UIPage = setmetatable({}, {__index = function(_, name) return Pellon.UI.UIPage[name] end})
local Type = {Normal = 3}
local Mode = {DoNothing = 1}
local OnTableComplete = 72
local ROLE, HERO = 101000001, 102000001

class("PortraitSample")

local PortraitPage = class("Portrait.PortraitPage", "Pellon.UI.UIPage")

local function Model(id)
  local r = AvatarUtil.GetAvatarPrefab(id, false)
  Log("[PortraitSample] config id " .. id .. " (kind " .. r[4] .. "): model " .. r[3] .. " of " .. r[2])
  return r[2], r[3]
end

local function ShowRole(page, role)
  local bundle, asset = Model(ROLE)
  AvatarShow.SetAvatarResPath(role, bundle)
  AvatarShow.set_onAvatarGeneraterFinish(role, function()
    Log("[PortraitSample] role model " .. AvatarShow.avatarStr(role) .. " shown")
    AvatarShow.set_onActionEndFinish(role, function()
      Log("[PortraitSample] role: show ended; playing win")
      AvatarShow.set_onActionEndFinish(role, function()
        Log("[PortraitSample] role: win ended; closing the page")
        UIPage.Close(page)
      end)
      AvatarShow.PlayAction(role, "win")
    end)
  end)
  AvatarShow.SetAvatarConfig(role, asset)
  Log("[PortraitSample] role plays show before its model has loaded")
  AvatarShow.PlayAction(role, "show")
end

local function ShowGroup(group)
  local bundle, asset = Model(HERO)
  local vo = AvatarGroupVO.New()
  AvatarGroupVO.set_modelCount(vo, 2)
  AvatarGroupVO.set_avatar_pathList(vo, {bundle, "characters/display/spearman"})
  AvatarGroupVO.set_avatar_assetNameList(vo, {asset, "spearman"})
  AvatarGroupVO.set_avatar_nameList(vo, {"Warden", "Spearman"})
  AvatarGroupVO.set_avatar_posList(vo, {Vector3.New(0, 0, 0), Vector3.New(-1.5, 0, 1), Vector3.New(1.5, 0, 1)})
  AvatarGroupVO.set_avatar_scaleList(vo, {Vector3.New(1.2, 1.2, 1.2), Vector3.New(1, 1, 1), Vector3.New(1, 1, 1)})
  AvatarGroupVO.set_avatar_rotationList(vo, {Vector3.New(0, 180, 0), Vector3.New(0, 160, 0), Vector3.New(0, 200, 0)})
  AvatarGroupShow.set_onAvatarGeneraterFinish(group, function(shown)
    local names = {}
    for i, o in ipairs(AvatarGroupShow.avatarObject(shown)) do names[i] = (tostring(o):gsub("^engine%.object: ", "")) end
    Log("[PortraitSample] group built: " .. table.concat(names, ", ") .. "; playing win")
    AvatarGroupShow.PlayAction(shown, "win")
  end)
  AvatarGroupShow.SetAvatarGroupVO(group, vo)
  AvatarGroupShow.SetAvatarConfig(group)
end

function PortraitPage:OnLoadComplete(uiBind)
  UIPage.OnLoadComplete(self, uiBind)
  Log("[PortraitSample] PortraitPage OnLoadComplete")
  ShowRole(self, AvatarShow.On(UIBind.Find(uiBind, "Role")))
  ShowGroup(AvatarGroupShow.On(UIBind.Find(uiBind, "Group")))
end

function PortraitPage:OnClose() Log("[PortraitSample] PortraitPage OnClose") end

function PortraitSample.OnTableComplete()
  Log("[PortraitSample] tables loaded; opening PortraitPage")
  local page = PortraitPage.new()
  UIPage.SetType(page, Type.Normal)
  UIPage.SetMode(page, Mode.DoNothing)
  UIPage.Load(page, "PortraitPage", false)
end

-- The entry game-client --sample portrait calls.
function PortraitSample.Start()
  Log("[PortraitSample] Start")
  GameEventManager.RegisterEvent(OnTableComplete, PortraitSample.OnTableComplete)
  Pellon.TableMgr.CreateInstance()
  Pellon.TableMgr.Init()
end
