// Building the client and server settings records.
#include "net/sockets/Settings.h"

#include "net/Errors.h"
#include "net/Log.h"

namespace Net {

// Turns plain numbers and address text into checked settings for clients and servers. Both
// constructors pass the address through ParseIPAddress and the port through CheckedPort, so a bad
// value throws ArgumentError and no settings object comes into being.
asio::ip::address ParseIPAddress(const std::string& ip) {
    std::error_code ec;
    auto address = asio::ip::make_address(ip, ec);
    if (ec) throw ArgumentError("An invalid IP address was specified.");
    return address;
}

// With a fallback of 10000, 2500 stays 2500, while 0 and -1 both give 10000.
std::chrono::milliseconds EffectiveTimeout(int32_t milliseconds, int32_t fallback) {
    return std::chrono::milliseconds(milliseconds > 0 ? milliseconds : fallback);
}

namespace {
asio::ip::port_type CheckedPort(int32_t port) {
    // The range must be checked before the cast, which would silently wrap: 65536 would become 0.
    // Port 0 itself passes.
    if (port < 0 || port > 65535)
        throw ArgumentError("Specified argument was out of the range of valid values.");
    return static_cast<asio::ip::port_type>(port);
}
}  // namespace

ClientSettings::ClientSettings(int32_t numIO, int32_t bufferSize, const std::string& ip, int32_t port,
                               int32_t timeout)
    : NumIO(numIO), BufferSize(bufferSize), Timeout(timeout) {
    Log::Info("正在连接服务器---> clientsetting callback!!!!");
    EndPoint = asio::ip::tcp::endpoint(ParseIPAddress(ip), CheckedPort(port));
}

// The NumIO member is the sum, not the numIO argument: 100 connections and 50 give 150.
ServerSettings::ServerSettings(int32_t numConnections, int32_t numIO, int32_t bufferSize, int32_t port,
                               int32_t backlog, const std::string& bindAddress)
    : NumConnections(numConnections),
      NumIO(numConnections + numIO),
      BufferSize(bufferSize),
      EndPoint(ParseIPAddress(bindAddress), CheckedPort(port)),
      Backlog(backlog) {}

}  // namespace Net
