-- The demo's login through the publisher SDK (the Xiao7 bridge, on Android): its answer, or a time-out,
-- starts the game. A failed or cancelled SDK login reaches no script, so the demo waits at most TIMEOUT
-- seconds of game time. The token is a credential: only its length is ever printed.
local Login = {}
local TIMEOUT = 5
local deadline, onDone

local function Finish(how)
    deadline = nil
    print("demo: " .. how)
    local done = onDone
    onDone = nil
    if done then done() end
end

function Login.Start(done)
    onDone = done
    local x7 = Provider.SDKControl and Provider.SDKControl:GetComponent("Xiao7Controller")
    if Provider.Platform ~= "Android" or x7 == nil then
        return Finish("no publisher SDK login on " .. Provider.Platform)
    end
    deadline = Engine.Time.time + TIMEOUT
    x7:ToLogin()
end

function Login.Success(token)
    if deadline then Finish("logged in through the SDK (a token of " .. #token .. " bytes)") end
end

function Login.Update()
    if deadline and Engine.Time.time >= deadline then Finish("the SDK login timed out; playing without it") end
end

return Login
