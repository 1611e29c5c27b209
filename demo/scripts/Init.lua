-- The demo game's entry file: hands the shell's events to the game module.
local Demo = require("demo.Game")

function Start()
    Demo.Start()
end

function Update()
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
