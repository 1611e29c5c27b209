-- Drives the iOS SDK bridge through the emulated SDK. The test prepends GAME_KEY, the payloads the SDK
-- answers with (LOGIN_OK, LOGIN_CANCEL, PAY_OK, PAY_CANCEL) and PAY_DELAY. Prints verdicts only.
local ios
local payAsked = 0
local logins, pays = 0, 0

local function fail(what)
    print("sdk check failed: " .. what)
    Engine.Application.Quit(1)
end

local function pay(order)
    payAsked = Engine.Time.time
    ios:ToPay(order, "info|1", "gem.60", "60 gems", "6", "http://127.0.0.1/callback")
end

function Start()
    ios = Provider.SDKControl:GetComponent("IosSDKController")
    if ios == nil then return fail("no IosSDKController on SDKControl") end
    ios:ToInit("Demo Game", GAME_KEY, "1001", "cp 7", "pub 9")
    ios:ToSetScreenOrientation("landscape")
    ios:ToLogin()
end

function CallIosSDKLogin(s)
    logins = logins + 1
    if logins == 1 then
        if s ~= LOGIN_OK then return fail("login answer 1 changed") end
        print("ios login succeeded")
        ios:ToLogin()
    elseif logins == 2 then
        if s ~= LOGIN_CANCEL then return fail("login answer 2 changed") end
        print("ios login cancelled")
        pay("order-1")
    end
end

function CallIosSDKPay(s)
    pays = pays + 1
    local waited = Engine.Time.time - payAsked
    if waited < PAY_DELAY - 1e-6 then return fail("pay answer " .. pays .. " came early") end
    if pays == 1 then
        if s ~= PAY_OK then return fail("pay answer 1 changed") end
        print("ios pay succeeded after its delay")
        pay("order-2")
    else
        if s ~= PAY_CANCEL then return fail("pay answer 2 changed") end
        print("ios pay cancelled after its delay")
        ios:ToCheckIp()
    end
end

function CallIosSDKCheckIP(s)
    if not s:find("127.0.0.1", 1, true) then return fail("check-ip answer") end
    ios:ToLogout()
end

function CallIosSDKLogout(s)
    if not s:find("success", 1, true) then return fail("logout answer") end
    print("ios sdk flow done")
    Engine.Application.Quit(0)
end
