-- The demo game's entry file: hands the shell's events to the game module.
local Demo = require("demo.Game")
local Login = require("demo.Login")

-- The game starts once the publisher SDK has answered the login, or its wait has timed out.
function Start()
    Login.Start(Demo.Start)
end

function LoginSuccess(token)
    Login.Success(token)
end

function Update()
    Login.Update()
    Demo.Update()
end

function OnSessionStateChanged(state)
    Demo.OnState(state)
end

function EscKeyCode()
    Demo.Back()
end

function OnApplicationFocus(hasFocus)
    print("focus " .. tostring(hasFocus))
end

function OnApplicationPause(paused)
    print("pause " .. tostring(paused))
end
