-- The demo's sound through AudioMgr: the music once its clip has loaded, and the button click on each echo.
local Sound = {}
local audio, music, button

local function SourceOf(holder, child)
    local t = holder.transform:Find(child)
    return t and t.gameObject:GetComponent("AudioSource")
end

function Sound.Start()
    local holder = Engine.GameObject.Find("AudioMgr")
    audio = holder and holder:GetComponent("AudioMgr")
    if not audio then
        print("demo: no AudioMgr in the scene, no sound")
        return
    end
    music, button = SourceOf(holder, "Music"), SourceOf(holder, "ButtonClicked")
    Provider.IResMgr:LoadAudioClipAsync("music.wav", function(clip)
        audio:PlayMusic(clip)
        print(string.format("demo: music %s (%.1f s) playing: %s", clip.name, clip.length,
                            tostring(music.isPlaying)))
    end)
end

function Sound.Click()
    if not audio then return end
    AudioMgr.PlayBtnSound()
    print("demo: click " .. (button.clip and button.clip.name or "(no clip)") .. " playing: " ..
          tostring(button.isPlaying))
end

return Sound
