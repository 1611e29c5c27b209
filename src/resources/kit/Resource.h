// What an asynchronous load hands its listener: the asset name asked for and the object loaded (weakly held).
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/Ref.h"

namespace Kit {

class Resource {
public:
    Resource(std::string name, Engine::Object* asset) : _name(std::move(name)), _asset(asset) {}
    const std::string& name() const { return _name; }
    // The loaded object; null when the load failed or once the loader released it.
    Engine::Object* asset() const { return _asset.get(); }

private:
    std::string _name;
    Engine::Ref<Engine::Object> _asset;
};

}  // namespace Kit
