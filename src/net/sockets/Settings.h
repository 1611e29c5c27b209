// Net::ClientSettings and Net::ServerSettings: what a network is built and started with.
#pragma once

#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <string>

namespace Net {

class ClientSettings {
public:
    // Writes the connecting log line, then parses ip as a numeric IPv4 or IPv6 address; a host name fails
    // with "An invalid IP address was specified.".
    ClientSettings(int32_t numIO, int32_t bufferSize, const std::string& ip, int32_t port, int32_t timeout);

    int32_t NumIO;
    int32_t BufferSize;
    asio::ip::tcp::endpoint EndPoint;
    int32_t Timeout;  // milliseconds; read only by the HTTP transport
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
};

// Parses a numeric address literal; throws ArgumentError("An invalid IP address was specified.").
asio::ip::address ParseIPAddress(const std::string& ip);

}  // namespace Net
