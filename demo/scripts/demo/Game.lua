-- The demo game: reports what the shell found at start-up and counts frames.
local Game = {}
local frames = 0

function Game.Start()
    print("demo: started on " .. Provider.Platform .. ", channel " .. Provider.Channel ..
          ", game server " .. (Provider.GetServerIP ~= "" and Provider.GetServerIP or "(none)"))
end

function Game.Update()
    frames = frames + 1
    if frames % 60 == 0 then
        print("demo: " .. frames .. " frames, " .. string.format("%.1f", Engine.Time.time) .. " s")
    end
end

function Game.Back()
    print("demo: back key, quitting")
    Engine.Application.Quit(0)
end

return Game
