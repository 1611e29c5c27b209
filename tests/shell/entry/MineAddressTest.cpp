// The own address: the last IPv4 entry of the resolver's answer wins, and the host reaches it by name.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "shell/Provider.h"
#include "shell/entry/Main.h"

namespace {

// A resolver answer built by hand: addresses with a ":" are IPv6, the others IPv4.
class Answer {
public:
    explicit Answer(const std::vector<std::string>& addresses) {
        // The nodes keep pointers into these vectors, so the full size is reserved up front. If
        // emplace_back reallocated, each ai_addr already set would dangle. Reserving the whole
        // count in both is enough for any mix of the two families.
        _v4.reserve(addresses.size());
        _v6.reserve(addresses.size());
        _nodes.reserve(addresses.size());
        for (const auto& text : addresses) {
            addrinfo node{};
            if (text.find(':') != std::string::npos) {
                sockaddr_in6& a = _v6.emplace_back();
                a.sin6_family = AF_INET6;
                EXPECT_EQ(inet_pton(AF_INET6, text.c_str(), &a.sin6_addr), 1) << text;
                node.ai_family = AF_INET6;
                node.ai_addr = reinterpret_cast<sockaddr*>(&a);
                node.ai_addrlen = sizeof a;
            } else {
                sockaddr_in& a = _v4.emplace_back();
                a.sin_family = AF_INET;
                EXPECT_EQ(inet_pton(AF_INET, text.c_str(), &a.sin_addr), 1) << text;
                node.ai_family = AF_INET;
                node.ai_addr = reinterpret_cast<sockaddr*>(&a);
                node.ai_addrlen = sizeof a;
            }
            _nodes.push_back(node);
        }
        // Linked only after the last push_back, when the nodes no longer move. Writing i + 1 <
        // size() rather than i < size() - 1 keeps an empty answer from wrapping around. The last
        // node keeps the null ai_next it was initialised with, which ends the list.
        for (size_t i = 0; i + 1 < _nodes.size(); ++i) _nodes[i].ai_next = &_nodes[i + 1];
    }
    const addrinfo* list() const { return _nodes.empty() ? nullptr : _nodes.data(); }

private:
    // The nodes point into this storage, so a list is valid only while the Answer it came from
    // lives.
    std::vector<sockaddr_in> _v4;
    std::vector<sockaddr_in6> _v6;
    std::vector<addrinfo> _nodes;
};

}  // namespace

TEST(MineAddress, TheLastIPv4AddressOfTheAnswerWins) {
    // In the second row the winner is third of four: the IPv6 entry after it must not displace it.
    // In the third a loopback address comes first and loses to the later 10.1.2.3. Without any
    // IPv4 entry, or with a null list, the result is nullopt.
    const std::pair<std::vector<std::string>, std::optional<std::string>> cases[] = {
        {{"10.0.0.7"}, "10.0.0.7"},
        {{"10.0.0.7", "::1", "192.168.1.20", "fe80::1"}, "192.168.1.20"},
        {{"fe80::1", "127.0.1.1", "10.1.2.3"}, "10.1.2.3"},
        {{"::1", "fe80::1"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [addresses, expected] : cases) {
        Answer answer(addresses);
        EXPECT_EQ(Main::LastIPv4Address(answer.list()), expected) << ::testing::PrintToString(addresses);
    }
}

TEST(MineAddress, TheOwnAddressOperationIsReachableByName) {
    Engine::World world;
    auto& root = Engine::GameObject::Create("Shell");
    auto& main = Engine::GameObject::Create("ScriptRoot", &root).AddComponent<Main>();
    // Not sent: resolving the host's own name may leave the machine.
    EXPECT_NE(main.FindMessageHandler("GetMineAddress"), nullptr);
    // The lookup is case-sensitive, so a sender must spell the operation exactly.
    EXPECT_EQ(main.FindMessageHandler("getmineaddress"), nullptr);
    world.Tasks().StopAll();
    Provider::Clear();
}
