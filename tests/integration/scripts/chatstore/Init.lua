-- The chat store in a run: the emoji table Main started loading before its first frame, and a role's
-- history that the next run reads back.
local frames = 0

function Update()
    frames = frames + 1
    local chat = SaveChat.Instance
    local emoji = chat:LoadEmojiTxt()
    if emoji == "" and frames < 60 then return end
    print("emoji " .. #emoji .. " " .. (emoji:match("%[%a+%]") or "none"))
    local history = chat:ReadTxt(1001)
    print("history [" .. history:gsub("\n", "\\n") .. "]")
    chat:WriteTxt(1001, history == "" and "run 1" or "run 2")
    Engine.Application.Quit(0)
end
