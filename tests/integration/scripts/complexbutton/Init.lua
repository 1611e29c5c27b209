-- Registers callbacks on the scene's compound button and prints each click; quits after the taps.
local frames = 0

function Start()
    local cb = Engine.GameObject.Find("TestCanvas/Compound"):GetComponent("ComplexButton")
    cb:RegOnNormalBtnClick(ComplexButton.VoidDelegate(function() print("normal clicked") end))
    cb:RegOnForeBtnClick(nil)
    print("callbacks registered")
end

function Update()
    frames = frames + 1
    if frames == 120 then
        Engine.Application.Quit(0)
    end
end
