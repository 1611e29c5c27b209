-- Plays the scene's tap circle (a rig packed in a resource bundle) once, freezes it at its start when it
-- completes, and quits a few frames later.
local frames = 0
local frozenAt = nil
local state = nil

function Start()
    local rig = Engine.GameObject.Find("RigCanvas/Circle"):GetComponent("RigGraphic")
    print("rig: data " .. rig.rigData)
    state = rig.AnimationState
    state.Complete:AddListener(function(entry)
        print("rig: complete " .. entry.Animation .. " on track " .. entry.TrackIndex)
        state:SetAnimation(0, "animation", false)
        state.TimeScale = 0
        frozenAt = frames
    end)
    local entry = state:SetAnimation(0, "animation", false)
    print("rig: playing " .. tostring(entry and entry.Animation))
end

function Update()
    frames = frames + 1
    if frozenAt and frames == frozenAt + 3 then
        print(string.format("rig: frozen at %.2f", state:GetCurrent(0).AnimationTime))
        Engine.Application.Quit(0)
    end
end
