-- The demo's network helper: envelopes of the message catalogue over GameSession, both transports.
local pb = require("pb")
local Net = {}
local sequence = 0
local handlers = {}

function Net.Open(ip, port, httpPort, username, messageHandlers)
    pb.load(require("proto.game"))
    handlers = messageHandlers
    Net.session = GameSession.Instance
    -- The HTTP client first: its sends go to the URLs given to them, with the cookies it keeps.
    Net.session:LoginByHttp(ip, httpPort, username, "demo")
    Net.session:Login(ip, port, username, "demo")
end

-- Sends one message of the catalogue: `id` names the MessageId, `type` the body's message.
function Net.Send(id, type, body)
    sequence = sequence + 1
    local envelope = pb.encode("vantra.demo.Envelope", {
        id = id, body = pb.encode("vantra.demo." .. type, body), sequence = sequence })
    Net.session:SendProtocol(1, envelope)
end

local bodyTypes = {
    LOGIN_REPLY = "LoginReply", ECHO = "Echo", CHAT_MESSAGE = "ChatMessage",
    SERVER_PUSH = "ServerPush", ERROR_REPLY = "ErrorReply",
}

-- Dispatches what arrived this frame; returns the HTTP replies' texts.
function Net.Pump()
    local http = {}
    if not Net.session then return http end
    Net.session:Update()
    local received = Net.session:GetProtocols()
    for i = 0, received.Count - 1 do
        local p = received[i]
        if p.Id == 2 then
            http[#http + 1] = p.Data
        else
            local envelope, err = pb.decode("vantra.demo.Envelope", p.Data)
            if not envelope then
                print("demo: undecodable frame: " .. err)
            else
                local type = bodyTypes[envelope.id]
                local handler = handlers[envelope.id]
                if type and handler then handler(pb.decode("vantra.demo." .. type, envelope.body)) end
            end
        end
    end
    return http
end

return Net
