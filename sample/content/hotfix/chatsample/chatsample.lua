-- The chat sample: a chat page whose message shows two inline icons and an underlined link,
-- a countdown under it, and a second bubble for what the player sends. Clicks on an icon or
-- the link arrive through the rich text's click handler, other clicks through its general
-- delegate; a typed line goes through the blocked-word filter before it is shown. The back
-- key closes the page.

local function Log(text) Tolvane.Logger.Log(text) end
local UIPage = setmetatable({}, {__index = function(_, name) return Pellon.UI.UIPage[name] end})
local Type = {Normal = 3}
local Mode = {DoNothing = 1}

local MESSAGE = "Ada: <icon name=gold type=coin event=icon args=gold/> for the " ..
                "<material=underline event=profile args=42 c=#3080ff>castle of Vell</material> " ..
                "<icon name=ruby type=gem/> tonight?"

class("ChatSample")
ChatSample.pool = nil
ChatSample.sent = nil

local function RichTextOf(uiBind, name)
  return Tolvane.RichText.On(UIBind.Find(uiBind, name))
end

local function Wire(rt, label)
  Tolvane.RichText.set_iconPool(rt, ChatSample.pool)
  Tolvane.RichText.set_loadDelegate(rt, function(name, type, icon)
    Log("[ChatSample] " .. label .. ": icon " .. name .. " from template " .. type)
  end)
  Tolvane.RichText.set_clickHandler(rt, function(name, args)
    Log("[ChatSample] " .. label .. ": clicked " .. tostring(name) .. " (args " .. tostring(args) .. ")")
  end)
  Tolvane.RichText.set_onClickedDelegate(rt, function()
    Log("[ChatSample] " .. label .. ": clicked beside the links")
  end)
end

local ChatPage = class("Chat.ChatPage", "Pellon.UI.UIPage")

function ChatPage:OnLoadComplete(uiBind)
  UIPage.OnLoadComplete(self, uiBind)
  Log("[ChatSample] ChatPage OnLoadComplete")
  local message = RichTextOf(uiBind, "Message")
  Wire(message, "message")
  Tolvane.RichText.set_text(message, MESSAGE)
  Log("[ChatSample] message shows " .. Tolvane.RichText.iconCount(message) .. " icons: " ..
      Tolvane.RichText.text(message))
  ChatSample.sent = RichTextOf(uiBind, "Sent")
  Wire(ChatSample.sent, "sent")
  local countdown = TimeDownBase.On(UIBind.Find(uiBind, "Countdown"))
  TimeDownBase.set_OnFree(countdown, function() Log("[ChatSample] the event starts in a second") end)
  TimeDownBase.set_OnEnd(countdown, function() Log("[ChatSample] the event has started") end)
  TimeDownLabel.SetCD(countdown, 3000, "", 1)
end

function ChatPage:OnClose() Log("[ChatSample] ChatPage OnClose") end

function ChatPage:OnBackKeyPress()
  Log("[ChatSample] back key: closing the chat")
  UIPage.Close(self)
  return true
end

-- game-client --sample chat calls Start with the icon pool's object once the scene is up.
function ChatSample.Start(poolObject)
  Log("[ChatSample] Start")
  ChatSample.pool = pool.SpawnPool.On(poolObject)
  local page = ChatPage.new()
  UIPage.SetType(page, Type.Normal)
  UIPage.SetMode(page, Mode.DoNothing)
  UIPage.Load(page, "ChatPage", false)
end

-- A line the player typed: blocked words are starred before it is shown.
function ChatSample.Submit(line)
  local starred = ShieldedWordData.Replace(line)
  local shown = starred == "" and line or starred
  Log("[ChatSample] sent \"" .. shown .. "\"" .. (starred == "" and "" or " (a blocked word was starred)"))
  if ChatSample.sent then Tolvane.RichText.set_text(ChatSample.sent, "Me: " .. shown) end
end
