// Net::Sockets::Network: the TCP engine under a node: connect or listen, one receive per connection, a
// sending thread, and every connection event queued for the main thread.
#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/BufferManager.h"
#include "net/Bytes.h"
#include "net/CallbackList.h"
#include "net/ThreadSafedQueue.h"
#include "net/ThreadSafedStack.h"
#include "net/sockets/IoThread.h"
#include "net/sockets/NetworkEventArgs.h"
#include "net/sockets/Settings.h"
#include "net/sockets/Socket.h"
#include "net/sockets/SocketOperation.h"

namespace Net::Sockets {

class MessageProcessor;
class Network;

using NetworkEventCallback = CallbackList<Network&, NetworkEventArgs&>;

class Network {
public:
    Network(const ClientSettings& settings, std::shared_ptr<MessageProcessor> messageProcessor);
    Network(const ServerSettings& settings, std::shared_ptr<MessageProcessor> messageProcessor);
    // Stops the sending thread and the I/O thread, closes every connection and frees the blocks and
    // accumulators. Events already queued stay in the processor.
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    void InitClient(const ClientSettings& settings);
    void InitServer(const ServerSettings& settings);
    // Creates the outgoing queue and starts the sending thread.
    void InitSyncSendingThread();
    // Starts one connect; exactly one Connect or ConnectFailed event follows, the latter at the latest after
    // the settings' ConnectTimeout.
    void Connect(const ClientSettings& settings);
    // Queues a message for the sending thread; the socket may be null (the message is then dropped).
    void Send(const SocketPtr& socket, std::unique_ptr<Bytes> message);
    // Binds, listens and starts accepting; failures leave IsListening false.
    void Listen(const ServerSettings& settings);
    // Shuts down both directions and closes; the pending receive then reports Disconnect and Close.
    void CloseClientSocket(const SocketPtr& socket);

    // Main thread: invoke the matching subscribers with (this network, args).
    void OnAccept(NetworkEventArgs& args) { OnAcceptEvent.Invoke(*this, args); }
    void OnConnect(NetworkEventArgs& args) { OnConnectEvent.Invoke(*this, args); }
    void OnConnectFailed(NetworkEventArgs& args) { OnConnectFailedEvent.Invoke(*this, args); }
    void OnDisconnect(NetworkEventArgs& args) { OnDisconnectEvent.Invoke(*this, args); }
    void OnClose(NetworkEventArgs& args) { OnCloseEvent.Invoke(*this, args); }

    // Bounds each connection's received frames that its node has not dispatched: past `bytes`, the
    // connection is not read (TCP holds the rest back) until Dispatched brings them down to half of that.
    // 0, the default, never pauses. Set before listening or connecting.
    void SetReceiveHoldLimit(int64_t bytes) { _receiveHoldLimit.store(bytes); }
    // Main thread: the node dispatched a Receive event of `socket` carrying `bytes` (body and header).
    void Dispatched(const SocketPtr& socket, int64_t bytes);

    // Idle wake-up period of the sending thread; a queued message wakes it at once.
    int32_t SendingMessageInterval() const { return _sendingMessageInterval.load(); }
    void SetSendingMessageInterval(int32_t milliseconds) { _sendingMessageInterval.store(milliseconds); }

    NetworkEventCallback OnAcceptEvent;
    NetworkEventCallback OnConnectEvent;
    NetworkEventCallback OnConnectFailedEvent;
    NetworkEventCallback OnDisconnectEvent;
    NetworkEventCallback OnCloseEvent;

