// IPManager: address helpers; in this build servers are always reached over IPv4 at the address given.
#pragma once

#include <optional>
#include <string>

class IPManager {
public:
    enum class ADDRESSFAM { IPv4 = 0, IPv6 = 1 };

    // The host with "&&ipv4" appended: no address translation takes place.
    static std::string GetIPv6(const std::string& host) { return host + "&&ipv4"; }
    static std::optional<std::string> GetInterNetMessage() { return std::nullopt; }
    static void GetIPType(const std::string& serverIp, std::string& newServerIp, ADDRESSFAM& type) {
        newServerIp = serverIp;
        type = ADDRESSFAM::IPv4;
    }
    static std::string GetIPAddress(const std::string& /*hostName*/, ADDRESSFAM /*family*/) { return ""; }
    static bool IsIPAddress(const std::string& /*data*/) { return false; }
};
