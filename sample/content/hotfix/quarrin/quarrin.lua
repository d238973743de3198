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
-- The deployment sample's flow (below).
local DeploySample = {}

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
    if RunSample.Name() == "deploy" then DeploySample.Begin() end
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

-- What the deployment tells "BattleFacade": a selection, a withdrawal, a group set down.
local DeployNoticeMediator = class("Sample.DeployNoticeMediator", "Mevric.Patterns.Mediator")

function DeployNoticeMediator:get_ListNotificationInterests()
  return {"OnArmyGroupSelect", "WithdrawArmyGroup", "PresetGroupPosChange", "ArenaDragWithDrawAll"}
end

function DeployNoticeMediator:HandleNotification(note)
  local line = "[BattleFacade] " .. Mevric.Patterns.Notification.Name(note)
  local body = Mevric.Patterns.Notification.Body(note)
  if type(body) == "boolean" then
    line = line .. (body and " true" or " false")
  elseif body ~= nil then
    local ok, id = pcall(RpgArmyGroup.id, body)
    if ok then line = line .. " army " .. id end
  end
  Log(line)
end

local BattleFacade = class("Sample.BattleFacade", "Mevric.Patterns.Facade")
BattleFacade.KEY = "BattleFacade"

function BattleFacade:InitializeFacade()
  Mevric.Patterns.Facade.InitializeFacade(self)
  self:RegisterMediator("BattleNotices", BattleNoticeMediator.new())
  self:RegisterMediator("DeployNotices", DeployNoticeMediator.new())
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

-- The troops are views: the package's soldier model (the built-in one when it is missing),
-- HP bars and damage numbers. Views never change the battle.
function BattleSample.NewFactory()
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
  return {factory = factory, models = models, kinds = kinds}
end

