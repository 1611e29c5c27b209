// The game session: logins, the per-frame pump, sends and the received-body lists.
#include "net/session/GameSession.h"

#include "engine/Debug.h"
#include "lua/LuaCaller.h"
#include "net/Log.h"
#include "net/Protocol.h"

namespace {
// Handed through the proxy to the network's sending interval.
constexpr int32_t kSendingMessageInterval = 10;  // milliseconds
}

GameSession& GameSession::Instance() {
    static GameSession instance;
    return instance;
}

GameSession::GameSession()
    : _recvProtocolList(std::make_shared<ProtocolList>()),
      _sendProtocolList(std::make_shared<ProtocolList>()) {
    // The networking library logs through a sink; in the shell its lines belong in the engine log.
    Net::Log::SetSink([](std::string_view line) { Engine::Debug::Log(std::string(line)); });
}

GameSession::~GameSession() = default;

void GameSession::Login(const std::string& ip, int32_t port, const std::string& username,
                        const std::string& password) {
    Ip = ip;
    Port = port;
    Username = username;
    Password = password;
    if (_clientProxy) {
        if (_clientProxy->IsConnecting()) return;  // the pending connect goes on to its old address
        _clientProxy->Disconnect();
        _clientProxy->ResetConnectingFlag();
    }
    // Built and initialised before the old client is given up: if this throws, _clientProxy and
    // its subscriptions are still the old, disconnected ones.
    auto client = std::make_unique<GameClientProxy>(ip, port, kSendingMessageInterval);
    client->Init();
    // Must come before the two Add calls below, since Retire unsubscribes with the numbers they
    // overwrite.
    if (_clientProxy) Retire(std::move(_clientProxy));
    _clientProxy = std::move(client);
    _receiveSubscription = _clientProxy->OnReceiveMessageEvent.Add(
        [this](Net::Sockets::Node&, Net::Sockets::NetworkEventArgs& args) { OnTcpReceive(args); });
    _stateSubscription = _clientProxy->OnGameSessionStateChangedEvent.Add(
        [this](GameSessionState state) { OnStateChanged(state); });
    _clientProxy->Start();
}

void GameSession::Retire(std::unique_ptr<GameClientProxy> client) {
    client->OnReceiveMessageEvent.Remove(_receiveSubscription);
    client->OnGameSessionStateChangedEvent.Remove(_stateSubscription);
    // With no pump running, the client is freed when this function returns. If a state handler
    // calls Login during Update, _pumping is 1 and the client waits in _retired.
    if (_pumping > 0)
        _retired.push_back(std::move(client));  // its Update may be on the stack: free it afterwards
}

void GameSession::LoginByHttp(const std::string& ip, int32_t port, const std::string& username,
                              const std::string& password) {
    Ip = ip;
    Port = port;
    Username = username;
    Password = password;
    auto client = std::make_unique<Net::Https::GameClient>(ip, port);
    client->Init();
    // Reached only when construction and Init succeeded, so a throw above keeps the previous HTTP
    // client.
    _httpClient = std::move(client);
    _httpSubscription = _httpClient->OnReceiveMessageEvent.Add(
        [this](Net::Https::Node&, Net::RawMessage& message) { OnHttpReceive(message); });
    _httpClient->Start();
}

bool GameSession::IsConnecting() const {
    return _clientProxy && _clientProxy->IsConnecting();
}

void GameSession::Update() {
    ++_pumping;
    // A destructor does the counting down, so it also happens when a handler throws. With a nested
    // Update the count goes 1, 2, 1, 0, and only the outermost call, reaching 0, frees the retired
    // clients.
    struct Done {
        GameSession& s;
        ~Done() {
            if (--s._pumping == 0) s._retired.clear();
        }
    } done{*this};
    if (_clientProxy) _clientProxy->Update();
    if (_httpClient) _httpClient->Update();
}

void GameSession::SendProtocol(int32_t id, const Net::Bytes& body) {
    Send(PB::Protocol::SerializeWithLength(id, body));
}

void GameSession::Send(const Net::Bytes& frame) {
    // The explicit copy is an rvalue and so selects the moving overload; passing frame itself
    // would call this function again without end.
    Send(Net::Bytes(frame));
}

void GameSession::Send(Net::Bytes&& frame) {
    // Both checks are needed: the state is changed by events, not by the presence of a client.
    if (_curState.load() != GameSessionState::CONNECTED || !_clientProxy) return;
    _clientProxy->Send(std::move(frame));
}

void GameSession::Send(const std::string& url, const Net::Bytes& body, bool isKeepSession) {
    // The pointer is never null here, so an empty body is still passed as a body, unlike the null
    // case in SendHttp.
    if (_httpClient) _httpClient->Send(url, &body, isKeepSession);
}

void GameSession::SendProtocolByHttp(const std::string& url, int32_t id, const Net::Bytes& body,
                                     bool isKeepSession) {
    Net::Bytes frame = PB::Protocol::SerializeWithLength(id, body);
    if (_httpClient) _httpClient->Send(url, &frame, isKeepSession);
}

void GameSession::SendHttp(const std::string& url, const std::optional<std::string>& param) {
    if (!_httpClient) return;
    // No value and an empty string differ: the first passes a null pointer, the second a pointer
    // to zero bytes.
    if (!param) {
        _httpClient->Send(url, nullptr, false);
        return;
    }
    Net::Bytes bytes(param->begin(), param->end());
    _httpClient->Send(url, &bytes, false);
}

void GameSession::Close() {
    // The client is kept, and _curState changes only when a later Update dispatches the resulting
    // event.
    if (_clientProxy) _clientProxy->Disconnect();
}

// Two lists take turns. If A and B were received, this returns [A, B] while C goes into the other
// list; the next call empties [A, B] and returns [C].
std::shared_ptr<const GameSession::ProtocolList> GameSession::GetProtocols() {
    // Needs no lock, because Append writes only to the receiving list. Despite its name, this list
    // holds received bodies already handed out.
    _sendProtocolList->clear();
    {
        std::lock_guard lock(_protocolListLock);
        std::swap(_recvProtocolList, _sendProtocolList);
    }
    return _sendProtocolList;
}

void GameSession::ClearReceivedProtocols() {
    // Only bodies not yet fetched are dropped; the list last returned by GetProtocols keeps its
    // contents.
    std::lock_guard lock(_protocolListLock);
    _recvProtocolList->clear();
}

void GameSession::OnStateChanged(GameSessionState state) {
    // Stored before the script call, so a script that asks IsConnected from its handler gets the
    // new state.
    _curState.store(state);
    LuaCaller::Instance().CallGameSessionStateChanged(static_cast<int>(_curState.load()));
}

void GameSession::Append(int32_t id, const Net::Bytes& data) {
    // The body is copied before the lock is taken, which keeps the locked part down to the push.
    auto protocol = std::make_shared<CS2LuaProtocol>(id, data);
    std::lock_guard lock(_protocolListLock);
    _recvProtocolList->push_back(std::move(protocol));
}

void GameSession::OnTcpReceive(Net::Sockets::NetworkEventArgs& args) {
    if (args.Message) Append(CS2LuaProtocol::TCP, args.Message->Data);
}

void GameSession::OnHttpReceive(Net::RawMessage& message) {
    // TCP and HTTP bodies share one list in the order they are dispatched; the Id tells them
    // apart.
    Append(CS2LuaProtocol::HTTP, message.Data);
}
