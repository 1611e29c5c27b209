// One node of the notification-dot tree: its names and trigger ids, for the scripts that run the tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

class RedDot : public Engine::Component {
public:
    std::string TypeName() const override { return "RedDot"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    std::string rootName;
    std::string dotName;
    std::string parentName;
    bool isLeaf = false;
    // Shared with every view scripts get from GetTriggerIds; a write replaces its contents in place, so
    // the views see it.
    std::shared_ptr<std::vector<int32_t>> triggerIds = std::make_shared<std::vector<int32_t>>();

    const std::string& GetRootName() const { return rootName; }
    const std::string& GetName() const { return dotName; }
    const std::string& GetParentName() const { return parentName; }
    const std::shared_ptr<std::vector<int32_t>>& GetTriggerIds() const { return triggerIds; }
    void SetTriggerIds(std::vector<int32_t> ids) { *triggerIds = std::move(ids); }
};
