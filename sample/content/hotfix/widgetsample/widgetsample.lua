-- The widgets sample: a page with a menu of three buttons wearing badges, a tutorial spotlight
-- on the "More" button, the option menu it opens and a native edit box. A tap beside the
-- spotlight is reported, a tap in it finishes the guide step and opens the menu; choosing
-- "Mail" clears the mail badge, "Friends" swaps the friends badges; the edit box reports what
-- the keyboard types and what is sent. The back key closes the page.

local function Log(text) Tolvane.Logger.Log(text) end
local UIPage = setmetatable({}, {__index = function(_, name) return Pellon.UI.UIPage[name] end})
local Menu, Badges  -- the builder's and the badges' operations, bound once the sample starts
local Type = {Normal = 3}
local Mode = {DoNothing = 1}
local TopRight = 3
local Red, Green = 0, 1
local GUIDE_STEP = 1

class("WidgetsSample")
WidgetsSample.menu = nil

local function Badge(on, carrier, kind, what)
  Badges.SetRedDotState(on, carrier, TopRight, Vector2.New(0.13, 0.05), kind)
  Log("[WidgetsSample] " .. what .. ": " .. Badges.ShownCount() .. " badges shown")
end

local WidgetsPage = class("Widgets.WidgetsPage", "Pellon.UI.UIPage")

function WidgetsPage:OnLoadComplete(uiBind)
  UIPage.OnLoadComplete(self, uiBind)
  Log("[WidgetsSample] WidgetsPage OnLoadComplete")
  local mail, friends, more = UIBind.Find(uiBind, "Mail"), UIBind.Find(uiBind, "Friends"), UIBind.Find(uiBind, "More")
  Badge(true, mail, Red, "red on Mail")
  Badge(true, friends, Red, "red on Friends")
  Badge(true, friends, Red, "red on Friends again")
  Badge(true, friends, Green, "green on Friends")

  local guide = GuideMask.On(UIBind.Find(uiBind, "Guide"))
  GuideMask.SetGoData(guide, more)
  GuideMask.OpenMask(guide)
  GuideMask.set_OnClickError(guide, function() Log("[WidgetsSample] that tap missed the spotlight") end)
  GuideMouseClickScript.Attach(more, GUIDE_STEP, function(step)
    Log("[WidgetsSample] guide step " .. step .. " done: the spotlight lets every tap through")
    GuideMask.CloseMask(guide)
  end)
  Log("[WidgetsSample] the spotlight is on More")

  PointerClickListener.set_onClick(PointerClickListener.Get(more), function()
    if WidgetsSample.menu then Menu.Close(WidgetsSample.menu) end
    local menu = Pellon.OptionMenu.CreateBuilder()
    WidgetsSample.menu = menu
    Menu.Add(Menu.Add(Menu.Add(menu, "Mail", function()
      Log("[WidgetsSample] option Mail")
      Badge(false, mail, Red, "Mail read")
      Menu.Close(menu)
    end), "Friends", function()
      Log("[WidgetsSample] option Friends")
      Badge(false, friends, Green, "Friends seen")
      Menu.Close(menu)
    end), "Later")
    Log("[WidgetsSample] option menu shown with Mail, Friends and Later")
    Menu.Show(menu, 200, 100)
  end)

  local box = Tolvane.NativeEditBox.On(UIBind.Find(uiBind, "Input"))
  Tolvane.NativeEditBox.add_OnTextChanged(box, function(text) Log("[WidgetsSample] the edit box shows \"" .. text .. "\"") end)
  Tolvane.NativeEditBox.add_OnSubmit(box, function(text)
    Log("[WidgetsSample] sent \"" .. text .. "\"")
    Tolvane.NativeEditBox.SetText(box, "")
  end)
  Tolvane.NativeEditBox.add_OnDidEnd(box, function() Log("[WidgetsSample] the edit box lost the keyboard") end)
end

function WidgetsPage:OnClose()
  if WidgetsSample.menu then Menu.Close(WidgetsSample.menu) end
  Log("[WidgetsSample] WidgetsPage OnClose")
end

function WidgetsPage:OnBackKeyPress()
  Log("[WidgetsSample] back key: closing the widgets")
  UIPage.Close(self)
  return true
end

-- game-client --sample widgets calls Start once the scene is up.
function WidgetsSample.Start()
  Log("[WidgetsSample] Start")
  Menu = Pellon.OptionMenu.OptionMenuBuilder
  Badges = Assets.Scripts.utils.RedDotCreater
  local page = WidgetsPage.new()
  UIPage.SetType(page, Type.Normal)
  UIPage.SetMode(page, Mode.DoNothing)
  UIPage.Load(page, "WidgetsPage", false)
end
