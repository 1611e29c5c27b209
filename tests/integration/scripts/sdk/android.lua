-- Drives the Xiao7 bridge through the emulated activity. The test prepends TOKENS (what the emulated SDK
-- answers "login" with, in turn) and STATUS. Prints only verdicts and indexes, never a token.
local x7
local logins = 0
local step = "login"
local waitUntil = nil

local function fail(what)
    print("sdk check failed: " .. what)
    Engine.Application.Quit(1)
end

local function nextStep()
    if logins < #TOKENS then
        x7:ToLogin()
    elseif step == "login" then
        -- One more login, answered "cancel": no script hears of it, so it times out here.
        step = "cancelled"
        x7:ToLogin()
        waitUntil = Engine.Time.time + 1.5
    end
end

function Start()
    x7 = Provider.SDKControl:GetComponent("Xiao7Controller")
    if x7 == nil then return fail("no Xiao7Controller on SDKControl") end
    nextStep()
end

function LoginSuccess(...)
    local n = select("#", ...)
    local token = ...
    logins = logins + 1
    if n ~= 1 or token ~= TOKENS[logins] then return fail("token " .. logins .. " changed on its way") end
    print("login " .. logins .. " arrived whole")
    nextStep()
end

local function payAndQuit()
    x7:ToPayment("order-5", "http://127.0.0.1/pay notify", "6", "a gem pack", "ext|5")
    x7:ToPayment("order-6", "http://127.0.0.1/pay", "30", "shop 42", "gems, 300", "")
    local ok4 = pcall(x7.ToPayment, x7, "a", "b", "c", "d")
    local ok7 = pcall(x7.ToPayment, x7, "a", "b", "c", "d", "e", "f", "g")
    if ok4 or ok7 then return fail("ToPayment took 4 or 7 strings") end
    x7:RoleChange("role 7;level 3")
    x7:ToExitGame()
    print("sdk flow done")
    waitUntil = Engine.Time.time + 0.5
    step = "quit"
end

function xiao7loginoutSuccess(...)
    if select("#", ...) ~= 0 then return fail("xiao7loginoutSuccess got arguments") end
    print("xiao7 logout without arguments")
end

function LoginoutSuccess(...)
    local n = select("#", ...)
    local status = ...
    if n ~= 1 or status ~= STATUS then return fail("logout status changed") end
    print("logout status arrived whole")
    payAndQuit()
end

function Update()
    if waitUntil and Engine.Time.time >= waitUntil then
        waitUntil = nil
        if step == "cancelled" then
            print("cancelled login timed out")
            step = "logout"
            x7:ToLoginout()
        elseif step == "quit" then
            Engine.Application.Quit(0)
        end
    end
end
