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

-- The walk-around stage's act groups ("RpgSelfFuncActEvent"): a bubble act (kind 2, its param a
-- bubble row) shows that bubble over the entity for the group's time. When an NPC greets the
-- player with its self act, the tutorial walks the player up to it.
local StageActsMediator = class("Sample.StageActsMediator", "Mevric.Patterns.Mediator")
StageActsMediator.NAME = "StageActsMediator"
StageActsMediator.ACT_BUBBLE = 2
StageActsMediator.SELF_ACT = 1
StageActsMediator.WALK_TO_ENTITY = 1
StageActsMediator.RPG_PATHFINDING = 59

function StageActsMediator:get_ListNotificationInterests()
  return {"RpgSelfFuncActEvent"}
end

function StageActsMediator:HandleNotification(note)
  local body = Mevric.Patterns.Notification.Body(note)
  local entity = FuncActDataVO.baseEntity(body)
  if entity == nil then return end
  local act = FuncActDataVO.stageActfuncData(body)
  for i = 0, StageActFuncData.actCount(act) - 1 do
    local kind, param, timeType = table.unpack(StageActFuncData.actData(act, i))
    local bubbleId = math.tointeger(tonumber(param))
    if kind == StageActsMediator.ACT_BUBBLE and bubbleId ~= nil then
      Mevric.Patterns.Facade.SendNotification(WorldUIFacade.Instance(), "CreateBubbleWorldUI",
                                              BubbleVO.New(bubbleId, entity, StageActFuncData.time(act), timeType))
    end
  end
  if StageActFuncData.funcActType(act) == StageActsMediator.SELF_ACT then
    Log("[MainRoot] walking up to entity " .. BaseEntity.ID(entity))
    GameEventManager.RaiseEvent(StageActsMediator.RPG_PATHFINDING, {StageActsMediator.WALK_TO_ENTITY, entity})
  end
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
  self:RegisterMediator(StageActsMediator.NAME, StageActsMediator.new())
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
--
-- A connection counts as lost when the socket reports a reconnect code (NetworkReconnect), when
-- it reports only the disconnect (a broken frame from the server) while logged in or
-- reconnecting, when a connect attempt fails after a loss, and when the login goes unanswered for
-- LOGIN_ANSWER_WAIT seconds. The first try waits RECONNECT_FIRST_WAIT seconds, each further one
-- twice as long, for at most RECONNECT_TRIES tries; then the error is shown and the flow stops.
-- Entering the scene again starts the count afresh. Every wait runs on the game's clock.
local LoginFlow = class("Sample.LoginFlow")
LoginFlow.ACCOUNT = "sample-player"  -- unless the run names another (game-client --account)
LoginFlow.SESSION = "local-session"
LoginFlow.DISTINCT_SERVER = 1
LoginFlow.OPERATOR = 0
LoginFlow.ROLE_NAME = "Sample"
LoginFlow.ROLE_CONFIG = 1
LoginFlow.RECONNECT_FIRST_WAIT = 1
LoginFlow.RECONNECT_TRIES = 4
LoginFlow.LOGIN_ANSWER_WAIT = 10
-- How long a disconnect waits for its reconnect code before it counts as a loss of its own.
LoginFlow.LOSS_SETTLE = 0.5
LoginFlow.sceneId = -1
LoginFlow.connecting = false
LoginFlow.server = ""
LoginFlow.loggedIn = false
LoginFlow.attempt = 0       -- one per connection attempt; stale timers compare it
LoginFlow.tries = 0         -- reconnect tries since the scene was last entered
LoginFlow.retryPending = false
LoginFlow.answered = false  -- the last login sent has had its answer
LoginFlow.gaveUp = false
LoginFlow.SAMPLE_HERO = 1001
LoginFlow.GUIDE_STEP = 1

-- The battle sample's flow (below).
local BattleSample = {}
-- The kingdom sample's flow (below).
local KingdomSample = {}

local Events = {
  ConnectedToServer = 1, DisconnectedFromServer = 2, ConnectServerFailed = 3, EngineLoginSuccess = 4, EngineEnterScene = 7,
  EngineServerErrorCode = 30, EngineLoginQueue = 32, EngineCreateRoleACK = 37, EngineChooseRoleACK = 38,
  EnterScene = 41, NetworkReconnect = 52, OnTableComplete = 72, MainPlayerCreated = 76,
}

-- What the config tables bind while they load: the entity classes of the sample world's kinds.
LoginFlow.ENTITY_CLASSES = {[2001001] = "NpcEntity", [2001002] = "NpcEntity", [3001001] = "NpcEntity", [2001] = "NpcEntity"}

