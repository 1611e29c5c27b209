-- The demo game: logs in to the game server found by server discovery, echoes, chats, receives the
local cjson = require("cjson")
-- server's push, asks the HTTP endpoint for its session, then quits.
local ChatView = require("demo.ChatView")
local Net = require("demo.Net")
local Sound = require("demo.Sound")
local Version = require("demo.Version")

local Game = {}
local frames = 0
local done = {}
local config = { gamePort = 9100, httpPort = 9101 }

local function Finish(step)
    if done[step] then return end
    done[step] = true
    if done.echo and done.chat and done.push and done.http then
        print("demo: " .. ChatView.Clear() .. " chat cell(s) collected into their pool")
        print("demo: every step done after " .. frames .. " frames; quitting")
        Engine.Application.Quit(0)
    end
end

local handlers = {
    LOGIN_REPLY = function(reply)
        print("demo: logged in as player " .. reply.player_id .. " (" .. tostring(reply.message) .. ")")
        Net.Send("ECHO", "Echo", { payload = "你好, server" })
        Net.Send("CHAT_SEND", "ChatSend", { text = "hello from the demo" })
        local url = "http://" .. Provider.GetServerIP .. ":" .. config.httpPort
        Net.session:Send(url .. "/login", "{}", true)
        Net.session:Send(url .. "/session", "{}", true)
    end,
    ECHO = function(echo)
        print("demo: echo came back: " .. echo.payload)
        Sound.Click()
        Finish("echo")
    end,
    CHAT_MESSAGE = function(chat)
        print("demo: chat from " .. chat.from_name .. ": " .. chat.text)
        ChatView.Show(chat.from_name .. ": " .. chat.text)
        Finish("chat")
    end,
    SERVER_PUSH = function(push)
        print("demo: server push #" .. tostring(push.count) .. ", " .. push.online .. " online")
        Finish("push")
    end,
    ERROR_REPLY = function(err)
        print("demo: server refused a message: " .. err.message)
    end,
}

function Game.Start()
    print("demo: scripts " .. Version)
    Sound.Start()
    local ok, loaded = pcall(require, "DemoConfig")
    if ok then config = loaded end
    local server = Provider.GetServerIP
    print("demo: started on " .. Provider.Platform .. ", channel " .. Provider.Channel ..
          ", game server " .. (server ~= "" and server or "(none)"))
    if server == "" then return end
    Net.Open(server, config.gamePort, config.httpPort, "demo player", handlers)
end

function Game.OnState(state)
    print("demo: session state " .. state)
    if state == 1 then
        Net.Send("LOGIN_REQUEST", "LoginRequest", { username = "demo player", password = "demo" })
    end
end

function Game.Update()
    frames = frames + 1
    local http = Net.Pump()
    for _, text in ipairs(http) do
        local reply = cjson.decode(text)
        print("demo: http session " .. reply.session .. ", requests " .. reply.requests)
        if reply.requests >= 2 then Finish("http") end
    end
end

function Game.Back()
    print("demo: back key, quitting")
    Engine.Application.Quit(0)
end

return Game
