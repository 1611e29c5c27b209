// SG::Pool: the inactive copies of one object template under a container object, handed out and taken back.
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "net/ThreadSafedStack.h"
#include "resources/PoolInflationType.h"

namespace Engine {
class GameObject;
}

namespace SG {

class Pool {
public:
    // A container "Pool: " + name under rootPoolObj, holding one copy of objectTemplate and then
    // max(initialCount, 1) copies more.
    Pool(std::string name, const Engine::GameObject& objectTemplate, Engine::GameObject& rootPoolObj,
         int initialCount, PoolInflationType type);
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // A copy, activated when autoActive, still a child of the container. Grows first when one copy is left,
    // so the last one stays as the source of further copies. Null only when every copy in the pool was
    // destroyed elsewhere (nothing is left to copy) or the container was.
    Engine::GameObject* Pop(bool autoActive);
    // Takes a copy back: ignored when its name is not the pool's, it is in the pool already, it is being
    // destroyed, or it is part of an object template.
    void Push(Engine::GameObject& gameObject);
    // Destroys the container with the copies in it. Copies handed out that still sit under it are moved
    // to the container's parent first, so they live on until their users collect them.
    void Clear();

    const std::string& name() const { return _name; }
    PoolInflationType type() const { return _type; }
    // Live copies in the pool (destroyed ones are dropped first).
    int Count();
    int inUsed() const { return _inUsed; }
    // Whether the container still exists; a pool without one is dead.
    bool alive() const { return static_cast<bool>(_root); }
    Engine::GameObject* root() const { return _root.get(); }

private:
    void PushObject(Engine::GameObject& copy);
    void Expand(int n);
    void DropDestroyed();

    // The copies by their liveness cells: a cell reads null once its copy is destroyed, so a copy destroyed
    // elsewhere is recognised and never handed out or copied.
    Net::ThreadSafedStack<Engine::Object*> _stack;
    std::string _name;
    PoolInflationType _type;
    Engine::Ref<Engine::GameObject> _root;
    int _inUsed = 0;
};

}  // namespace SG