-- Sound events of the sample (ids of names in the sample banks).
LoginFlow.SOUNDS = {click = 2001, loading = 2002}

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
  StageManager.CreateInstance()
  -- A walk-around stage's arrow guides and fog play effects; its run-time type gates its entities.
  EffectManager.CreateInstance()
  TriggerManager.CreateInstance()
  RpgAIManager.CreateInstance()
  NetworkManager.CreateInstance()
  ServerTimeManager.CreateInstance()
  ControllerParameterName.Initialize()
  for configId, typeName in pairs(LoginFlow.ENTITY_CLASSES) do
    ServerEngineDataManager.BindEntityType(configId, typeName)
  end
  MainHudFacade.new():Init("MainHudFacade")
  -- The battle sound player carries the sound manager, which starts the sound engine.
  VelmoBattleSoundManager.Initialize()
  Tolvane.Audio.AudioManager.LoadBank("main.bank")
  Tolvane.Audio.AudioManager.LoadBank("loading.bank")
  Tolvane.Audio.ClickSound.set_SoundEvent(LoginFlow.SOUNDS.click)

  GameEventManager.RegisterEvent(Events.ConnectedToServer, LoginFlow.OnConnected)
  GameEventManager.RegisterEvent(Events.DisconnectedFromServer, LoginFlow.OnDisconnected)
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
  -- The tables load over the next frames; OnTableComplete follows the last batch.
  Pellon.TableMgr.CreateInstance()
  Pellon.TableMgr.Init()
  Log("[MainRoot] Loading the config tables")
end

function LoginFlow.OnTableComplete(eventType, args)
  Tolvane.Audio.AudioManager.UnloadBank("loading.bank")
  -- The tutorial's first step guides the player to NPC 17 of the walk-around stage.
  EntityManager.set_tdGuideData(EntityManager.Instance(), Pellon.TDGuideTable.GetData(LoginFlow.GUIDE_STEP))
  if RunSample.Offline() then
    -- No peers: the run's sample needs only the tables.
    Log("[MainRoot] Offline: no login")
    if RunSample.Name() == "battle" then BattleSample.Begin() end
    if RunSample.Name() == "kingdom" then KingdomSample.Begin() end
    return
  end
  -- The overlays over the scene's entities (name plates and speech bubbles); made once.
  WorldUIFacade.Create()
  if LoginFlow.connecting then return end
  LoginFlow.connecting = true
  local host, port, name = LoginFlow.ReadServer()
  if host == nil then
    Tolvane.Logger.LogError("[MainRoot] No game server in the server list")
    return
  end
  LoginFlow.server = host .. ":" .. port
  Log("[MainRoot] Server " .. name .. ": connecting to " .. LoginFlow.server)
  LoginFlow.attempt = LoginFlow.attempt + 1
  NetworkManager.Connect(host, port)
end

-- The account of the run, else the sample's own.
function LoginFlow.Account()
  local account = RunSample.Account()
  if account == nil or account == "" then return LoginFlow.ACCOUNT end
  return account
end

function LoginFlow.OnConnected(eventType, args)
  local token = NetworkManager.LoginString()
  local account = LoginFlow.Account()
  if NetworkManager.IsReconnected() and token ~= "" then
    Log("[MainRoot] Connected again: logging in with the last login's token")
    NetworkManager.SendLoginWithSessionRequest(account, LoginFlow.DISTINCT_SERVER, "", token, LoginFlow.OPERATOR)
  else
    Log("[MainRoot] Connected: logging in as " .. account)
    NetworkManager.SendLoginWithSessionRequest(account, LoginFlow.DISTINCT_SERVER, LoginFlow.SESSION, "",
                                               LoginFlow.OPERATOR)
  end
  LoginFlow.WatchLoginAnswer()
end

-- A silent server keeps the connection open and never answers: after the wait, count it lost.
function LoginFlow.WatchLoginAnswer()
  local attempt = LoginFlow.attempt
  LoginFlow.answered = false
  Updater.DelayCall(LoginFlow.LOGIN_ANSWER_WAIT, function()
    if attempt ~= LoginFlow.attempt or LoginFlow.answered then return end
    LoginFlow.Lost("no login answer within " .. LoginFlow.LOGIN_ANSWER_WAIT .. " s")
  end)
end

function LoginFlow.OnConnectFailed(eventType, args)
  Tolvane.Logger.LogWarning("[MainRoot] Could not connect to the game server")
  if LoginFlow.tries > 0 then LoginFlow.Lost("could not connect") end
