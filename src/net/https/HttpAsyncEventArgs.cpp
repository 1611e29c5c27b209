// Resetting an HTTP request record between uses.
#include "net/https/HttpAsyncEventArgs.h"

#include "net/Errors.h"
#include "net/https/HttpRequest.h"
#include "net/https/ResponseStream.h"

namespace Net {

// Lets one record serve many requests: the two-argument SetBuffer clears the previous exchange but
// keeps the block. The constructor and destructor are defined here because the header only
// forward-declares ResponseStream, which unique_ptr needs complete to delete.
HttpAsyncEventArgs::HttpAsyncEventArgs() = default;
HttpAsyncEventArgs::~HttpAsyncEventArgs() = default;

void HttpAsyncEventArgs::SetBuffer(uint8_t* buffer, int32_t offset, int32_t count) {
    Buffer = buffer;
    Offset = offset;
    Count = count;
}

void HttpAsyncEventArgs::SetBuffer(int32_t offset, int32_t count) {
    if (!Buffer) throw NullReferenceError("HttpAsyncEventArgs's buffer cannot be null.");
    // Saved first because Reset nulls Buffer.
    uint8_t* buffer = Buffer;
    Reset();
    SetBuffer(buffer, offset, count);
}

// Completed and Timeout survive as well as Request, so a recycled record needs no new wiring.
void HttpAsyncEventArgs::Reset() {
    ResponseStream.reset();
    Response.reset();
    BytesTransferred = 0;
    Buffer = nullptr;
    Offset = 0;
    Count = 0;
    LastOperation = HttpAsyncOperation::None;
    UserToken.reset();
    IsRefreshCookie = false;
}

}  // namespace Net
