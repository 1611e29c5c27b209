// An object template asset: its JSON document, and the inert object tree built from it once.
#pragma once

#include <string>

#include "engine/Asset.h"
#include "engine/Ref.h"

namespace Engine {

class GameObject;
class World;

class ObjectTemplate : public Asset {
public:
    ObjectTemplate(std::string name, std::string json)
        : Asset(std::move(name), AssetKind::ObjectTemplate, std::move(json)) {}
    // The tree goes with the asset: references to it then read as null.
    ~ObjectTemplate() override;

    // The template as an inert object tree (GameObject::inert), built in the current world on the first
    // call; the same object after. Null when the document does not build (the reason logged once).
    GameObject* object();

private:
    Ref<GameObject> _object;
    World* _world = nullptr;  // the tree's; valid while _object reads alive, as the world owns it
    bool _failed = false;
};

}  // namespace Engine
