-- Every start of the scripts asks the iOS SDK to initialise; the first answer restarts the scripts
-- through a new hot-update run, the second must change nothing. The test prepends GAME_KEY.
function Start()
    print("ios scripts started")
    Provider.SDKControl:GetComponent("IosSDKController"):ToInit("Demo Game", GAME_KEY, "1001", "cp", "pub")
end
