// Net::ClientSettings and Net::ServerSettings: what a network is built and started with.
#pragma once

#include <asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <string>

namespace Net {

// Waits on the network have a deadline; a time-out of 0 or less means the default.
constexpr int32_t DEFAULT_CONNECT_TIMEOUT = 10000;  // milliseconds
constexpr int32_t DEFAULT_SEND_TIMEOUT = 10000;     // milliseconds

class ClientSettings {
public:
    // Writes the connecting log line, then parses ip as a numeric IPv4 or IPv6 address; a host name fails
    // with "An invalid IP address was specified.".
    ClientSettings(int32_t numIO, int32_t bufferSize, const std::string& ip, int32_t port, int32_t timeout);

    int32_t NumIO;
    int32_t BufferSize;
    asio::ip::tcp::endpoint EndPoint;
    int32_t Timeout;  // milliseconds; read only by the HTTP transport
    // Milliseconds a connect waits for the server's answer before it ends in ConnectFailed.
    int32_t ConnectTimeout = DEFAULT_CONNECT_TIMEOUT;
    // Milliseconds a send may go without progress before the connection is closed.
    int32_t SendTimeout = DEFAULT_SEND_TIMEOUT;
};

class ServerSettings {
public:
    // NumIO holds numConnections + numIO. The server listens on bindAddress (loopback unless told).
    ServerSettings(int32_t numConnections, int32_t numIO, int32_t bufferSize, int32_t port, int32_t backlog,
                   const std::string& bindAddress = "127.0.0.1");

    int32_t NumConnections;
    int32_t NumIO;
    int32_t BufferSize;
    asio::ip::tcp::endpoint EndPoint;
    int32_t Backlog;
    // Milliseconds a send may go without progress before the connection is closed.
    int32_t SendTimeout = DEFAULT_SEND_TIMEOUT;
};

// The time-out to wait for: milliseconds, or fallback when milliseconds is 0 or less.
std::chrono::milliseconds EffectiveTimeout(int32_t milliseconds, int32_t fallback);

// Parses a numeric address literal; throws ArgumentError("An invalid IP address was specified.").
asio::ip::address ParseIPAddress(const std::string& ip);

}  // namespace Net
