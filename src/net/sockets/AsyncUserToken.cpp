// Returning a token to its pooled state.
#include "net/sockets/AsyncUserToken.h"

#include <limits>

namespace Net::Sockets {

void AsyncUserToken::Reset() {
    Socket = nullptr;
    ActiveDateTime = std::chrono::system_clock::time_point::min();
    ReceiveBuffer.Clear(std::numeric_limits<int32_t>::max());
}

}  // namespace Net::Sockets
