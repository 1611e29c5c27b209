// Net::Https::NodeType and NodeTag: what kind of HTTP node a node is.
#pragma once

#include <cstdint>

namespace Net::Https {

enum class NodeType : int32_t { Unknown = 0, Server = 1, Client = 2 };
enum class NodeTag : int32_t { Untagged = 0 };

}  // namespace Net::Https
