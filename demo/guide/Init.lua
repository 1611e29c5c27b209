-- The new-player guide demo (demo/scenes/guide.json): the mask walks the player through the three buttons
-- in turn, dimming the screen around the one to tap; ten taps elsewhere in a row skip the guide.
local Find = Engine.GameObject.Find
local steps = {
    {button = "Canvas/PlayButton", text = "Tap Play to start"},
    {button = "Canvas/ShopButton", text = "Now open the Shop"},
    {button = "Canvas/BagButton", text = "Your things are in the Bag"},
}
local current = 0
local mask, dialog
local shades = {}

local function Vec(x, y)
    return Engine.Vector2.New(x, y)
end

-- Four dark panels around the hole (canvas units, the canvas's centre at 0, 0: 1280 x 720), so the
-- control to tap stays bright; the mask itself is clear and only catches the touches.
local function ShadeAround(rect)
    local c, s = rect.anchoredPosition, rect.sizeDelta
    local left, right = c.x - s.x / 2, c.x + s.x / 2
    local bottom, top = c.y - s.y / 2, c.y + s.y / 2
    local function Place(shade, x0, y0, x1, y1)
        shade.anchoredPosition = Vec((x0 + x1) / 2, (y0 + y1) / 2)
        shade.sizeDelta = Vec(x1 - x0, y1 - y0)
    end
    Place(shades.bottom, -640, -360, 640, bottom)
    Place(shades.top, -640, top, 640, 360)
    Place(shades.left, -640, bottom, left, top)
    Place(shades.right, right, bottom, 640, top)
end

local function HideShades()
    for _, shade in pairs(shades) do
        shade.sizeDelta = Vec(0, 0)
    end
end

local function Show(index)
    current = index
    local step = steps[index]
    if not step then
        mask:OnMaskRectHide()
        HideShades()
        dialog.text = "Well done: the guide is over"
        print("guide: finished")
        return
    end
    local rect = Find(step.button).transform
    mask:OnMaskRectShow(rect, true)
    ShadeAround(rect)
    dialog.text = step.text
    print("guide: step " .. index)
end

function Start()
    -- The update screen's work is done: the guide takes the screen.
    Find("HotFixCanvas"):SetActive(false)
    mask = Find("Canvas/Mask"):GetComponent("UserGuidance")
    dialog = mask.dialogLeft:Find("Label").gameObject:GetComponent("Text")
    for _, side in ipairs({"Bottom", "Top", "Left", "Right"}) do
        shades[string.lower(side)] = Find("Canvas/Mask/Shade" .. side).transform
    end
    for index, step in ipairs(steps) do
        Find(step.button):GetComponent("Button").onClick:AddListener(function()
            print("guide: " .. step.button .. " clicked")
            if index == current then
                Show(index + 1)
            end
        end)
    end
    mask.skipEvent:AddListener(function()
        current = 0
        HideShades()
        mask.handTrans.gameObject:SetActive(false)
        dialog.text = "Guide skipped"
        print("guide: skipped")
    end)
    Show(1)
end
