-- Logs an error and a warning every frame, in turn, then quits.
local frames = 0

function Update()
    frames = frames + 1
    if frames % 2 == 1 then
        Engine.Debug.LogError("frame error " .. frames)
    else
        Engine.Debug.LogWarning("frame warning " .. frames)
    end
    if frames == 60 then
        Engine.Application.Quit(0)
    end
end

function EscKeyCode()
    print("back key heard by the scripts")
end
