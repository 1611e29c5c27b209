-- Takes the carousel's children as its items, prints each settle's front item and each drag's start;
-- quits once the replayed drag has had time to settle.
local frames = 0

function Start()
    local list = Engine.GameObject.Find("TestCanvas/Wheel"):GetComponent("CircleList")
    list:UpdateItem()
    list.onToPlace:AddListener(function(index) print("placed " .. index .. " at " .. string.format("%.3f", list:AddToRotateAngle(0))) end)
    list.onBegin:AddListener(function() print("drag began") end)
    print("carousel of " .. list.ItemTransformList.Count)
end

function Update()
    frames = frames + 1
    if frames == 150 then
        Engine.Application.Quit(0)
    end
end
