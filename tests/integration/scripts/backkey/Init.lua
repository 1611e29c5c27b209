-- Counts back-key presses and frames; quits once the device events are over.
local presses = 0
local frames = 0

function Start()
    print("started")
end

function Update()
    frames = frames + 1
    if frames == 40 then
        print("presses " .. presses)
        Engine.Application.Quit(0)
    end
end

function EscKeyCode()
    presses = presses + 1
    print("back key " .. presses .. " at frame " .. frames)
end

-- Bound but never called by the shell.
function LateUpdate()
    print("LateUpdate must not be called")
end