-- `views`: a factory from NewFactory (a deployment's, holding the models its groups handed over).
function BattleSample.Fight(views)
  local B = Quarrin.BattleSample
  if not Mevric.Patterns.Facade.HasCore(BattleFacade.KEY) then BattleFacade.new():Init(BattleFacade.KEY) end
  views = views or BattleSample.NewFactory()
  local factory, models, kinds = views.factory, views.models, views.kinds
  local handed = GameUnitFactory.handedOverLeft(factory)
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
  if handed > 0 then
    Log("[MainRoot] the deployment handed " .. handed .. " models to the battle's views, " ..
        GameUnitFactory.handedOverLeft(factory) .. " left over")
  end
  if B.stepped() then D.UseManualPump(driver, true) end
  if B.speed() > 1 then D.SetPlaySpeed(driver, B.speed()) end
  B.Started(battle)
  -- The camera lifts back to the top while the battle runs.
  if cam ~= nil then BattleCameraController.BeginBattle(cam) end
  Log("[MainRoot] Battle " .. B.setup() .. " begins, seed " .. Quarrin.SetupBattle.seed(battle))
end

-- The deployment sample (game-client --sample deploy=STAGE): the battle scene, its grids sized
-- by the stage's battle-scene row, the stage's groups from the army, prototype, formation and
-- auto-deployment rows; the player's touches select and drag them; then the battle they make
-- is written as a set-up and fought as the battle sample fights one.
DeploySample.ROUND = 1
DeploySample.PLAYER_SIDE = 1  -- AutoDeploy's deploy types
DeploySample.ENEMY_SIDE = 2
DeploySample.SIEGE = 4        -- the FightType of a siege
-- The player's armies are army rows, the enemy's army-instance rows; a hero stands on the first
-- free place from the centre, vehicles on a platform beside the grid.
DeploySample.PLAYER = {{army = 3101, soldiers = 5}, {army = 3102, soldiers = 5}, {army = 3103, soldiers = 5, vehicles = true},
                       {army = 103000001, soldiers = 1, hero = true}}
DeploySample.ENEMY = {{army = 3201, soldiers = 5}, {army = 3202, soldiers = 5}}
-- A siege: the player attacks the enemy's army behind the wall of the stage's WallID row, which
-- carries a turret group on one station slot and a garrison on another.
DeploySample.ATTACKERS = {{army = 3101, soldiers = 5}, {army = 3102, soldiers = 5}, {army = 103000001, soldiers = 1, hero = true}}
DeploySample.DEFENDERS = {{army = 3201, soldiers = 5}}
DeploySample.WALL = {9100, 9201, 3202, 1, 0}  -- WallArmyInst, TurretArmy, garrison ArmyInst, turret slot, garrison slot
DeploySample.switching = false

local function DeployError(text) Tolvane.Logger.LogError("[Deploy] " .. text) end
local function DeployWarning(text) Tolvane.Logger.LogWarning("[Deploy] " .. text) end
local function F(v) return Quarrin.DeploySample.FloatText(v) end

-- No deployment opens: nothing of it stays behind, and the run stops with the reason.
function DeploySample.Refuse(text, groups, destroy)
  for _, g in ipairs(groups or {}) do destroy(g) end
  DeployError(text)
  Quarrin.DeploySample.Fail(text)
end

function DeploySample.Begin()
  if DeploySample.switching then return end
  DeploySample.switching = true
  if not Mevric.Patterns.Facade.HasCore(BattleFacade.KEY) then BattleFacade.new():Init(BattleFacade.KEY) end
  Log("[MainRoot] Switching to the battle scene for stage " .. Quarrin.DeploySample.stage())
  GameEventManager.RegisterEvent(Events.EnterScene, DeploySample.OnEnterScene)
  SceneManager.LoadLevel(BattleSample.SCENE)
end

-- A step that fails stops the run with its reason rather than leaving it waiting.
local function Guarded(step)
  return function(...)
    local ok, err = pcall(step, ...)
    if not ok then DeploySample.Refuse("the deployment stopped: " .. tostring(err)) end
  end
end

function DeploySample.OnEnterScene(eventType, args)
  if args[1] ~= BattleSample.SCENE or DeploySample.opened then return end
  DeploySample.opened = true
  Guarded(DeploySample.Open)(Quarrin.DeploySample.stage())
end

-- The prototype row of an army (an army-instance row on the enemy's side); nil, logged.
function DeploySample.ArmyPro(army, enemy)
  local proto
  if enemy then
    local inst = Pellon.TDArmyInstTable.GetData(army)
    if inst == nil then return DeployError("no row " .. army .. " in ArmyInst") end
    proto = Pellon.TDArmyInst.prototype(inst)
  else
    local row = Pellon.TDArmyTable.GetData(army)
    if row == nil then return DeployError("no row " .. army .. " in Army") end
    proto = Pellon.TDArmy.prototype(row)
  end
  local pro = Pellon.TDArmyProTable.GetData(proto)
  if pro == nil then return DeployError("army " .. army .. ": no row " .. proto .. " in ArmyPro") end
  return pro
end

-- The cells a group takes and its army type; nil (logged) when a row is missing.
function DeploySample.Footprint(l, enemy)
  local pro = DeploySample.ArmyPro(l.army, enemy)
  if pro == nil then return nil end
  local P = Pellon.TDArmyPro
  -- A whole formation must be there; pairs missing from one stand at the origin (logged once).
  if Pellon.TDRpgArmyPositionTable.GetGroupData(P.group(pro), l.soldiers) == nil then
    return DeployError("army " .. l.army .. ": no formation of group " .. P.group(pro) .. " for " .. l.soldiers ..
                       " soldiers in RpgArmyPosition")
  end
  local rows, columns = P.rpgCellRow(pro), P.rpgCellColumn(pro)
  if rows < 1 or columns < 1 then
    return DeployError("ArmyPro row " .. P.id(pro) .. ": a footprint of " .. rows .. " x " .. columns .. " cells")
  end
  return rows, columns
end

-- The AutoDeploy row id of each army of a side (0 for vehicles, heroes and where none is left).
-- A side whose rows do not read stands on the first free places.
function DeploySample.SideRows(fightType, side, armies, enemy)
  local types, heroes = {}, 0
  for i, l in ipairs(armies) do
    local armyType = -1
    if not l.vehicles and not l.hero then
      -- 0 where a row is missing: placing the group names it.
      local row = enemy and Pellon.TDArmyInstTable.GetData(l.army) or (not enemy and Pellon.TDArmyTable.GetData(l.army))
      local pro = row and Pellon.TDArmyProTable.GetData(row.prototype)
      armyType = pro and Pellon.TDArmyPro.armyType(pro) or 0
    end
    types[i] = armyType
    if l.hero then heroes = heroes + 1 end
  end
  local ok, ids = pcall(AutoLineUp.MatchAutoDeployRows, fightType, side, heroes, types, DeploySample.ROUND)
  if ok then return ids end
  DeployError("AutoDeploy: " .. tostring(ids))
  local none = {}
  for i = 1, #armies do none[i] = 0 end
  return none
end

-- The cells the auto-deployment row names, or the first free place of the side (logged).
function DeploySample.GroupArea(l, autoId, enemy, rows, columns, grid)
  if autoId ~= 0 then
    local row = Pellon.TDAutoDeployTable.GetData(autoId)
    local origin = AutoLineUp.AutoDeployOrigin(autoId, rows, columns, RpgDeployGridGroup.totalRow(grid), not enemy)
    if origin ~= nil then
      local area = RpgDeployGridGroup.FindSpecialGrid(grid, origin[1], origin[2], rows, columns)
      if area ~= nil then return area end
      DeployWarning("army " .. l.army .. ": AutoDeploy row " .. autoId .. " puts it at row " .. origin[1] .. ", column " ..
                    origin[2] .. ", which is taken or off the grid; it stands on the first free place")
    else
      DeployWarning("army " .. l.army .. ": AutoDeploy row " .. autoId .. " (Position " .. Pellon.TDAutoDeploy.position(row) ..
                    ", RowType " .. Pellon.TDAutoDeploy.rowType(row) .. ") names no cell; it stands on the first free place")
    end
  else
    DeployWarning("army " .. l.army .. ": no AutoDeploy row left for its army type; it stands on the first free place")
  end
  return RpgDeployGridGroup.FindEmptyArea(grid, rows, columns)
end

local function Placed(area) return area ~= nil and #area > 0 end

-- The group's footprint on both its rectangles (the temporary one stays unset).
local function SetFootprint(g, rows, columns)
  local rect, temp = RpgArmyGroup.rect(g), RpgArmyGroup.tempRect(g)
  AreaRect.set_rowNum(rect, rows); AreaRect.set_columnNum(rect, columns)
  AreaRect.set_rowNum(temp, rows); AreaRect.set_columnNum(temp, columns)
  RpgArmyGroup.set_rect(g, rect)
  RpgArmyGroup.set_tempRect(g, temp)
end

local function NewGroup(enemy, grid)
  local g = RpgArmyGroup.Create()
  if enemy then RpgArmyGroup.InitEnemyGroup(g) else RpgArmyGroup.InitPlayerGroup(g) end
  RpgArmyGroup.set_m_Grids(g, grid)
  return g
end

-- A loaded group standing where its row says; nil (logged, nothing left behind) when a row is
-- missing, it has no models or the side is full.
function DeploySample.PlaceHero(l, enemy, grid)
  local pro
  if enemy then
    local inst = Pellon.TDHeroInstTable.GetData(l.army)
    if inst == nil then return DeployError("no row " .. l.army .. " in HeroInst") end
    pro = Pellon.TDHeroProTable.GetData(Pellon.TDHeroInst.prototype(inst))
  else
    local row = Pellon.TDHeroTable.GetData(l.army)
    if row == nil then return DeployError("no row " .. l.army .. " in Hero") end
    pro = Pellon.TDHeroProTable.GetData(Pellon.TDHero.prototype(row))
  end
  if pro == nil then return DeployError("hero " .. l.army .. ": no prototype row in HeroPro") end
  local rows, columns = Pellon.TDHeroPro.rpgCellRow(pro), Pellon.TDHeroPro.rpgCellColumn(pro)
  if rows < 1 or columns < 1 then
    return DeployError("HeroPro row " .. Pellon.TDHeroPro.id(pro) .. ": a footprint of " .. rows .. " x " .. columns .. " cells")
  end
  local area = RpgDeployGridGroup.FindEmptyAreaFromCenter(grid, rows, columns)
  if not Placed(area) then
    return DeployError("no room for hero " .. l.army .. " (" .. rows .. " x " .. columns .. " cells)")
  end
  local g = NewGroup(enemy, grid)
  SetFootprint(g, rows, columns)
  RpgArmyGroup.SetPos(g, RpgDeployGrid.row(area[1]), RpgDeployGrid.column(area[1]))
  RpgArmyGroup.LoadHero(g, l.army, 1, 0, nil, enemy)
  if #RpgArmyGroup.objs(g) == 0 then
    RpgArmyGroup.Destroy(g)
    return DeployError("hero " .. l.army .. " has no model")
  end
  RpgArmyGroup.Init(g, area)
  return g
end

function DeploySample.PlaceGroup(l, autoId, enemy, grid, creator)
  if l.hero then return DeploySample.PlaceHero(l, enemy, grid) end
  local rows, columns = DeploySample.Footprint(l, enemy)
  if rows == nil then return nil end
  local g = NewGroup(enemy, grid)
  local area
  if l.vehicles then
    local platform = RpgGridGroupCreator.GetEmptyPlatform(creator)
    if platform == nil then
      RpgArmyGroup.Destroy(g)
      return DeployError("no free vehicle platform for army " .. l.army)
    end
    RpgArmyGroup.set_isVehicles(g, true)
    SetFootprint(g, rows, columns)
    RpgArmyGroup.PutToVehiclesRoot(g, platform)
  else
    area = DeploySample.GroupArea(l, autoId, enemy, rows, columns, grid)
    if not Placed(area) then
      RpgArmyGroup.Destroy(g)
      return DeployError("no room for army " .. l.army .. " (" .. rows .. " x " .. columns .. " cells)")
    end
    -- The origin first: the enemy's models stand free of the group and are placed once.
    SetFootprint(g, rows, columns)
    RpgArmyGroup.SetPos(g, RpgDeployGrid.row(area[1]), RpgDeployGrid.column(area[1]))
  end
  RpgArmyGroup.LoadArmy(g, l.army, l.soldiers, 1, enemy)
  if #RpgArmyGroup.objs(g) == 0 then
    RpgArmyGroup.Destroy(g)
    return DeployError("army " .. l.army .. " has no models")
  end
  if area ~= nil then RpgArmyGroup.Init(g, area) end
  return g
end

-- One siege group at the cells its row names (a hero on the first free 2 x 2 cells from the
-- centre), its cells taken for the groups after it; nil (logged, nothing left behind).
function DeploySample.PlaceSiegeGroup(l, autoId, isDefer, grid)
  local rows, columns, area = 2, 2, nil
  if l.hero then
    area = RpgDeployGridGroup.FindEmptyAreaFromCenter(grid, rows, columns)
  else
    rows, columns = DeploySample.Footprint(l, isDefer)
    if rows == nil then return nil end
    area = DeploySample.GroupArea(l, autoId, isDefer, rows, columns, grid)
  end
  local what = l.hero and "hero" or "army"
  if not Placed(area) then
    return DeployError("no room for " .. what .. " " .. l.army .. " (" .. rows .. " x " .. columns .. " cells)")
  end
  local playerType = isDefer and 2 or 1  -- the defenders' rows are instance rows
  local g = SeigeArmyGroup.Create()
  if isDefer then SeigeArmyGroup.InitDeferGroup(g) else SeigeArmyGroup.InitAttackerGroup(g) end
  SeigeArmyGroup.set_m_Grids(g, grid)
  SeigeArmyGroup.SetPos(g, RpgDeployGrid.row(area[1]), RpgDeployGrid.column(area[1]))
  if l.hero then
    SeigeArmyGroup.LoadHero(g, l.army, isDefer, true, playerType)
  else
    SeigeArmyGroup.LoadArmy(g, l.army, l.soldiers, isDefer, true, playerType)
  end
  if #SeigeArmyGroup.objs(g) == 0 then
    SeigeArmyGroup.Destroy(g)
    return DeployError(what .. " " .. l.army .. " has no " .. (l.hero and "model" or "models"))
  end
  for _, cell in ipairs(area) do RpgDeployGrid.SetUse(cell, true) end
  return g
end

-- How many of the groups' models their views stand on, and how many bars they carry.
local function LogViews(groups, G)
  local models, views, bars = 0, 0, 0
  for _, g in ipairs(groups) do
    models = models + #G.objs(g)
    views = views + G.viewCount(g)
    if G.hpBar(g) ~= nil then bars = bars + 1 end
  end
  Log("[Deploy] " .. views .. " unit views on " .. models .. " models, " .. bars .. " bars")
end

function DeploySample.Open(stage)
  local scene = Pellon.TDBattleSceneTable.GetData(stage)
  if scene == nil then
    return DeploySample.Refuse("stage " .. stage .. ": no row " .. stage .. " in BattleScene; no deployment opens")
  end
  local S = Pellon.TDBattleScene
  local columns, rows = S.xLatticeNum(scene), S.yLatticeNum(scene)
  local cellWidth, cellDepth = S.gridWidth(scene), S.gridHeight(scene)
  if columns < 1 or rows < 1 or columns > 200 or rows > 200 or not (cellWidth > 0) or not (cellDepth > 0) or
      cellWidth > 100 or cellDepth > 100 then
    return DeploySample.Refuse("BattleScene row " .. stage .. ": grids of " .. columns .. " x " .. rows .. " cells of " ..
                               F(cellWidth) .. " x " .. F(cellDepth) .. " cannot be laid")
  end
  -- The battle scene holds the deployment's parts: the ground on the group layer, the fog with
  -- its hole, the cell and marker templates, the two grids, the creator and the vehicle platforms.
  local creator = RpgGridGroupCreator.Find()
  local player, enemy = RpgDeployGridGroup.PlayerInstance(), RpgDeployGridGroup.EnemyInstance()
  if creator == nil or player == nil or enemy == nil or RpgGridGroupCreator.enemyGroup(creator) == nil then
    return DeploySample.Refuse("the battle scene has no grid creator and grids tagged PlayerGrids and EnemyGrids; " ..
                               "no deployment opens")
  end
  RpgGridGroupCreator.set_gridWidth(creator, cellWidth)
  RpgGridGroupCreator.set_gridHeight(creator, cellDepth)
  RpgGridGroupCreator.set_totalRow(creator, rows)
  RpgGridGroupCreator.set_totalColumn(creator, columns)
  RpgGridGroupCreator.Create(creator)
  local fieldWidth = cellWidth * columns
  local factory = Quarrin.DeploySample.LookDown(fieldWidth)
  DeploySample.factory = factory
  RpgArmyGroup.set_unitFactory(factory)
  RpgGridGroupCreator.SetFogHoleSize(creator, fieldWidth / 2, cellDepth * 2)
  Log("[Deploy] stage " .. stage .. ": two grids of " .. columns .. " x " .. rows .. " cells of " .. F(cellWidth) .. " x " ..
      F(cellDepth) .. ", the player's at z " .. F(Vector3.z(RpgDeployGridGroup.position(player))) .. ", the enemy's at z " ..
      F(Vector3.z(RpgDeployGridGroup.position(enemy))))
  if S.fightType(scene) == DeploySample.SIEGE then
    DeploySample.OpenSiege(stage, S.fightType(scene), player, enemy)
  else
    DeploySample.OpenField(stage, S.fightType(scene), creator, player, enemy)
  end
end

function DeploySample.OpenField(stage, fightType, creator, playerGrid, enemyGrid)
  local groups = {}
  local sides = {{DeploySample.PLAYER, false, playerGrid, DeploySample.PLAYER_SIDE},
                 {DeploySample.ENEMY, true, enemyGrid, DeploySample.ENEMY_SIDE}}
  local autoRows = {}
  for i, side in ipairs(sides) do autoRows[i] = DeploySample.SideRows(fightType, side[4], side[1], side[2]) end
  for i, side in ipairs(sides) do
    for j, l in ipairs(side[1]) do
      local g = DeploySample.PlaceGroup(l, autoRows[i][j], side[2], side[3], creator)
      if g == nil then
        return DeploySample.Refuse("stage " .. stage .. ": no deployment opens", groups, RpgArmyGroup.Destroy)
      end
      groups[#groups + 1] = g
    end
  end
  local factory = DeploySample.factory
  for _, g in ipairs(groups) do
    local G = RpgArmyGroup
    local who = G.isPlayer(g) and "player" or "enemy"
    local rect = G.rect(g)
    local screen = Quarrin.DeploySample.ScreenText(factory, G.GetCenter(g))
    if G.isVehicles(g) then
      Log("[Deploy] " .. who .. " army " .. G.id(g) .. ": " .. #G.objs(g) .. " vehicles on platform " ..
          G.GetVehiclesRootIndex(g) .. ", screen " .. screen)
    elseif G.isHero(g) then
      Log("[Deploy] " .. who .. " hero " .. G.id(g) .. " on " .. AreaRect.rowNum(rect) .. " x " .. AreaRect.columnNum(rect) ..
          " cells at row " .. AreaRect.row(rect) .. ", column " .. AreaRect.column(rect) .. ", screen " .. screen)
    else
      Log("[Deploy] " .. who .. " army " .. G.id(g) .. ": " .. #G.objs(g) .. " soldiers on " .. AreaRect.rowNum(rect) .. " x " ..
          AreaRect.columnNum(rect) .. " cells at row " .. AreaRect.row(rect) .. ", column " .. AreaRect.column(rect) ..
          ", screen " .. screen)
    end
  end
  LogViews(groups, RpgArmyGroup)
  -- The player's touches select and drag the groups; then where each stands.
  Quarrin.DeploySample.PlayInput(Guarded(function()
    local G = RpgArmyGroup
    -- A group withdrawn by a drop may be gone already.
    local live = {}
    for _, g in ipairs(groups) do
      if pcall(G.id, g) then live[#live + 1] = g end
    end
    groups = live
    for _, g in ipairs(groups) do
      local who = (G.isPlayer(g) and "player" or "enemy") .. (G.isHero(g) and " hero " or " army ")
      local out = G.withdraw(g) or not G.active(g)
      if not out and G.isVehicles(g) then
        Log("[Deploy] player army " .. G.id(g) .. " stands on platform " .. G.GetVehiclesRootIndex(g))
      elseif out then
        Log("[Deploy] " .. who .. G.id(g) .. " is withdrawn")
      else
        local rect = G.rect(g)
        Log("[Deploy] " .. who .. G.id(g) .. " stands at row " .. AreaRect.row(rect) .. ", column " .. AreaRect.column(rect))
      end
    end
    -- The battle's views take the models the groups' units stand on.
    local views = BattleSample.NewFactory()
    local written = Quarrin.DeploySample.DumpSetup(groups, views.factory)
    if written == nil then
      for _, g in ipairs(groups) do G.Destroy(g) end
      return Quarrin.DeploySample.Fail("the battle could not be written")
    end
    -- The groups hand their models over to the battle; the withdrawn ones are gone already.
    for _, g in ipairs(groups) do
      if G.withdraw(g) or not G.active(g) then G.Destroy(g) else G.BeginBattle(g) end
    end
    BattleSample.Fight(views)
  end))
end

function DeploySample.OpenSiege(stage, fightType, playerGrid, enemyGrid)
  local W = DeploySample.WALL
  local wall = Quarrin.DeploySample.Wall(W[1], W[2], W[3], W[4], W[5])
  if not wall[1] then return DeploySample.Refuse("stage " .. stage .. ": " .. wall[2] .. "; no deployment opens") end
  -- The groups stand where the scripts put them and are never dragged.
  local groups = {}
  local sides = {{DeploySample.ATTACKERS, false, playerGrid, DeploySample.PLAYER_SIDE},
                 {DeploySample.DEFENDERS, true, enemyGrid, DeploySample.ENEMY_SIDE}}
  local autoRows = {}
  for i, side in ipairs(sides) do autoRows[i] = DeploySample.SideRows(fightType, side[4], side[1], side[2]) end
  for i, side in ipairs(sides) do
    for j, l in ipairs(side[1]) do
      local g = DeploySample.PlaceSiegeGroup(l, autoRows[i][j], side[2], side[3])
      if g == nil then
        return DeploySample.Refuse("stage " .. stage .. ": no deployment opens", groups, SeigeArmyGroup.Destroy)
      end
      groups[#groups + 1] = g
    end
  end
  local G = SeigeArmyGroup
  for _, g in ipairs(groups) do
    local side = G.isAttakcer(g) and "attacker" or "defender"
    local rect = G.rect(g)
    if G.isHero(g) then
      Log("[Deploy] " .. side .. " hero " .. G.id(g) .. " on 2 x 2 cells at row " .. AreaRect.row(rect) .. ", column " ..
          AreaRect.column(rect))
    else
      Log("[Deploy] " .. side .. " army " .. G.id(g) .. ": " .. #G.objs(g) .. " soldiers on " .. AreaRect.rowNum(rect) .. " x " ..
          AreaRect.columnNum(rect) .. " cells at row " .. AreaRect.row(rect) .. ", column " .. AreaRect.column(rect))
    end
  end
  LogViews(groups, G)
  Log("[Deploy] " .. wall[2])
  Log("[Deploy] " .. wall[3])
  Quarrin.DeploySample.PlayInput(Guarded(function()
    local views = BattleSample.NewFactory()
    local written = Quarrin.DeploySample.DumpSiegeSetup(groups, views.factory, W[1], W[2], W[3], W[4], W[5])
    if written == nil then
      for _, g in ipairs(groups) do G.Destroy(g) end
      return Quarrin.DeploySample.Fail("the battle could not be written")
    end
    -- The groups hand their models over to the battle.
    for _, g in ipairs(groups) do G.BeginBattle(g) end
    BattleSample.Fight(views)
  end))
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
  elseif RunSample.Name() == "deploy" then
    DeploySample.Begin()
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
