-- Listens to the scene's button from Lua and counts its clicks; quits after the device's taps.
local clicks = 0
local frames = 0

function Start()
    local go = Engine.GameObject.Find("TapCanvas/OkButton")
    local button = go:GetComponent("Button")
    local counted = function()
        clicks = clicks + 1
        print("clicked " .. clicks .. " at frame " .. frames)
    end
    button.onClick:AddListener(counted)
    -- The same control found by its base class's name; a second function registered and removed again.
    local extra = function() print("must not be called") end
    go:GetComponent("Selectable").onClick:AddListener(extra)
    button.onClick:RemoveListener(extra)
    print("listening to " .. go.name .. " (" .. tostring(Engine.EventSystems.EventSystem.current ~= nil) .. ")")
end

function Update()
    frames = frames + 1
    if frames == 60 then
        print("clicks " .. clicks)
        Engine.Application.Quit(0)
    end
end
