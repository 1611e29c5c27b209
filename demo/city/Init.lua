-- The city demo: draws a solid road outline and a dashed centre line through the city's line camera
-- ("City/Cameras/LineCamera", 5 world units up and down from the centre of the screen), and makes the
-- dashes crawl along it by giving the line new points every frame.
local V = Engine.Vector3.New

local outline
local centre
local frames = 0

function Start()
    -- A closed rectangle: the solid routine draws each of its four sides whole.
    outline = Helper.Line.New(Helper.LineType.Normal,
        { V(-7, -2, 0), V(7, -2, 0), V(7, 2, 0), V(-7, 2, 0), V(-7, -2, 0) })
    -- Dashes and gaps half a unit long along the middle.
    centre = Helper.Line.New(Helper.LineType.Dashed, { V(-7, 0, 0), V(7, 0, 0) }, 0.5)
    print("city: a solid outline and a dashed centre line, dash length " .. centre:GetLength())
end

function Update()
    if not centre then return end  -- frames run before Start
    frames = frames + 1
    -- The points are copied, so every SetPoints commits: the dashes start a little further on each frame.
    local shift = (frames % 20) / 20
    centre:SetPoints({ V(-7 + shift, 0, 0), V(7, 0, 0) })
end
