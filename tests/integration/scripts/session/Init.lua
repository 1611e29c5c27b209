-- Talks to the demo game server through GameSession as a game would, one step per frame: connect, an echo
-- over TCP, a reply over HTTP, a "ready" echo that tells the test to stop the server, then state 3.
-- The test writes config.lua (port, HTTP URL, descriptor set) beside this file.
local config = require "config"
local pb = require "pb"

local file = assert(io.open(config.descriptors, "rb"))
assert(pb.load(file:read("*a")))
file:close()

local session = GameSession.Instance
local states = {}
local phase = "connecting"
local frames = 0
local sentEcho

local function Echo(payload, sequence)
    local body = pb.encode("vantra.demo.Echo", { payload = payload })
    return pb.encode("vantra.demo.Envelope", { id = "ECHO", body = body, sequence = sequence })
end

local function Finish(code)
    print("session states " .. table.concat(states, ",") .. " phase " .. phase)
    Engine.Application.Quit(code)
end

function Start()
    session:Login("127.0.0.1", config.port, "alice", "secret")
    session:LoginByHttp("127.0.0.1", config.port, "alice", "secret")
end

function OnSessionStateChanged(state)
    states[#states + 1] = state
    print("state " .. state)
    if state == 1 and phase == "connecting" then
        sentEcho = Echo("ping", 7)
        session:SendProtocol(3, sentEcho)
        phase = "echo sent"
    elseif state == 3 then
        if phase == "waiting for the server to go" then
            phase = "done"
            Finish(0)
        else
            Finish(1)
        end
    end
end

function Update()
    frames = frames + 1
    if frames > 5000 then
        Finish(2)
        return
    end
    session:Update()
    local list = session:GetProtocols()
    for i = 0, list.Count - 1 do
        local p = list[i]
        if p.Id == 1 and phase == "echo sent" and p.Data == sentEcho then
            print("echo returned with Id 1")
            phase = "echo returned"
            session:Send(config.http .. "/echo", "over http", true)
        elseif p.Id == 2 and phase == "echo returned" and p.Data == "over http" then
            print("http reply listed with Id 2")
            phase = "waiting for the server to go"
            session:SendProtocol(3, Echo("ready", 8))
        end
    end
end
