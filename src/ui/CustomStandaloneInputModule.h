// The standard input module that also hands out the pointer data of the current press.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/InputModule.h"

class CustomStandaloneInputModule : public Engine::EventSystems::StandaloneInputModule {
public:
    std::string TypeName() const override { return "CustomStandaloneInputModule"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "CustomStandaloneInputModule" || StandaloneInputModule::IsA(typeName);
    }
    // The left button's pointer data (this host has no touches); before any press, data at the pointer with
    // id -1, never null.
    std::shared_ptr<Engine::EventSystems::PointerEventData> GetMouseButtonDownData() const;
};
