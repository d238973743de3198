-- The pages sample: a mediator opens a page with two sub-pages; once it is in, a full-screen
-- page opens over it (hiding it), and once that one is in, a pop-up. The back key closes the
-- pop-up first, then the full-screen page (the first page shows again), then the first page.
-- Every hook writes one line with the page's sorting order.

local function Log(text) Tolvane.Logger.Log(text) end
-- The bindings are registered after the assembly has loaded: reach them when called.
local UIPage = setmetatable({}, {__index = function(_, name) return Pellon.UI.UIPage[name] end})
local Mode = {DoNothing = 1, HideOther = 2, HideAllButThis = 4, CloseSameType = 8}
local Type = {Normal = 3, PopUp = 7}

local function Opened(page, how)
  Log("[PagesSample] " .. UIPage.Name(page) .. " " .. how .. " (order " .. UIPage.SortingOrder(page) .. ")")
end

-- The two sub-pages of the first page.
local function SubPage(className, label)
  local Sub = class(className, "Pellon.UI.AbstractPage")
  function Sub:OnLoadComplete(uiBind)
    Pellon.UI.AbstractPage.OnLoadComplete(self, uiBind)
    Log("[PagesSample]   " .. label .. " OnLoadComplete, bound " .. tostring(UIBind.Find(uiBind, label) ~= nil))
  end
  function Sub:OnShow() Log("[PagesSample]   " .. label .. " OnShow") end
  function Sub:OnHide() Log("[PagesSample]   " .. label .. " OnHide") end
  function Sub:OnClose() Log("[PagesSample]   " .. label .. " OnClose") end
  return Sub
end
local TabA = SubPage("Pages.TabA", "TabA")
local TabB = SubPage("Pages.TabB", "TabB")

-- A page class whose hooks log; `onIn` runs when it has opened.
local function Page(className, onIn)
  local P = class(className, "Pellon.UI.UIPage")
  function P:OnLoadComplete(uiBind)
    UIPage.OnLoadComplete(self, uiBind)
    Opened(self, "OnLoadComplete")
  end
  function P:OnFadeInEnd()
    Opened(self, "OnFadeInEnd")
    if onIn then onIn(self) end
  end
  function P:OnShow() Opened(self, "OnShow") end
  function P:OnHide() Opened(self, "OnHide") end
  function P:OnFadeOutEnd() Log("[PagesSample] " .. UIPage.Name(self) .. " OnFadeOutEnd") end
  function P:OnClose()
    Log("[PagesSample] " .. UIPage.Name(self) .. " OnClose")
    if UIPage.GetTopUIPage() == "" then Log("[PagesSample] no page left") end
  end
  function P:OnBackKeyPress()
    Log("[PagesSample] back key: closing " .. UIPage.Name(self))
    UIPage.Close(self)
    return true
  end
  return P
end

local function Open(P, name, type, mode, async, mask)
  local page = P.new()
  UIPage.SetType(page, type)
  UIPage.SetMode(page, mode)
  UIPage.SetIsShowMask(page, mask)
  Log("[PagesSample] opening " .. name .. (async and " (async)" or ""))
  UIPage.Load(page, name, async)
  return page
end

local PopUpPage = Page("Pages.PopUpPage")
local FullPage = Page("Pages.FullPage", function()
  Open(PopUpPage, "PagesPopUp", Type.PopUp, Mode.DoNothing, true, true)
end)
local MainPage = Page("Pages.MainPage", function()
  Open(FullPage, "PagesFull", Type.Normal, Mode.HideAllButThis, true, false)
end)

-- The owner of the first page.
local PagesMediator = class("Pages.PagesMediator", "Mevric.Patterns.Mediator")

function PagesMediator:get_ListNotificationInterests() return {"ShowPagesMain"} end

function PagesMediator:HandleNotification(note)
  local page = MainPage.new()
  UIPage.SetHolder(page, self)
  UIPage.SetType(page, Type.Normal)
  UIPage.CreateSubPage(page, TabA)
  UIPage.CreateSubPage(page, TabB)
  self:SetViewComponent(page)
  Log("[PagesSample] opening PagesMain")
  UIPage.Load(page, "PagesMain", false)
end

function PagesMediator:OnLoadComplete() Log("[PagesSample] holder OnLoadComplete") end
function PagesMediator:OnSubPageLoadComplete() Log("[PagesSample] holder OnSubPageLoadComplete") end

local PagesFacade = class("Pages.PagesFacade", "Mevric.Patterns.Facade")
PagesFacade.KEY = "PagesFacade"

function PagesFacade:InitializeFacade()
  Mevric.Patterns.Facade.InitializeFacade(self)
  self:RegisterMediator("PagesMediator", PagesMediator.new())
end

-- The entry game-client --sample pages calls.
class("PagesSample")

function PagesSample.Start()
  Log("[PagesSample] Start")
  local facade = PagesFacade.new()
  facade:Init(PagesFacade.KEY)
  facade:SendNotification("ShowPagesMain")
end
