// Net::Https::Network: posts bytes to a URL and blocks until the reply is read (or the request failed),
// queuing the reply for the main thread; every request shares one cookie store.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/BufferManager.h"
#include "net/Bytes.h"
#include "net/ManualResetEvent.h"
#include "net/ThreadSafedStack.h"
#include "net/https/CookieStore.h"
#include "net/https/HttpAsyncEventArgs.h"
#include "net/https/HttpWorker.h"
#include "net/sockets/Settings.h"

namespace Net::Https {

class MessageProcessor;

class Network {
public:
    Network(const ClientSettings& settings, std::shared_ptr<MessageProcessor> messageProcessor);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Allocates the block region and creates the pooled request records.
    void InitClient(const ClientSettings& settings);
    // POSTs message (no body when null) to url and returns when the reply has been read and queued, or the
    // request failed (nothing queued). The whole exchange, the body read included, has Timeout
    // milliseconds, so a server that stalls after its headers holds the caller no longer than that.
    void Send(const std::string& url, const Bytes* message, bool isKeepSession);

    // Observations for hosts and tests.
    int32_t PooledRecordCount() const { return _ioPool.Count(); }
    int32_t CreatedRecordCount() const { return _createdRecords; }
    const std::optional<std::string>& CookieUrl() const { return _cookieUrl; }
    const std::shared_ptr<CookieStore>& Cookies() const { return _cookie; }

private:
    void InitIOPool(int32_t count);
    std::shared_ptr<HttpAsyncEventArgs> CreateIOEventArgs();
    std::shared_ptr<HttpAsyncEventArgs> GetIOEventArgs();
    void CollectHttpAsyncEventArgs(const std::shared_ptr<HttpAsyncEventArgs>& args);
    void OnTimeout(HttpAsyncEventArgs* state, bool timedOut);
    void IOEventArg_Completed(HttpAsyncEventArgs& args);
    void ProcessSend(HttpAsyncEventArgs& args);
    void ProcessReceive(HttpAsyncEventArgs& args);

    ManualResetEvent _allDone;
    ThreadSafedStack<HttpAsyncEventArgs> _ioPool;
    BufferManager _bufferManager;
    int32_t _timeout;
    std::shared_ptr<MessageProcessor> _messageProcessor;
    std::shared_ptr<CookieStore> _cookie;
    std::optional<std::string> _cookieUrl;
    int32_t _createdRecords = 0;
    HttpWorker _worker;  // last: its thread stops before anything it calls into goes away
};

}  // namespace Net::Https
