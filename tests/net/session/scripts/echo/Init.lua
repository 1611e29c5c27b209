-- Drives the game session against the demo game server: connect, an echo over TCP, a reply over HTTP,
-- then the server going away. The test reads `phase` and `states`; it sets SERVER_PORT, HTTP_URL and
-- DESCRIPTORS before this file runs.
local pb = require "pb"

local file = assert(io.open(DESCRIPTORS, "rb"))
assert(pb.load(file:read("*a")))
file:close()

local session = GameSession.Instance
local sentEcho

states = {}
phase = "connecting"

function Start()
    session:Login("127.0.0.1", SERVER_PORT, "alice", "secret")
    session:LoginByHttp("127.0.0.1", SERVER_PORT, "alice", "secret")
end

function OnSessionStateChanged(state)
    states[#states + 1] = state
    if state == 1 then
        local echo = pb.encode("vantra.demo.Echo", { payload = "ping" })
        sentEcho = pb.encode("vantra.demo.Envelope", { id = "ECHO", body = echo, sequence = 7 })
        session:SendProtocol(3, sentEcho)  -- the id stays here: the frame carries only the envelope
        phase = "echo sent"
    elseif state == 3 then
        phase = (phase == "server may go") and "done" or ("disconnected while " .. phase)
    end
end

function Update()
    session:Update()
    local list = session:GetProtocols()
    for i = 0, list.Count - 1 do
        local p = list[i]
        if p.Id == 1 and phase == "echo sent" then
            local envelope = pb.decode("vantra.demo.Envelope", p.Data)
            if p.Data ~= sentEcho or envelope.id ~= "ECHO" or envelope.sequence ~= 7 then
                phase = "echo differs"
                return
            end
            phase = "echo returned"
            session:Send(HTTP_URL .. "/echo", "over http", true)  -- blocks until the reply is queued
        elseif p.Id == 2 and phase == "echo returned" then
            phase = (p.Data == "over http") and "server may go" or "http reply differs"
        end
    end
end
