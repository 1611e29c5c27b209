-- Points the guidance mask at the start button and reports what the replayed taps reach: the start
-- button through the hole, the other button only once the mask has opened, and the skip.
local frames = 0

function Start()
    local mask = Engine.GameObject.Find("Canvas/Mask"):GetComponent("UserGuidance")
    local start = Engine.GameObject.Find("Canvas/StartButton")
    local other = Engine.GameObject.Find("Canvas/OtherButton")
    mask.skipCount = 3
    mask:OnMaskRectShow(start.transform, true)
    start:GetComponent("Button").onClick:AddListener(function() print("start clicked at frame " .. frames) end)
    other:GetComponent("Button").onClick:AddListener(function() print("other clicked at frame " .. frames) end)
    mask.skipEvent:AddListener(function() print("skipped at frame " .. frames) end)
    print("hand shown " .. tostring(mask.handTrans.gameObject.activeSelf))
end

function Update()
    frames = frames + 1
    if frames == 80 then
        Engine.Application.Quit(0)
    end
end