end

-- The socket raises only the disconnect for a connection it ended itself (a broken frame): when
-- no reconnect code follows, the connection is lost all the same. So is a reconnect's connection
-- that ends before its login is answered.
function LoginFlow.OnDisconnected(eventType, args)
  if not LoginFlow.loggedIn and LoginFlow.tries == 0 then return end
  local attempt = LoginFlow.attempt
  Updater.DelayCall(LoginFlow.LOSS_SETTLE, function()
    if attempt ~= LoginFlow.attempt or LoginFlow.retryPending then return end
    LoginFlow.Lost("ended without a reconnect code")
  end)
end

-- One loss, one try: later reports of the same loss find the try already waiting.
function LoginFlow.Lost(why)
  if LoginFlow.retryPending or LoginFlow.gaveUp then return end
  LoginFlow.loggedIn = false
  if LoginFlow.tries >= LoginFlow.RECONNECT_TRIES then
    LoginFlow.gaveUp = true
    NetworkManager.Disconnect()
    Tolvane.Logger.LogError("[MainRoot] Lost the game server " .. LoginFlow.server .. ": " .. why .. "; gave up after " ..
                            LoginFlow.tries .. " reconnect tries")
    return
  end
  local wait = LoginFlow.RECONNECT_FIRST_WAIT * 2 ^ LoginFlow.tries
  wait = math.tointeger(wait) or wait
  LoginFlow.tries = LoginFlow.tries + 1
  LoginFlow.retryPending = true
  Tolvane.Logger.LogWarning("[MainRoot] Connection lost (" .. why .. "): reconnecting in " .. wait .. " s (try " ..
                            LoginFlow.tries .. " of " .. LoginFlow.RECONNECT_TRIES .. ")")
  Updater.DelayCall(wait, function()
    LoginFlow.retryPending = false
    LoginFlow.attempt = LoginFlow.attempt + 1
    NetworkManager.Reconnect()
  end)
end

function LoginFlow.OnLoginQueue(eventType, args)
  LoginFlow.answered = true
  Log("[MainRoot] Waiting to log in: position " .. QVEngineProtocol.LoginQueueMsg.CurrPos(args[1]))
end

function LoginFlow.OnLoginSuccess(eventType, args)
  local M = QVEngineProtocol.LoginSuccessMsg
  local msg = args[1]
  LoginFlow.answered = true
  LoginFlow.loggedIn = true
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
  LoginFlow.answered = true
  Tolvane.Logger.LogWarning("[MainRoot] Server error " .. E.ErrorCode(args[1]) .. ": " .. E.ErrorMsg(args[1]))
end

function LoginFlow.OnEnterScene(eventType, args)
  LoginFlow.sceneId = QVEngineProtocol.EnterSceneMsg.SceneCfgId(args[1])
end

-- Fights one sample battle set-up on the inline driver and logs its result line.
local function RunSampleBattle(name)
  local folder = Quarrin.SetupBattle.SampleFolder()
  if folder == "" then return end
  local ok, outcome = pcall(function()
    return Quarrin.SetupBattle.RunInline(Quarrin.SetupBattle.New(folder .. "/" .. name .. ".json", 7))
  end)
  if not ok then
    Tolvane.Logger.LogError("[MainRoot] sample battle " .. name .. " failed: " .. tostring(outcome))
    return
  end
  Log("[MainRoot] sample battle " .. name .. ": " .. outcome:match('"result":"(%a+)"') .. " after " ..
      outcome:match('"frameCount":(%d+)') .. " frames, hash " .. outcome:match('"hash":"(%x+)"'))
end

-- The battle sample (game-client --battle): the battle scene, then the battle of the run's
-- set-up fought on the battle driver. "BattleFacade" hears the driver's end notifications and
-- opens the result page, VictoryInfoMediator, which logs the statistics.
local BattleNoticeMediator = class("Sample.BattleNoticeMediator", "Mevric.Patterns.Mediator")

function BattleNoticeMediator:get_ListNotificationInterests()
  return {"RefreshPlunderNum", "BattleOver"}
end

function BattleNoticeMediator:HandleNotification(note)
  local name = Mevric.Patterns.Notification.Name(note)
  Log("[BattleFacade] " .. name)
  if name == "BattleOver" and BattleSample.camera then
    Log("[BattleCamera] at " .. BattleCameraController.cameraPose(BattleSample.camera))
  end
  Quarrin.BattleSample.Notice(name)
end

