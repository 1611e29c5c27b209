-- Sound through AudioMgr in a real run: music, an effect, the button sound and an empty pool's error, each
-- reported as a line, then quits.
function Start()
    local holder = Engine.GameObject.Find("AudioMgr")
    local audio = holder:GetComponent("AudioMgr")
    local function source(name) return holder.transform:Find(name).gameObject:GetComponent("AudioSource") end
    Provider.IResMgr:LoadAudioClipAsync("tone.wav", function(clip)
        audio:PlayMusic(clip)
        print("audio: music " .. clip.name .. " playing " .. tostring(source("Music").isPlaying))
        audio:PlayEffect(clip, false)
        audio:PlayEffect(clip, false)
        print("audio: effects playing " .. tostring(source("Effect1").isPlaying) .. " " ..
              tostring(source("Effect2").isPlaying) .. " " .. tostring(source("Effect3").isPlaying))
        audio:PlayEffect(clip, true)
        print("audio: after an interrupting effect " .. tostring(source("Effect1").isPlaying) .. " " ..
              tostring(source("Effect2").isPlaying))
        audio:StopMusic()
        print("audio: music stopped, playing " .. tostring(source("Music").isPlaying))
        AudioMgr.PlayBtnSound()
        local button = source("ButtonClicked")
        print("audio: button " .. (button.clip and button.clip.name or "none") .. " playing " ..
              tostring(button.isPlaying))
        audio.sourcePool = {}
        local ok, err = pcall(audio.PlayEffect, audio, clip, false)
        print("audio: empty pool " .. tostring(ok) .. " " .. tostring(err))
        Engine.Application.Quit(0)
    end)
end
