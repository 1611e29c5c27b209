// Start-up order, server discovery, frame forwarding and the unpack notifications.
#include "shell/entry/Main.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/WebRequest.h"
#include "hotupdate/HotFixManager.h"
#include "lua/LuaCaller.h"
#include "lua/LuaComponent.h"
#include "net/session/GameSession.h"
#include "resources/IResourcesManager.h"
#include "sdk/CurTapDBMgr.h"
#include "sdk/TapDBClient.h"
#include "services/SaveChat.h"
#include "shell/GlobalDefine.h"
#include "shell/ILog.h"
#include "shell/LogExcerpt.h"
#include "shell/Provider.h"

// Brings the game up and keeps it connected to its scripts. Awake builds the helpers, then Start
// fills Provider, asks the discovery server for its settings and launches the hot-update check as
// a coroutine. Afterwards the frame and application callbacks pass events on to Lua. The native
// unpack messages and the restart methods lead back into the same check or into a Lua VM restart.
// Counters and helpers are static, because the unpack handlers run without an instance.
int Main::finishJS = 0;
int Main::errorJS = 0;
std::unique_ptr<HotFixManager> Main::hxManager;
std::unique_ptr<LuaComponent> Main::_luaComponent;

// The strings are the contract with the native sender, so renaming one cuts its handler off. The
// first two handlers are static and ignore the instance; the third needs it to store the address.
Main::Main() {
    RegisterMessage("UnZipFinish", [](const Engine::MessageArg&) { UnZipFinish(); });
    RegisterMessage("UnzipError", [](const Engine::MessageArg&) { UnzipError(); });
    RegisterMessage("GetMineAddress", [this](const Engine::MessageArg&) { GetMineAddress(); });
}

Main::~Main() = default;

// Has to run before RestartLuaVM, which dereferences _luaComponent unchecked.
void Main::Awake() {
    SetIsEditor(Engine::Application::isEditor());
    hxManager = std::make_unique<HotFixManager>(*this);
    _luaComponent = std::make_unique<LuaComponent>(*this);
}

void Main::Start() {
    // Applied to the parent, so the objects beside this one also survive scene loads.
    if (Engine::GameObject* parent = gameObject().parent()) parent->DontDestroyOnLoad();
    Engine::GameObject* sdkControl = Engine::GameObject::Find("SDKControl");
    Engine::GameObject* iResMgr = Engine::GameObject::Find("IResMgr");
    IResourcesManager* resources = iResMgr ? iResMgr->GetComponent<IResourcesManager>() : nullptr;
    // Filled before the steps below, since the static unpack handlers get their coroutine host
    // from Provider. A missing IResMgr object is passed on as null.
    Provider::Provide(&gameObject(), sdkControl, iResMgr, this, resources);
    Engine::Application::SetRunInBackground(true);
    Engine::Screen::SetSleepTimeout(Engine::Screen::NeverSleep);
    // If the canvas or its child is missing, hotFixUI stays empty and RestartHotfix goes straight
    // to the check.
    if (Engine::GameObject* canvas = Engine::GameObject::Find("HotFixCanvas"))
        if (Engine::Transform* ui = canvas->transform().Find("HotFixUI")) hotFixUI = &ui->gameObject();
    // Blocks until discovery has ended, so the server address and the hot-update switch are
    // settled before the coroutine on the next line starts.
    InitServer();
    StartCoroutine(HotFixManager::HotFixStart());
    if (TapDBAppId() != "0") CurTapDBMgr::Instance().OnStart();
    StartCoroutine(SaveChat::Instance().LoadTxt());
}