local VictoryInfoMediator = class("Sample.VictoryInfoMediator", "Mevric.Patterns.Mediator")

local BATTLE_RESULTS = {[0] = "Lose", [1] = "Win", [2] = "Timeout"}

function VictoryInfoMediator:OnReady(stats)
  local S = Quarrin.Statistics
  local result = S.result(stats)
  Log("[VictoryInfoMediator] " .. (BATTLE_RESULTS[result] or tostring(result)) .. " after " .. S.frameCount(stats) ..
      " frames, " .. S.attackerDieNum(stats) .. " attackers and " .. S.defenderDieNum(stats) .. " defenders fallen")
  Quarrin.BattleSample.Notice("VictoryInfoMediator")
  Quarrin.BattleSample.ResultShown()
end

local BattleFacade = class("Sample.BattleFacade", "Mevric.Patterns.Facade")
BattleFacade.KEY = "BattleFacade"

function BattleFacade:InitializeFacade()
  Mevric.Patterns.Facade.InitializeFacade(self)
  self:RegisterMediator("BattleNotices", BattleNoticeMediator.new())
  self:BindMediator("VictoryInfoMediator", VictoryInfoMediator)
end

BattleSample.SCENE = 2  -- the scene row of the battle scene (type 2)
-- The sound names the battle's buffs and skills play, by the sound bank's ids.
BattleSample.SOUNDS = {battle_start = 1001, hero_skill = 1002, army_hit = 1003}
BattleSample.switching = false

function BattleSample.Begin()
  if BattleSample.switching then return end
  BattleSample.switching = true
  Log("[MainRoot] Switching to the battle scene")
  GameEventManager.RegisterEvent(Events.EnterScene, BattleSample.OnEnterScene)
  SceneManager.LoadLevel(BattleSample.SCENE)
end

function BattleSample.OnEnterScene(eventType, args)
  if args[1] ~= BattleSample.SCENE or BattleSample.fought then return end
  BattleSample.fought = true
  BattleSample.Fight()
end

-- The remaining battle time in seconds, as the battle's clock shows it: one line a minute.
function BattleSample.OnTimeUpdate(seconds)
  if seconds % 60 == 0 then Log("[MainRoot] Battle time left: " .. seconds .. " s") end
end

