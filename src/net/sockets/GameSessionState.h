// GameSessionState: the connection state the game session keeps and passes to scripts as a number.
#pragma once

#include <cstdint>

enum class GameSessionState : int32_t { DEFAULT = 0, CONNECTED = 1, CONNECT_FAILED = 2, DISCONNECT = 3 };
