-- Reports every start of the scripts with the "ingame" preference. The start that follows the unpack
-- notification marks the preference with 7, so a later notification that wrote 1 again would show.
function Start()
    local ingame = Engine.PlayerPrefs.GetInt("ingame", 0)
    print("scripts started, ingame " .. ingame)
    if ingame == 1 then
        Engine.PlayerPrefs.SetInt("ingame", 7)
    end
end
