-- The sample script assembly. MainRoot.Start registers a scripted facade, which registers a
-- command and a mediator; the command, run by a notification, asks the mediator to open a
-- scripted page. Each step writes one line to the log.

-- The bindings are registered after the assembly has loaded: reach them when called.
local function Log(text) Tolvane.Logger.Log(text) end

-- The page: a scripted UI page.
local SamplePage = class("Sample.SamplePage", "Pellon.UI.UIPage")

function SamplePage:OnLoadComplete(uiBind)
  Pellon.UI.UIPage.OnLoadComplete(self, uiBind)  -- the base marks the page loaded
  Log("[MainRoot] Page opened: " .. Pellon.UI.UIPage.Name(self))
end

function SamplePage:OnClose()
  Log("[MainRoot] Page closed: " .. Pellon.UI.UIPage.Name(self))
end

-- The mediator: owns the page and opens it when told.
local SampleMediator = class("Sample.SampleMediator", "Mevric.Patterns.Mediator")
SampleMediator.NAME = "SampleMediator"

function SampleMediator:get_ListNotificationInterests()
  return {"ShowSamplePage"}
end

function SampleMediator:OnRegister()
  Log("[MainRoot] Mediator registered: " .. self:MediatorName())
end

function SampleMediator:HandleNotification(note)
  local page = SamplePage.new()
  Pellon.UI.UIPage.SetHolder(page, self)
  Pellon.UI.UIPage.SetType(page, 3)  -- the normal layer
  self:SetViewComponent(page)
  Log("[MainRoot] Opening the page on " .. Mevric.Patterns.Notification.Name(note))
  Pellon.UI.UIPage.Load(page, "SamplePage", false)
end

function SampleMediator:OnLoadComplete()
  Log("[MainRoot] Mediator saw its page arrive")
end

-- The command: turns the open request into the mediator's notification.
local OpenSampleCommand = class("Sample.OpenSampleCommand", "Mevric.Patterns.SimpleCommand")

function OpenSampleCommand:Execute(note)
  Log("[MainRoot] Command executed: " .. Mevric.Patterns.Notification.Name(note))
  self:SendNotification("ShowSamplePage")
end

-- The facade: the hub the sample registers its command and mediator with.
local SampleFacade = class("Sample.SampleFacade", "Mevric.Patterns.Facade")
SampleFacade.KEY = "SampleFacade"

function SampleFacade:InitializeFacade()
  Mevric.Patterns.Facade.InitializeFacade(self)
  Log("[MainRoot] Facade initialised: " .. SampleFacade.KEY)
  self:RegisterCommand("OpenSamplePage", OpenSampleCommand)
  Log("[MainRoot] Command registered: OpenSamplePage")
  self:RegisterMediator(SampleMediator.NAME, SampleMediator.new())
end

-- The entry the game root calls.
class("MainRoot")

function MainRoot.Start()
  Log("[MainRoot] Start")
  local facade = SampleFacade.new()
  facade:Init(SampleFacade.KEY)
  facade:SendNotification("OpenSamplePage")
  Log("[MainRoot] Started")
end
