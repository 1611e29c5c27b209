-- Two runs on one data folder: the first stores byte strings as preferences, the second reads them back.
-- Both log a line holding NUL bytes and enough lines to pass a small log file cap.
local cases = {
    nul = "a\0b\0",
    invalid = "name\255\254",
    cesu = "\237\160\128",
    valid = "玩家",
    empty = "",
}

function Start()
    print("line with \0 inside")
    if Engine.PlayerPrefs.HasKey("stored") then
        local bad = 0
        for key, bytes in pairs(cases) do
            if Engine.PlayerPrefs.GetString(key, "missing") ~= bytes then
                bad = bad + 1
                print("changed: " .. key)
            end
        end
        if Engine.PlayerPrefs.GetInt("key\255", -1) ~= 7 then bad = bad + 1 print("changed: byte key") end
        print("preferences read back, " .. bad .. " changed")
    else
        for key, bytes in pairs(cases) do Engine.PlayerPrefs.SetString(key, bytes) end
        Engine.PlayerPrefs.SetInt("key\255", 7)
        Engine.PlayerPrefs.SetInt("stored", 1)
        print("preferences saved: " .. tostring(Engine.PlayerPrefs.Save()))
    end
    for i = 1, 2000 do print(string.format("filler line %04d", i)) end
    Engine.Application.Quit(0)
end
