// The HTTP network: pooled records, the blocking send and the completion steps on the HTTP thread.
#include "net/https/Network.h"

#include "net/Errors.h"
#include "net/https/HttpRequest.h"
#include "net/https/MessageProcessor.h"
#include "net/https/ResponseStream.h"
#include "net/sockets/AsyncUserToken.h"

namespace Net::Https {

namespace {
// A reply is delivered whole or not at all, up to the limit a TCP frame has.
constexpr int32_t MAX_REPLY_BYTES = Sockets::AsyncUserToken::RECEIVE_BUFFER_MAX_SIZE;
}  // namespace

// With ClientNode's settings the buffer manager gets 2 * 10240 = 20480 bytes in total and 10240
// per block, one block for each record InitClient pools.
Network::Network(const ClientSettings& settings, std::shared_ptr<MessageProcessor> messageProcessor)
    : _bufferManager(settings.NumIO * settings.BufferSize, settings.BufferSize),
      _timeout(settings.Timeout),
      _messageProcessor(std::move(messageProcessor)),
      _cookie(std::make_shared<CookieStore>()) {}

Network::~Network() = default;

void Network::InitClient(const ClientSettings& settings) {
    // Must precede the pool, since each record created there is given its block by the buffer
    // manager.
    _bufferManager.InitBuffer();
    InitIOPool(settings.NumIO);
}

void Network::InitIOPool(int32_t count) {
    for (int32_t i = 0; i < count; ++i) _ioPool.Push(CreateIOEventArgs());
}

std::shared_ptr<HttpAsyncEventArgs> Network::CreateIOEventArgs() {
    auto args = std::make_shared<HttpAsyncEventArgs>();
    // Both callbacks capture a bare this, so no transfer may report to a record after the network
    // is gone.
    args->Completed = [this](HttpAsyncEventArgs& a) { IOEventArg_Completed(a); };
    args->Timeout = [this](HttpAsyncEventArgs* state, bool timedOut) { OnTimeout(state, timedOut); };
    _bufferManager.SetBuffer(*args);
    ++_createdRecords;
    return args;
}

std::shared_ptr<HttpAsyncEventArgs> Network::GetIOEventArgs() {
    std::shared_ptr<HttpAsyncEventArgs> args;
    // An empty pool is no reason to wait: a further record is created and later joins the pool.
    if (_ioPool.TryPop(args)) return args;
    return CreateIOEventArgs();
}

void Network::CollectHttpAsyncEventArgs(const std::shared_ptr<HttpAsyncEventArgs>& args) {
    if (!args) throw ArgumentNullError("HttpAsyncEventArgs cannot be null.");
    // The offset is passed by value, so it survives the reset inside, and the count returns to the
    // full block size. Request stays set until the next Send replaces it.
    args->SetBuffer(args->Offset, _bufferManager.BufferSize());  // closes the previous response
    _ioPool.Push(args);
    // Rearms the event, so that the next Send waits for its own transfer and not for this one's
    // signal.
    _allDone.Reset();
}

// Runs one exchange from start to finish: takes a record, starts the worker, waits, then recycles
// the record. The reply is not returned but queued by ProcessReceive on the HTTP thread before the
// wait ends.
void Network::Send(const std::string& url, const Bytes* message, bool isKeepSession) {
    std::shared_ptr<HttpAsyncEventArgs> args;
    try {
        auto request = std::make_shared<HttpRequest>(url, _cookie);
        if (message) request->WriteBody(*message);
        args = GetIOEventArgs();
        args->Request = request;
        args->LastOperation = HttpAsyncOperation::Send;
        // A kept session marks the record only when the URL differs from the remembered one;
        // repeating the same URL leaves the flag false.
        if (!isKeepSession) {
            _cookieUrl = "";
        } else if (url != _cookieUrl) {
            args->IsRefreshCookie = true;
            _cookieUrl = url;
        }
        // The event is set by the worker's final callback, after libcurl let go of the request, so
        // the record is never recycled while a transfer still uses it.
        _worker.Begin(args, std::chrono::milliseconds(_timeout), MAX_REPLY_BYTES, [this] { _allDone.Set(); });
        _allDone.WaitOne();
        CollectHttpAsyncEventArgs(args);
    } catch (...) {
        // Nothing is delivered and the scripts are not told.
    }
}

// Called before the closing Completed, so ProcessSend or ProcessReceive already sees the abort and
// delivers nothing.
void Network::OnTimeout(HttpAsyncEventArgs* state, bool timedOut) {
    if (timedOut && state && state->Request) state->Request->Abort();
}

void Network::IOEventArg_Completed(HttpAsyncEventArgs& args) {
    switch (args.LastOperation) {
        case HttpAsyncOperation::Send:
            ProcessSend(args);
            return;
        case HttpAsyncOperation::Receive:
            ProcessReceive(args);
            return;
        default:
            throw ArgumentError("The last operation completed on the HTTP was not a response or read.");
    }
}

void Network::ProcessSend(HttpAsyncEventArgs& args) {
    // Leaving LastOperation at Send refuses the response: an aborted or failed request, or an error status.
    try {
        auto& request = *args.Request;
        // Result is still CURLE_OK when headers arrive normally; a transfer that fails earlier has
        // its error stored before this step runs.
        if (request.IsAborted() || request.Result != CURLE_OK) return;
        long status = request.StatusCode;
        // Accepts 100 to 399: a 302 passes and its own body is read, as redirects are not
        // followed, while a 404 is refused.
        if (status < 100 || status >= 400) return;
        args.Response = std::make_shared<HttpResponse>(status);
        // The stream starts on the record's pooled block. It must exist before the body arrives,
        // because the transfer rejects data without one.
        args.ResponseStream =
            std::make_unique<ResponseStream>(args.Buffer + args.Offset, args.Count, MAX_REPLY_BYTES);
        // Set last, so an exception above leaves Send in place and the response is refused.
        args.LastOperation = HttpAsyncOperation::Receive;
    } catch (...) {
    }
}

void Network::ProcessReceive(HttpAsyncEventArgs& args) {
    try {
        // Handled before the result check, so a failed body read consumes the flag too.
        if (args.IsRefreshCookie) {
            _cookie = args.Request->CookieContainer;
            args.IsRefreshCookie = false;
        }
        // A body cut short by an error or time-out is dropped whole.
        if (args.Request->Result != CURLE_OK || args.Request->IsAborted()) return;
        // Must be set before ReceiveMessage, which copies exactly this many bytes; the copy lets
        // the record be reused at once. A zero-length reply still queues an empty message.
        args.BytesTransferred = args.ResponseStream->Length();
        _messageProcessor->ReceiveMessage(args);
    } catch (...) {
    }
}

}  // namespace Net::Https