    // Observations for hosts and tests.
    int32_t PooledOperationCount() const { return _ioPool.Count(); }
    int32_t CreatedOperationCount() const;
    int32_t QueuedMessageCount() const { return _catchedMessage ? _catchedMessage->Count() : 0; }
    int32_t NumConnectedSockets() const { return _numConnectedSockets.load(); }
    bool IsSendingThreadRunning() const { return _messageSendingThread.joinable(); }
    bool IsListening() const { return _listening.load(); }
    // The bound port once listening (the chosen one when asked for port 0).
    uint16_t ListenPort() const { return _listenPort.load(); }
    // Server: all accept slots are taken, so no accept is outstanding until a connection closes.
    bool IsAcceptWaitingForSlot() const;
    // Reads every pooled operation's token (teardown and tests, while no receive is outstanding on them).
    void ForEachPooledToken(const std::function<void(const AsyncUserToken&)>& visit) const;

private:
    void InitIOPool(int32_t count);
    std::shared_ptr<SocketOperation> CreateIOEventArgs();
    std::shared_ptr<SocketOperation> GetIOEventArgs();
    void CollectSocketAsyncEventArgs(const std::shared_ptr<SocketOperation>& operation, bool resetUserToken);
    SocketPtr NewSocket();

    void ConnectEventArg_Completed(const std::shared_ptr<SocketOperation>& operation);
    void ProcessConnect(const std::shared_ptr<SocketOperation>& operation);
    void ReceiveAsync(const std::shared_ptr<SocketOperation>& operation);
    void IOEventArg_Completed(const std::shared_ptr<SocketOperation>& operation);
    // Returns whether the next receive should be started.
    bool ProcessReceive(const std::shared_ptr<SocketOperation>& operation);
    // Counts `framed` bytes of frames just queued; true when the connection's receive is now held.
    bool HoldReceive(const std::shared_ptr<SocketOperation>& operation, int64_t framed);
    void ResumeReceive(const SocketPtr& socket);
    void CloseClientSocket(const std::shared_ptr<SocketOperation>& operation);

    void SendMessage();
    void SpinForMessage();
    static constexpr int kSendSpinMicroseconds = 200;
    void QueueEvent(NetworkEventType type, std::shared_ptr<AsyncUserToken> token, SocketPtr socket = nullptr);

    void StartAccept();
    void AcceptEventArg_Completed();
    void ProcessAccept();
    void ReleaseAcceptSocket();
    void ReleaseAcceptSlot();

    const bool _isServer;
    std::shared_ptr<MessageProcessor> _messageProcessor;
    IoThread _io;  // declared before every asio object so that it outlives them

    // Server only.
    int32_t _maxNumberAcceptedClients = 0;  // free accept slots (I/O thread, under _acceptLock)
    bool _acceptWaiting = false;            // an accept is due as soon as a slot frees
    mutable std::mutex _acceptLock;
    std::atomic<int32_t> _numConnectedSockets{0};
    std::optional<asio::ip::tcp::acceptor> _serverSocket;
    std::shared_ptr<SocketOperation> _acceptOperation;
    std::optional<asio::steady_timer> _acceptRetry;
    std::atomic<bool> _listening{false};
    std::atomic<uint16_t> _listenPort{0};
    int32_t _backlog = 0;

    const std::chrono::milliseconds _sendTimeout;  // longest a send may go without progress
    std::atomic<int64_t> _receiveHoldLimit{0};
    std::unordered_map<const Socket*, std::shared_ptr<SocketOperation>> _heldReceives;  // I/O thread
    std::atomic<int32_t> _sendingMessageInterval{10};
    std::unique_ptr<ThreadSafedQueue<NetworkEventArgs>> _catchedMessage;
    std::mutex _catchedMessageLock;  // the lock on the outgoing queue object, taken before the queue's own
    std::condition_variable _messageQueued;
    std::atomic<bool> _stopSending{false};  // set under _catchedMessageLock
    bool _senderWaiting = false;            // under _catchedMessageLock: the sending thread sleeps
    std::deque<std::shared_ptr<NetworkEventArgs>> _sendBatch;  // sending thread: taken, not yet sent
    std::thread _messageSendingThread;
    std::atomic<bool> _isConnectedToServer{false};
    std::atomic<bool> _stopping{false};

    ThreadSafedStack<SocketOperation> _ioPool;
    BufferManager _bufferManager;
    mutable std::mutex _ownedLock;
    std::vector<std::shared_ptr<SocketOperation>> _operations;  // every receive operation ever created
    std::vector<std::weak_ptr<Socket>> _sockets;                // every socket ever created, for teardown
    std::vector<std::weak_ptr<SocketOperation>> _connects;      // connects in progress, for teardown
};

}  // namespace Net::Sockets