function BattleSample.Fight()
  local B = Quarrin.BattleSample
  if not Mevric.Patterns.Facade.HasCore(BattleFacade.KEY) then BattleFacade.new():Init(BattleFacade.KEY) end
  -- The troops are views: the package's soldier model (the built-in one when it is missing),
  -- HP bars and damage numbers. Views never change the battle.
  local factory = GameUnitFactory.Create()
  local models = "characters/soldier"
  if not GameUnitFactory.UseModelTemplate(factory, models, "soldier") then
    GameUnitFactory.UseSampleModels(factory)
    models = "the built-in soldier"
  end
  -- Heroes, flyers, turrets and walls wear models of their own kind (the soldier's without them).
  local kinds = {}
  for _, kind in ipairs({"hero", "flyer", "turret", "wall"}) do
    if GameUnitFactory.UseKindTemplate(factory, kind, "characters/" .. kind, kind) then kinds[#kinds + 1] = kind end
  end
  GameUnitFactory.set_isShowEffect(factory, true)
  local ok, battle = pcall(Quarrin.SetupBattle.NewWithViews, B.setup(), B.seed(), factory, TreeDebugger.New())
  if not ok then
    B.Refuse(tostring(battle))
    return
  end
  BattleSample.factory = factory
  Log("[MainRoot] " .. GameUnitFactory.viewCount(factory) .. " soldier views, their models from " .. models)
  if #kinds > 0 then Log("[MainRoot] models of their own for " .. table.concat(kinds, ", ") .. " views") end
  VelmoBattleSoundManager.Initialize()
  local sound = VelmoBattleSoundManager.Instance()
  for name, id in pairs(BattleSample.SOUNDS) do
    if VelmoBattleSoundManager.GetSoundID(sound, name) == 0 then VelmoBattleSoundManager.AddEvents(sound, name, id) end
  end
  -- Heroes cast by themselves unless the run casts by hand (--manual, --cast).
  BattleUpdater.set_isManualBattle(B.manual())
  -- The battle scene's camera rig, then the effects, whose shakes move that camera.
  -- Without one the battle is fought all the same, unseen.
  local cam = BattleCameraController.FromScene()
  if cam == nil then
    Tolvane.Logger.LogError("[MainRoot] The battle scene holds no camera rig")
  else
    BattleCameraController.Init(cam, BattleCameraController.gameCamera(cam), BattleCameraController.ground(cam))
    BattleSample.camera = cam
    BattleCameraController.set_beginDragAction(cam, function()
      Log("[BattleCamera] drag from " .. BattleCameraController.cameraPose(cam))
    end)
    BattleCameraController.set_endDragAction(cam, function()
      Log("[BattleCamera] drag to " .. BattleCameraController.cameraPose(cam))
    end)
  end
  local effects = BattleEffectFactory.Create()
  BattleEffectFactory.Attach(effects, Quarrin.SetupBattle.manager(battle))
  -- Buff texts and the simulation's float texts and images float through the views' pools.
  BattleEffectFactory.UseTextsOf(effects, factory)
  if B.effectsLog() ~= "" then BattleEffectFactory.StartLog(effects, Quarrin.SetupBattle.manager(battle)) end
  BattleSample.effects = effects
  local driver = BattleUpdater.Create()
  local D = BattleUpdater
  D.HookUp(driver, Quarrin.SetupBattle.manager(battle))
  D.set_soundManager(driver, sound)
  D.NewActionUnits(driver)
  D.SetTickCap(driver, Quarrin.SetupBattle.tickCap(battle))
  D.set_timeUpdateHandler(driver, BattleSample.OnTimeUpdate)
  GameUnitFactory.Attach(factory, driver)
  if B.stepped() then D.UseManualPump(driver, true) end
  if B.speed() > 1 then D.SetPlaySpeed(driver, B.speed()) end
  B.Started(battle)
  -- The camera lifts back to the top while the battle runs.
  if cam ~= nil then BattleCameraController.BeginBattle(cam) end
  Log("[MainRoot] Battle " .. B.setup() .. " begins, seed " .. Quarrin.SetupBattle.seed(battle))
end

-- The kingdom sample: the map's data first (the scene's map reads it when it is made), then the
-- kingdom scene (scene row 4, of type 3, and its bundle scenes/kingdom); the client walks its
-- camera once the switch is over.
KingdomSample.SCENE = 4
KingdomSample.switching = false

function KingdomSample.Begin()
  if KingdomSample.switching then return end
  KingdomSample.switching = true
  if not Tolvane.GridUtil.LoadKingdomData() then
    Tolvane.Logger.LogError("[MainRoot] The kingdom map's data did not load; no kingdom scene")
    return
  end
  Log("[MainRoot] Switching to the kingdom scene")
  SceneManager.LoadLevel(KingdomSample.SCENE)
end

function LoginFlow.OnMainPlayerCreated(eventType, args)
  local how = args[1] == 1 and " (after a reconnect)" or ""
  LoginFlow.tries = 0
  Log("[MainRoot] scene entered: main player " .. NetObjectManager.MainPlayerID() .. ", scene " ..
      LoginFlow.sceneId .. how)
  LoginFlow.ShowTables()
  if RunSample.Name() == "battle" then
    BattleSample.Begin()
  elseif RunSample.Name() == "kingdom" then
    KingdomSample.Begin()
  elseif not LoginFlow.sampleBattleDone then
    LoginFlow.sampleBattleDone = true
    RunSampleBattle("melee_5v5")
  end
end

-- What the config tables say about the player: its role row, a hero and the city's first buildings.
function LoginFlow.ShowTables()
  local player = NetObjectManager.MainPlayer()
  if player == nil then return end
  local roleKey = NetObject.GetProperty(player, "RoleKey", 0)
  local role = Pellon.TDRoleTable.GetData(roleKey)
  if role ~= nil then
    Log("[MainRoot] Role row " .. roleKey .. ": skeleton " .. Pellon.TDRole.skeleton(role) .. ", level " ..
        Pellon.TDRole.level(role))
  end
  local hero = Pellon.TDHeroTable.GetData(LoginFlow.SAMPLE_HERO)
  if hero ~= nil then
    Log("[MainRoot] Hero row " .. LoginFlow.SAMPLE_HERO .. ": " .. hero.heroName2 .. ", quality " .. hero.quality ..
        ", star " .. hero.star)
  end
  local buildings = Pellon.TDBuildingTable.dataList()
  for i = 1, math.min(3, #buildings) do
    local b = buildings[i]
    Log("[MainRoot] Building " .. Pellon.TDBuilding.id(b) .. ": " .. Pellon.TDBuilding.desc(b) .. " (" ..
        Pellon.TDBuilding.className(b) .. ")")
  end
end

function LoginFlow.OnConnectionLost(eventType, args)
  LoginFlow.Lost("code " .. args[1])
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
