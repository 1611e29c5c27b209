// Turning a read reply into a queued message.
#include "net/https/MessageProcessor.h"

#include "net/https/HttpAsyncEventArgs.h"
#include "net/https/ResponseStream.h"

namespace Net::Https {

void MessageProcessor::ReceiveMessage(HttpAsyncEventArgs& args) {
    const uint8_t* data = args.ResponseStream ? args.ResponseStream->Data() : args.Buffer + args.Offset;
    EnqueueEvent(std::make_shared<RawMessage>(data, 0, args.BytesTransferred));
}

}  // namespace Net::Https
