// The TCP engine: connect, accept, the receive loop, the sending thread and teardown.
#include "net/sockets/Network.h"

#include <algorithm>
#include <asio/post.hpp>

#include "net/Errors.h"
#include "net/sockets/AsyncUserToken.h"
#include "net/sockets/MessageProcessor.h"

namespace Net::Sockets {

Network::Network(const ClientSettings& settings, std::shared_ptr<MessageProcessor> messageProcessor)
    : _isServer(false),
      _messageProcessor(std::move(messageProcessor)),
      _sendTimeout(EffectiveTimeout(settings.SendTimeout, DEFAULT_SEND_TIMEOUT)),
      _bufferManager(settings.NumIO * settings.BufferSize, settings.BufferSize) {}

Network::Network(const ServerSettings& settings, std::shared_ptr<MessageProcessor> messageProcessor)
    : _isServer(true),
      _messageProcessor(std::move(messageProcessor)),
      _maxNumberAcceptedClients(settings.NumConnections),
      _sendTimeout(EffectiveTimeout(settings.SendTimeout, DEFAULT_SEND_TIMEOUT)),
      _bufferManager(settings.NumIO * settings.BufferSize, settings.BufferSize) {}

Network::~Network() {
    _stopping.store(true);
    {
        std::lock_guard lock(_catchedMessageLock);
        _stopSending.store(true);
    }
    _messageQueued.notify_all();
    std::vector<SocketPtr> sockets;
    {
        std::lock_guard lock(_ownedLock);
        for (auto& weak : _sockets)
            if (auto socket = weak.lock()) sockets.push_back(std::move(socket));
    }
    for (auto& socket : sockets) socket->Shutdown();  // wakes a send blocked on a slow peer
    if (_messageSendingThread.joinable()) _messageSendingThread.join();
    _io.Stop();
    // The I/O thread is gone: its objects may be touched here. Close every connection and destroy the asio
    // objects while their context still exists; holders keep closed husks.
    for (auto& socket : sockets) socket->Release();
    {
        std::lock_guard lock(_ownedLock);
        for (auto& weak : _connects)
            if (auto connect = weak.lock()) connect->ReleaseDeadline();
    }
    std::error_code ec;
    if (_serverSocket) _serverSocket->close(ec);
    _acceptRetry.reset();
}

// ---- Operation pool ----

void Network::InitClient(const ClientSettings& settings) {
    _bufferManager.InitBuffer();
    InitIOPool(settings.NumIO);
}

void Network::InitServer(const ServerSettings& settings) {
    _bufferManager.InitBuffer();
    _backlog = settings.Backlog;
    InitIOPool(settings.NumIO);
}

void Network::InitIOPool(int32_t count) {
    for (int32_t i = 0; i < count; ++i) _ioPool.Push(CreateIOEventArgs());
}

std::shared_ptr<SocketOperation> Network::CreateIOEventArgs() {
    auto operation = std::make_shared<SocketOperation>();
    operation->Completed = [this](SocketOperation& op) { IOEventArg_Completed(op.shared_from_this()); };
    operation->UserToken = std::make_shared<AsyncUserToken>();
    std::lock_guard lock(_ownedLock);
    _bufferManager.SetBuffer(*operation);  // no free block: the operation has none (never needed)
    _operations.push_back(operation);
    return operation;
}

std::shared_ptr<SocketOperation> Network::GetIOEventArgs() {
    std::shared_ptr<SocketOperation> operation;
    if (_ioPool.TryPop(operation)) return operation;
    return CreateIOEventArgs();
}

void Network::CollectSocketAsyncEventArgs(const std::shared_ptr<SocketOperation>& operation,
                                          bool resetUserToken) {
    if (!operation) throw ArgumentNullError("SAEA cannot be null.");
    if (resetUserToken && operation->UserToken) operation->UserToken->Reset();
    operation->SetBuffer(operation->Offset(), _bufferManager.BufferSize());
    _ioPool.Push(operation);
}

SocketPtr Network::NewSocket() {
    auto socket = std::make_shared<Socket>(_io.Context());
    std::lock_guard lock(_ownedLock);
    std::erase_if(_sockets, [](const std::weak_ptr<Socket>& weak) { return weak.expired(); });
    _sockets.push_back(socket);
    return socket;
}

int32_t Network::CreatedOperationCount() const {
    std::lock_guard lock(_ownedLock);
    return static_cast<int32_t>(_operations.size());
}

void Network::ForEachPooledToken(const std::function<void(const AsyncUserToken&)>& visit) const {
    std::lock_guard lock(_ownedLock);
    for (const auto& operation : _operations)
        if (_ioPool.Contains(operation)) visit(*operation->UserToken);
}

void Network::QueueEvent(NetworkEventType type, std::shared_ptr<AsyncUserToken> token, SocketPtr socket) {
    if (_stopping.load()) return;  // nobody pumps a network being torn down
    auto args = std::make_shared<NetworkEventArgs>(type, std::move(token), nullptr);
    if (socket) args->Socket = std::move(socket);
    _messageProcessor->EnqueueEvent(std::move(args));
}

// ---- Connect ----

void Network::Connect(const ClientSettings& settings) {
    try {
        auto socket = NewSocket();
        socket->Native().open(settings.EndPoint.protocol());
        auto operation = std::make_shared<SocketOperation>();
        operation->Completed = [this](SocketOperation& op) {
            ConnectEventArg_Completed(op.shared_from_this());
        };
        operation->AcceptSocket = socket;
        operation->RemoteEndPoint = settings.EndPoint;
        {
            std::lock_guard lock(_ownedLock);
            std::erase_if(_connects,
                          [](const std::weak_ptr<SocketOperation>& weak) { return weak.expired(); });
            _connects.push_back(operation);
        }
        auto timeout = EffectiveTimeout(settings.ConnectTimeout, DEFAULT_CONNECT_TIMEOUT);
        if (!operation->ConnectAsync(*socket, timeout)) ProcessConnect(operation);
    } catch (...) {
        // Failing to issue the connect still ends it, so the node never stays connecting for good.
        QueueEvent(NetworkEventType::ConnectFailed, nullptr);
    }
}

void Network::ConnectEventArg_Completed(const std::shared_ptr<SocketOperation>& operation) {
    if (operation->LastOperation != SocketAsyncOperation::Connect)
        throw ArgumentError("The last operation completed on the socket was not a connect.");
    ProcessConnect(operation);
}

void Network::ProcessConnect(const std::shared_ptr<SocketOperation>& operation) {
    try {
        auto socket = operation->AcceptSocket;
        if (operation->SocketError || !socket) {
            QueueEvent(NetworkEventType::ConnectFailed, nullptr);
            if (socket) socket->Close();
            operation->AcceptSocket = nullptr;
            return;
        }
        _isConnectedToServer.store(true);
        socket->MarkConnected();
        auto receive = GetIOEventArgs();
        receive->UserToken->Socket = socket;
        QueueEvent(NetworkEventType::Connect, receive->UserToken);  // before any Receive of this connection
        ReceiveAsync(receive);
        operation->AcceptSocket = nullptr;
    } catch (...) {
    }
}

// ---- Receive loop ----

void Network::ReceiveAsync(const std::shared_ptr<SocketOperation>& operation) {
    // Results that are there at once are processed here in a loop, not by recursion.
    for (;;) {
        SocketPtr socket = operation->UserToken ? operation->UserToken->Socket : nullptr;
        if (!socket) return;
        try {
            if (operation->ReceiveAsync(*socket)) return;
        } catch (...) {
            return;
        }
        if (!ProcessReceive(operation)) return;
    }
}

void Network::IOEventArg_Completed(const std::shared_ptr<SocketOperation>& operation) {
    switch (operation->LastOperation) {
        case SocketAsyncOperation::Send:
            return;
        case SocketAsyncOperation::Receive:
            if (ProcessReceive(operation)) ReceiveAsync(operation);
            return;
        default:
            throw ArgumentError("The last operation completed on the socket was not a receive or send.");
    }
}

bool Network::ProcessReceive(const std::shared_ptr<SocketOperation>& operation) {
    try {
        auto& token = *operation->UserToken;
        token.ActiveDateTime = std::chrono::system_clock::now();
        if (operation->BytesTransferred <= 0 || operation->SocketError) {
            if (token.Socket) token.Socket->MarkBroken();
            QueueEvent(NetworkEventType::Disconnect, nullptr, token.Socket);
            CloseClientSocket(operation);
            return false;
        }
        int32_t accumulated = token.ReceiveBuffer.DataBytes();
        if (!_messageProcessor->ReceiveMessage(*operation)) {
            CloseClientSocket(operation);
            return false;
        }
        if (_receiveHoldLimit.load(std::memory_order_relaxed) <= 0 || !token.Socket) return true;
        // What left the accumulator as frames: the bytes received and those held from before, less what
        // stays held.
        int64_t framed = int64_t{operation->BytesTransferred} + accumulated - token.ReceiveBuffer.DataBytes();
        return !HoldReceive(operation, framed);
    } catch (...) {
        return false;
    }
}

bool Network::HoldReceive(const std::shared_ptr<SocketOperation>& operation, int64_t framed) {
    const SocketPtr& socket = operation->UserToken->Socket;
    int64_t limit = _receiveHoldLimit.load(std::memory_order_relaxed);
    if (socket->AddHeldBytes(framed) <= limit) return false;
    _heldReceives[socket.get()] = operation;
    socket->ExchangeReceiveHeld(true);
    // The node may have dispatched meanwhile without seeing the hold: look once more. Of this and
    // Dispatched, only the one that clears the flag resumes.
    if (socket->AddHeldBytes(0) <= limit / 2 && socket->ExchangeReceiveHeld(false)) {
        _heldReceives.erase(socket.get());
        return false;
    }
    return true;
}

void Network::Dispatched(const SocketPtr& socket, int64_t bytes) {
    int64_t limit = _receiveHoldLimit.load(std::memory_order_relaxed);
    if (limit <= 0 || !socket) return;
    if (socket->AddHeldBytes(-bytes) > limit / 2 || !socket->ReceiveHeld()) return;
    if (socket->ExchangeReceiveHeld(false))
        asio::post(_io.Context(), [this, socket] { ResumeReceive(socket); });
}

void Network::ResumeReceive(const SocketPtr& socket) {
    auto it = _heldReceives.find(socket.get());
    if (it == _heldReceives.end()) return;
    auto operation = std::move(it->second);
    _heldReceives.erase(it);
    socket->ExchangeReceiveHeld(false);
    ReceiveAsync(operation);
}

void Network::CloseClientSocket(const std::shared_ptr<SocketOperation>& operation) {
    auto socket = operation->UserToken->Socket;
    QueueEvent(NetworkEventType::Close, nullptr, socket);
    if (socket) socket->Close();
    if (_isServer) {
        _numConnectedSockets.fetch_sub(1);
        ReleaseAcceptSlot();
    }
    CollectSocketAsyncEventArgs(operation, true);
}

void Network::CloseClientSocket(const SocketPtr& socket) {
    if (!socket) throw ArgumentNullError("Socket cannot be null.");
    socket->CloseSoon();
    // A held receive goes on now, after the close posted just before, so it ends the connection at once.
    if (_receiveHoldLimit.load(std::memory_order_relaxed) > 0)
        asio::post(_io.Context(), [this, socket] { ResumeReceive(socket); });
}

// ---- Sending ----

void Network::InitSyncSendingThread() {
    if (_messageSendingThread.joinable()) return;
    _catchedMessage = std::make_unique<ThreadSafedQueue<NetworkEventArgs>>();
    _messageSendingThread = std::thread([this] { SendMessage(); });
}

void Network::Send(const SocketPtr& socket, std::unique_ptr<Bytes> message) {
    if (!message) throw ArgumentNullError("Message cannot be null.");
    auto args = std::make_shared<NetworkEventArgs>(socket, std::make_shared<RawMessage>(std::move(*message)));
    if (!_catchedMessage) return;  // no sending thread: nothing would ever send it
    bool wake;
    {
        std::lock_guard lock(_catchedMessageLock);
        _catchedMessage->Enqueue(std::move(args));
        wake = _senderWaiting;
    }
    if (wake) _messageQueued.notify_one();  // a busy sending thread finds the message without a signal
}

void Network::SpinForMessage() {
    // Right after sending, the next message often follows within a round trip; looking for it briefly
    // saves the wake-up of a sleeping thread. Bounded, and only while connected.
    if (!_isConnectedToServer.load() && !_isServer) return;
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSendSpinMicroseconds);
    while (_catchedMessage->Count() < 1 && !_stopSending.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

void Network::SendMessage() {
    for (;;) {
        SpinForMessage();
        {
            std::unique_lock lock(_catchedMessageLock);
            if (_stopSending) return;
            auto idle = std::chrono::milliseconds(std::max(1, _sendingMessageInterval.load()));
            auto woken = [&] { return _stopSending || _catchedMessage->Count() > 0; };
            _senderWaiting = true;
            if (!_isConnectedToServer.load() && !_isServer) {
                // Messages queued before the first successful connect are discarded.
                _catchedMessage->Clear();
                _messageQueued.wait_for(lock, idle, woken);
                _senderWaiting = false;
                continue;
            }
            if (_catchedMessage->Count() < 1) _messageQueued.wait_for(lock, idle, woken);
            _senderWaiting = false;
            if (_stopSending) return;
        }
        // One message at a time, in queue order, until the queue is empty. The dequeue takes only the
        // queue's own lock, once for everything queued so far rather than once per message, so that the
        // main thread's sends rarely wait for it.
        while (!_stopSending.load() && (!_sendBatch.empty() || _catchedMessage->TryDequeueAll(_sendBatch))) {
            std::shared_ptr<NetworkEventArgs> args = std::move(_sendBatch.front());
            _sendBatch.pop_front();
            SocketPtr socket = args->Socket;
            if (!socket) continue;  // queued while not connected: dropped
            const Bytes& data = args->Message->Data;
            switch (socket->SendAll(data.data(), data.size(), _sendTimeout)) {
                case Socket::SendResult::Sent:
                    break;
                case Socket::SendResult::TimedOut:
                    // The peer took nothing for the send time-out. Closing makes the pending receive report
                    // Disconnect and Close, once; later sends on this socket are dropped without a report.
                    socket->CloseSoon();
                    break;
                case Socket::SendResult::Failed:
                    if (!socket->Connected()) {
                        QueueEvent(NetworkEventType::Disconnect, nullptr, socket);
                        socket->CloseSoon();
                    }
                    break;
            }
        }
    }
}

// ---- Accepting ----

void Network::Listen(const ServerSettings& settings) {
    try {
        _serverSocket.emplace(_io.Context());
        _serverSocket->open(settings.EndPoint.protocol());
        _serverSocket->set_option(asio::socket_base::reuse_address(true));
        _serverSocket->bind(settings.EndPoint);
        _serverSocket->listen(settings.Backlog);
        _listenPort.store(_serverSocket->local_endpoint().port());
        _acceptOperation = std::make_shared<SocketOperation>();
        _acceptOperation->Completed = [this](SocketOperation&) { AcceptEventArg_Completed(); };
        _acceptRetry.emplace(_io.Context());
        _listening.store(true);
        // Every accept runs on the I/O thread, where the slots are counted.
        asio::post(_io.Context(), [this] { StartAccept(); });
    } catch (...) {
        std::error_code ec;
        if (_serverSocket) _serverSocket->close(ec);
    }
}

void Network::StartAccept() {
    // Accepts that are there at once are processed here in a loop, not by recursion.
    for (;;) {
        if (_stopping.load() || !_serverSocket || !_serverSocket->is_open()) return;
        {
            // All slots taken: the next connection waits in the listen backlog until one closes.
            std::lock_guard lock(_acceptLock);
            if (_maxNumberAcceptedClients <= 0) {
                _acceptWaiting = true;
                return;
            }
            --_maxNumberAcceptedClients;
        }
        try {
            _acceptOperation->AcceptSocket = NewSocket();
            if (_acceptOperation->AcceptAsync(*_serverSocket)) return;
        } catch (...) {
            ReleaseAcceptSlot();
            return;
        }
        ProcessAccept();
        if (_acceptOperation->SocketError) return;  // ProcessAccept scheduled what comes next
    }
}

void Network::AcceptEventArg_Completed() {
    if (_acceptOperation->LastOperation != SocketAsyncOperation::Accept)
        throw ArgumentError("The last operation completed on the socket was not a accept.");
    ProcessAccept();
    if (!_acceptOperation->SocketError) StartAccept();
}

void Network::ProcessAccept() {
    auto& operation = *_acceptOperation;
    try {
        if (operation.SocketError) {
            ReleaseAcceptSocket();
            ReleaseAcceptSlot();
            if (operation.SocketError == asio::error::operation_aborted || _stopping.load()) return;
            // Retry after a pause, so that a persistent failure (no descriptors left) does not spin.
            _acceptRetry->expires_after(std::chrono::milliseconds(100));
            _acceptRetry->async_wait([this](std::error_code ec) {
                if (!ec) StartAccept();
            });
            return;
        }
        auto socket = operation.AcceptSocket;
        operation.AcceptSocket = nullptr;
        _numConnectedSockets.fetch_add(1);
        socket->MarkConnected();
        auto receive = GetIOEventArgs();
        receive->UserToken->ActiveDateTime = std::chrono::system_clock::now();
        receive->UserToken->Socket = socket;
        QueueEvent(NetworkEventType::Accept, receive->UserToken);
        ReceiveAsync(receive);
    } catch (...) {
    }
}

void Network::ReleaseAcceptSocket() {
    if (!_acceptOperation) throw ArgumentNullError("SAEA cannot be null.");
    if (_acceptOperation->AcceptSocket) _acceptOperation->AcceptSocket->Close();
    _acceptOperation->AcceptSocket = nullptr;
}

void Network::ReleaseAcceptSlot() {
    std::lock_guard lock(_acceptLock);
    ++_maxNumberAcceptedClients;
    if (_acceptWaiting) {
        _acceptWaiting = false;
        asio::post(_io.Context(), [this] { StartAccept(); });
    }
}

bool Network::IsAcceptWaitingForSlot() const {
    std::lock_guard lock(_acceptLock);
    return _acceptWaiting;
}

}  // namespace Net::Sockets
