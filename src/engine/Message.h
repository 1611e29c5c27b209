// Messages by name: an operation name plus one optional argument, delivered to the components of an object.
#pragma once

#include <string>
#include <variant>

namespace Engine {

class GameObject;

using MessageArg = std::variant<std::monostate, bool, int, double, std::string>;

// Conversions a receiver uses to read its argument; a missing or unconvertible value gives the fallback.
float MessageFloat(const MessageArg& arg, float fallback = 0);
std::string MessageString(const MessageArg& arg);

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

// Calls the handler named `operation` on every component of `target` that has one. Returns whether
// any did; with RequireReceiver a message nobody handles is an error in the engine log.
bool SendMessage(GameObject* target, const std::string& operation, const MessageArg& arg = {},
                 SendMessageOptions options = SendMessageOptions::RequireReceiver);

}  // namespace Engine
