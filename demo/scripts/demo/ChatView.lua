-- The demo's chat lines: each one in a cell taken from the pool of the chat cell template, placed in the
-- scene's "ChatCanvas/Lines"; the oldest line is dropped past a few, and every line when the demo ends,
-- its cell collected back into the pool.
local ChatView = {}
local CELL = "chatcell.template"
local KEEP = 3
local HEIGHT = 40
local shown = {}

local function Place()
    for i, cell in ipairs(shown) do
        cell.transform.anchoredPosition = { x = 0, y = -(i - 1) * HEIGHT }
    end
end

local function Drop(cell)
    SG.ResourceManager.Instance:Collect(cell.transform)
end

function ChatView.Show(text)
    local pools = SG.ResourceManager.Instance
    local cell = pools:GetObjectFromPool(CELL, true, KEEP)
    if not cell then
        print("demo: no chat cell (" .. CELL .. " did not load)")
        return
    end
    local lines = Engine.GameObject.Find("ChatCanvas/Lines")
    if lines then cell.transform:SetParent(lines.transform, false) end
    cell.transform:Find("Label").gameObject:GetComponent("Text").text = text
    shown[#shown + 1] = cell
    if #shown > KEEP then Drop(table.remove(shown, 1)) end
    Place()
    print("demo: chat line in pooled cell " .. cell.name .. ": " .. text)
end

-- Collects every cell shown; returns how many.
function ChatView.Clear()
    local n = #shown
    for _, cell in ipairs(shown) do Drop(cell) end
    shown = {}
    return n
end

return ChatView
