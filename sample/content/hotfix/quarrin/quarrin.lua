-- The sample script assembly. MainRoot.Start registers a scripted facade, which registers a
-- command and a mediator; the command, run by a notification, asks the mediator to open a
-- scripted page. Then it logs in to the game server of the server list and enters the scene.
-- Each step writes one line to the log.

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

-- The main HUD the network front opens when the main player arrives.
local MainHudMediator = class("Sample.MainHudMediator", "Mevric.Patterns.Mediator")

function MainHudMediator:OnRegister()
  Log("[MainRoot] Main HUD ready")
end

local MainHudFacade = class("Sample.MainHudFacade", "Mevric.Patterns.Facade")

function MainHudFacade:InitializeFacade()
  Mevric.Patterns.Facade.InitializeFacade(self)
  self:BindMediator("MainHudMediator", MainHudMediator)
end

-- The login flow: once the config tables are in, the first server of the server list; connect,
-- log in, choose the account's first role (or create one), enter the scene. The server's
-- messages drive it; after a lost connection it connects again and logs in with the token of
-- the last login.
local LoginFlow = class("Sample.LoginFlow")
LoginFlow.ACCOUNT = "sample-player"
LoginFlow.SESSION = "local-session"
LoginFlow.DISTINCT_SERVER = 1
LoginFlow.OPERATOR = 0
LoginFlow.ROLE_NAME = "Sample"
LoginFlow.ROLE_CONFIG = 1
LoginFlow.RECONNECT_DELAY = 2
LoginFlow.sceneId = -1
LoginFlow.connecting = false

local Events = {
  ConnectedToServer = 1, ConnectServerFailed = 3, EngineLoginSuccess = 4, EngineEnterScene = 7,
  EngineServerErrorCode = 30, EngineLoginQueue = 32, EngineCreateRoleACK = 37, EngineChooseRoleACK = 38,
  NetworkReconnect = 52, OnTableComplete = 72, MainPlayerCreated = 76,
}

-- What the config tables bind while they load: the entity classes of the sample world's kinds.
LoginFlow.ENTITY_CLASSES = {[2001001] = "NpcEntity", [2001002] = "NpcEntity", [3001001] = "NpcEntity"}

-- The server list is JSON: {"servers": [{"sid": .., "name": .., "host": .., "port": ..}]}.
function LoginFlow.ReadServer()
  local text = Helper.LoadFileFromVFS("serverlist.json")
  if text == nil then return nil end
  local first = string.match(text, "{[^{}]*\"host\"[^{}]*}")
  if first == nil then return nil end
  local host = string.match(first, "\"host\"%s*:%s*\"([^\"]+)\"")
  local port = tonumber(string.match(first, "\"port\"%s*:%s*(%d+)"))
  if host == nil or port == nil then return nil end
  return host, math.tointeger(port), string.match(first, "\"name\"%s*:%s*\"([^\"]*)\"") or host
end

function LoginFlow.Begin()
  NetObjectManager.CreateInstance()
  ServerEngineDataManager.CreateInstance()
  EntityManager.CreateInstance()
  SceneManager.CreateInstance()
  NetworkManager.CreateInstance()
  ServerTimeManager.CreateInstance()
  ControllerParameterName.Initialize()
  for configId, typeName in pairs(LoginFlow.ENTITY_CLASSES) do
    ServerEngineDataManager.BindEntityType(configId, typeName)
  end
  MainHudFacade.new():Init("MainHudFacade")

  GameEventManager.RegisterEvent(Events.ConnectedToServer, LoginFlow.OnConnected)
  GameEventManager.RegisterEvent(Events.ConnectServerFailed, LoginFlow.OnConnectFailed)
  GameEventManager.RegisterEvent(Events.EngineLoginQueue, LoginFlow.OnLoginQueue)
  GameEventManager.RegisterEvent(Events.EngineLoginSuccess, LoginFlow.OnLoginSuccess)
  GameEventManager.RegisterEvent(Events.EngineServerErrorCode, LoginFlow.OnServerError)
  GameEventManager.RegisterEvent(Events.EngineCreateRoleACK, LoginFlow.OnCreateRoleAck)
  GameEventManager.RegisterEvent(Events.EngineChooseRoleACK, LoginFlow.OnChooseRoleAck)
  GameEventManager.RegisterEvent(Events.EngineEnterScene, LoginFlow.OnEnterScene)
  GameEventManager.RegisterEvent(Events.MainPlayerCreated, LoginFlow.OnMainPlayerCreated)
  GameEventManager.RegisterEvent(Events.NetworkReconnect, LoginFlow.OnConnectionLost)
  -- The scene's entities read the tables (the main player's looks are a role row): connect once
  -- they are all in.
  GameEventManager.RegisterEvent(Events.OnTableComplete, LoginFlow.OnTableComplete)
