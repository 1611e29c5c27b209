// HttpAsyncEventArgs: one pooled HTTP request in flight, with the block its reply is read into.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Net {

namespace Https {
class HttpRequest;
class HttpResponse;
class ResponseStream;
}  // namespace Https

enum class HttpAsyncOperation : int32_t { None = 0, Send = 1, Receive = 2 };

class HttpAsyncEventArgs {
public:
    HttpAsyncEventArgs();
    ~HttpAsyncEventArgs();

    void SetBuffer(uint8_t* buffer, int32_t offset, int32_t count);
    // Requires a buffer ("HttpAsyncEventArgs's buffer cannot be null."); resets the record, keeping the
    // buffer.
    void SetBuffer(int32_t offset, int32_t count);

    std::shared_ptr<Https::HttpRequest> Request;
    std::shared_ptr<Https::HttpResponse> Response;
    std::unique_ptr<Https::ResponseStream> ResponseStream;
    int32_t BytesTransferred = 0;
    uint8_t* Buffer = nullptr;
    int32_t Offset = 0;
    int32_t Count = 0;
    HttpAsyncOperation LastOperation = HttpAsyncOperation::None;
    std::shared_ptr<void> UserToken;
    bool IsRefreshCookie = false;
    // Runs on the HTTP thread when the response arrived (LastOperation Send) and when the body was read
    // (LastOperation Receive), or when either failed.
    std::function<void(HttpAsyncEventArgs& args)> Completed;
    // Runs on the HTTP thread when the record's request ran out of its time-out.
    std::function<void(HttpAsyncEventArgs* state, bool timedOut)> Timeout;

private:
    // Closes and forgets the response and its stream, then zeroes everything but Request.
    void Reset();
};

}  // namespace Net
