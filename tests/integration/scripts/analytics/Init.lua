-- Drives the analytics facade once through every operation and the event property cases, then lets the
-- run go on (its length is the test's --seconds) so the batches leave before the quit.
function Start()
    local m = CurTapDBMgr.Instance
    m:SetUser("user-7", 1, 2, 25, "Tester")
    m:SetLevel(12)
    m:SetServer("server-3")
    m:OnEvent("plain")
    m:OnEvent("abc", "a/b/c", "1/2")
    m:OnEvent("ab", "a/b", "1/2/3")
    m:OnEvent("gap", "a//b", "1//2")
    m:OnEvent("nostr", nil, "1/2")
    m:OnEvent("novalue", "a/b", nil)
    CurTapDBMgr.New():OnEvent("other", "k", "v")
    local ok, err = pcall(function() m:OnEvent("twice", "a/a", "1/2") end)
    print("duplicate names: " .. tostring(ok) .. " " .. tostring(err))
    print("analytics calls made")
end
