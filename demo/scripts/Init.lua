-- The demo game's entry file: shows the shell's start-up facts and frame events.
local Demo = require("demo.Game")

function Start()
    Demo.Start()
end

function Update()
    Demo.Update()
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