end

function LoginFlow.OnTableComplete(eventType, args)
  if LoginFlow.connecting then return end
  LoginFlow.connecting = true
  local host, port, name = LoginFlow.ReadServer()
  if host == nil then
    Tolvane.Logger.LogError("[MainRoot] No game server in the server list")
    return
  end
  Log("[MainRoot] Server " .. name .. ": connecting to " .. host .. ":" .. port)
  NetworkManager.Connect(host, port)
end

function LoginFlow.OnConnected(eventType, args)
  local token = NetworkManager.LoginString()
  if NetworkManager.IsReconnected() and token ~= "" then
    Log("[MainRoot] Connected again: logging in with the last login's token")
    NetworkManager.SendLoginWithSessionRequest(LoginFlow.ACCOUNT, LoginFlow.DISTINCT_SERVER, "", token, LoginFlow.OPERATOR)
  else
    Log("[MainRoot] Connected: logging in as " .. LoginFlow.ACCOUNT)
    NetworkManager.SendLoginWithSessionRequest(LoginFlow.ACCOUNT, LoginFlow.DISTINCT_SERVER, LoginFlow.SESSION, "",
                                               LoginFlow.OPERATOR)
  end
end

function LoginFlow.OnConnectFailed(eventType, args)
  Tolvane.Logger.LogWarning("[MainRoot] Could not connect to the game server")
end

function LoginFlow.OnLoginQueue(eventType, args)
  Log("[MainRoot] Waiting to log in: position " .. QVEngineProtocol.LoginQueueMsg.CurrPos(args[1]))
end

function LoginFlow.OnLoginSuccess(eventType, args)
  local M = QVEngineProtocol.LoginSuccessMsg
  local msg = args[1]
  ServerTimeManager.SetServerTime(M.ServerTime(msg), M.ServerTimeZone(msg))
  Log("[MainRoot] Logged in: " .. M.PlayerCount(msg) .. " role(s)")
  for i = 0, M.PlayerCount(msg) - 1 do
    if not M.PlayerDeleted(msg, i) then
      Log("[MainRoot] Choosing role " .. M.PlayerName(msg, i))
      NetworkManager.ChooseRole(M.PlayerRguid(msg, i))
      return
    end
  end
  Log("[MainRoot] No role yet: creating " .. LoginFlow.ROLE_NAME)
  NetworkManager.CreateRole(0, LoginFlow.ROLE_NAME, LoginFlow.ROLE_CONFIG)
end

function LoginFlow.OnCreateRoleAck(eventType, args)
  local A = QVEngineProtocol.CreateRoleAckMsg
  if A.Result(args[1]) ~= 0 then
    Tolvane.Logger.LogError("[MainRoot] Role creation refused: " .. A.Result(args[1]))
    return
  end
  Log("[MainRoot] Role created")
  NetworkManager.ChooseRole(A.Rguid(args[1]))
end

function LoginFlow.OnChooseRoleAck(eventType, args)
  local result = QVEngineProtocol.ChooseRoleAckMsg.Result(args[1])
  if result ~= 0 then Tolvane.Logger.LogError("[MainRoot] Role choice refused: " .. result) end
end

function LoginFlow.OnServerError(eventType, args)
  local E = QVEngineProtocol.ServerErrorCodeMsg
  Tolvane.Logger.LogWarning("[MainRoot] Server error " .. E.ErrorCode(args[1]) .. ": " .. E.ErrorMsg(args[1]))
end

function LoginFlow.OnEnterScene(eventType, args)
  LoginFlow.sceneId = QVEngineProtocol.EnterSceneMsg.SceneCfgId(args[1])
end

function LoginFlow.OnMainPlayerCreated(eventType, args)
  local how = args[1] == 1 and " (after a reconnect)" or ""
  Log("[MainRoot] scene entered: main player " .. NetObjectManager.MainPlayerID() .. ", scene " ..
      LoginFlow.sceneId .. how)
end

function LoginFlow.OnConnectionLost(eventType, args)
  Tolvane.Logger.LogWarning("[MainRoot] Connection lost (" .. args[1] .. "): reconnecting in " ..
                            LoginFlow.RECONNECT_DELAY .. " s")
  Updater.DelayCall(LoginFlow.RECONNECT_DELAY, function() NetworkManager.Reconnect() end)
end

-- The entry the game root calls.
class("MainRoot")

function MainRoot.Start()
  Log("[MainRoot] Start")
  local facade = SampleFacade.new()
  facade:Init(SampleFacade.KEY)
  facade:SendNotification("OpenSamplePage")
  LoginFlow.Begin()
  Log("[MainRoot] Started")
end
