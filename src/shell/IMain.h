// What lower layers need of the entry component; the entry component implements it and Provider holds it.
#pragma once

namespace Engine {
class Component;
class GameObject;
}  // namespace Engine

class IMain {
public:
    virtual ~IMain() = default;
    // The component on which the shell's resumable tasks run.
    virtual Engine::Component& AsComponent() = 0;
    virtual void InitServer() = 0;
    virtual void CoroutineHotFixStart() = 0;
    virtual void RestartHotfix() = 0;
    virtual Engine::GameObject* HotFixUI() const = 0;
};