// Splits the answer at each ";" and checks the first two fields: "2;host;1" gives type 2, server
// "host" and hot update on. Fields after the third are ignored.
std::optional<Main::Discovery> Main::ParseDiscovery(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // The whole text is searched, server field included. Only this test uses the lowercase copy;
    // the fields are cut from the original, so the server's spelling is kept.
    if (lower.find("error") != std::string::npos) return std::nullopt;
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t semi = text.find(';', start);
        // Empty fields are kept: "1;" yields two fields and passes the count check with an empty
        // server address.
        fields.push_back(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    if (fields.size() < 2) return std::nullopt;
    const std::string& type = fields[0];
    // One leading sign is allowed if something follows it, so "-1" passes while "-" alone fails.
    // The digit check also refuses "12abc" and " 5", which std::stoi would accept as 12 and 5.
    size_t digits = (type.size() > 1 && (type[0] == '-' || type[0] == '+')) ? 1 : 0;
    if (type.size() == digits || type.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    int serverType;
    // Digits alone can still exceed an int, as "99999999999" does. std::invalid_argument cannot
    // occur here, because at least one digit is certain.
    try {
        serverType = std::stoi(type);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
    // Only the exact text "1" switches hot update on; a missing third field or "true" leaves it
    // off.
    return Discovery{serverType, fields[1], fields.size() > 2 && fields[2] == "1"};
}

void Main::InitServer() {
    const std::string& url = GlobalDefine::serverPath();
    Engine::Debug::Log("InitServer()  获取CDN 请求服务器 ......" + url);
    // Blocks the frame until the answer is complete. The whole request ends within the discovery time-out
    // however slowly its bytes come, and its body is capped, so no server can hold or bloat the start.
    auto request = Engine::WebRequest::Get(url);
    request.SetTimeout(DiscoveryTimeoutSeconds());
    request.SetTotalTimeout(DiscoveryTimeoutSeconds());
    request.SetMaxBodyBytes(MaxDiscoveryBytes);
    request.SendAndWait();
    bool answered = request.result() == Engine::WebRequestResult::Success;
    std::string text = answered ? request.text() : std::string();
    auto discovery = answered ? ParseDiscovery(text) : std::nullopt;
    // Covers both a failed request and an unusable answer, and the warning tells them apart. Only
    // the server address is cleared; server type and hot-update switch keep their earlier values.
    if (!discovery) {
        SetServerIP("");
        Engine::Debug::LogWarning("InitServer: " + (answered ? "not a discovery document: " + LogExcerpt(text)
                                                             : LogExcerpt(request.error())));
        Engine::Debug::Log("初始化服务器失败.......");
        return;
    }
    // The answer comes from outside: logged escaped and cut, so one entry stays one line of sane length.
    Engine::Debug::Log("cnd....InitServer" + LogExcerpt(text));
    SetDiscovery(discovery->serverType, discovery->serverIP);
    Engine::Debug::Log("初始化服务器完成......." + LogExcerpt(discovery->serverIP));
    SetIsOpenHotFix(discovery->isOpenHotFix);
}

void Main::FixedUpdate() {
    LuaCaller::Instance().CallGameFixedUpdate();
}
void Main::Update() {
    LuaCaller::Instance().CallGameUpdate();
}
void Main::LateUpdate() {
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) LuaCaller::Instance().CallESCKeyCode();
}
void Main::OnApplicationFocus(bool hasFocus) {
    LuaCaller::Instance().CallGameOnFocus(hasFocus);
}
void Main::OnApplicationPause(bool pauseStatus) {
    LuaCaller::Instance().CallGameOnPause(pauseStatus);
    // Straight to the analytics client, whatever the app id: a client never started sends nothing.
    if (pauseStatus)
        Sdk::TapDB().onStop();
    else
        Sdk::TapDB().onResume();
}
// The session object is created just to be closed when scripts never used it.
void Main::OnApplicationQuit() {
    GameSession::Instance().Close();
    // Events not sent yet are kept in P, to go after the next start.
    Sdk::TapDB().onQuit();
}

void Main::CoroutineHotFixStart() {
    ILog::Log("----------------------  开始执行热更检查 ----------------------");
    StartCoroutine(HotFixManager::HotFixStart());
}

void Main::RestartHotfix() {
    if (hotFixUI) {
        if (Engine::GameObject* canvas = hotFixUI->parent()) canvas->SetActive(true);
        // DontRequireReceiver makes it acceptable for the UI object to have no handler for this
        // message.
        Engine::SendMessage(hotFixUI.get(), "InitHotFixUI", {},
                            Engine::SendMessageOptions::DontRequireReceiver);
    }
    CoroutineHotFixStart();
}

// Returns at once while the restart goes on as a coroutine hosted here, not on the caller.
// AccountSwitchManager passes either its screen with false, or null with true.
void Main::RestartLuaVM(SwitchAccUIBehavior* ui, bool isHotfix) {
    StartCoroutine(_luaComponent->ReLuaVM(ui, isHotfix));
}

void Main::UnZipFinish() {
    // Counts for the life of the process, separately from errorJS, so one finish and one error can
    // each start a check.
    finishJS += 1;
    if (finishJS > 1) return;
    ILog::Log("-------------------------> UnZipFinish.....................");
    if (Engine::Component* host = Provider::CoroutineStarter())
        host->StartCoroutine(HotFixManager::HotFixStart());
    Engine::PlayerPrefs::SetInt("ingame", 1);
}

void Main::UnzipError() {
    errorJS += 1;
    if (errorJS > 1) return;
    // Set before the coroutine starts, so the check already sees the flag from its first step.
    GlobalDefine::SetIsDownAll(true);
    if (Engine::Component* host = Provider::CoroutineStarter())
        host->StartCoroutine(HotFixManager::HotFixStart());
}

// Each IPv4 entry overwrites the one before, and an entry that cannot be converted leaves the
// earlier result standing. The list is only read; freeing it remains the caller's job.
std::optional<std::string> Main::LastIPv4Address(const addrinfo* list) {
    std::optional<std::string> last;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        char text[INET_ADDRSTRLEN];
        const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) last = text;
    }
    return last;
}

void Main::GetMineAddress() {
    char host[256] = {};
    // The buffer is zeroed and its last byte held back, so the name is terminated even if it gets
    // cut.
    if (gethostname(host, sizeof host - 1) != 0) return;
    addrinfo hints{};
    // One socket type keeps the resolver from listing each address once per type. The family is
    // left open, so IPv6 entries may come back; LastIPv4Address skips them.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0) return;
    if (auto ip = LastIPv4Address(list)) SetMineIP(*ip);
    // Can be freed here because LastIPv4Address returns its own copy of the text. The early
    // returns above have no list to free.
    freeaddrinfo(list);
}
