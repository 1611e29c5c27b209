-- Screenshots from a script in a run: a named capture and an automatic one, a refused name, whether the
-- captures' scene objects are gone, then quit.
local frames = 0
local shots = CaptureScreenshotMgr.Instance

function Update()
    frames = frames + 1
    if frames == 3 then
        shots:CaptureScreenshot("shot.png")
        shots:CaptureScreenshot()
        local ok, err = pcall(shots.CaptureScreenshot, shots, "../escape.png")
        print("refused " .. tostring(not ok) .. " " .. tostring(err))
        print("holder during " .. tostring(Engine.GameObject.Find("CaptureScreenshot") ~= nil))
    elseif frames == 8 then
        print("holder after " .. tostring(Engine.GameObject.Find("CaptureScreenshot") ~= nil))
        Engine.Application.Quit(0)
    end
end
