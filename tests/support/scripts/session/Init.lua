-- Drives the game session against the demo game server as a game would, one step per frame: connect, an
-- echo over TCP, a reply over HTTP, a "ready" echo that says the server may go, then state 3 when it goes.
-- The "config" module gives the TCP port, the HTTP URL and the descriptor set. `phase` and `states` are
-- globals a test may read; the end is printed and ends the run with its exit code (0 when all went well).
local config = require "config"
local pb = require "pb"

local file = assert(io.open(config.descriptors, "rb"))
assert(pb.load(file:read("*a")))
file:close()

local session = GameSession.Instance
local frames = 0
local finished = false
local sentEcho

states = {}
phase = "connecting"

local function Echo(payload, sequence)
    local body = pb.encode("vantra.demo.Echo", { payload = payload })
    return pb.encode("vantra.demo.Envelope", { id = "ECHO", body = body, sequence = sequence })
end

local function Finish(code, why)
    if why then phase = why end
    finished = true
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
    if finished then return end
    if state == 1 and phase == "connecting" then
        sentEcho = Echo("ping", 7)
        session:SendProtocol(3, sentEcho)  -- the id stays here: the frame carries only the envelope
        phase = "echo sent"
    elseif state == 3 then
        if phase == "server may go" then
            Finish(0, "done")
        else
            Finish(1, "disconnected while " .. phase)
        end
    end
end

function Update()
    if finished then return end
    frames = frames + 1
    if frames > 5000 then
        Finish(2, "out of frames while " .. phase)
        return
    end
    session:Update()
    local list = session:GetProtocols()
    for i = 0, list.Count - 1 do
        local p = list[i]
        if p.Id == 1 and phase == "echo sent" then
            local envelope = pb.decode("vantra.demo.Envelope", p.Data)
            if p.Data ~= sentEcho or envelope.id ~= "ECHO" or envelope.sequence ~= 7 then
                Finish(3, "echo differs")
                return
            end
            print("echo returned with Id 1")
            phase = "echo returned"
            session:Send(config.http .. "/echo", "over http", true)  -- blocks until the reply is queued
        elseif p.Id == 2 and phase == "echo returned" then
            if p.Data ~= "over http" then
                Finish(4, "http reply differs")
                return
            end
            print("http reply listed with Id 2")
            phase = "server may go"
            session:SendProtocol(3, Echo("ready", 8))  -- the server logs it, so a test outside sees it
        end
    end
end
