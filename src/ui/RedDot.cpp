// RedDot's fields from documents.
#include "ui/RedDot.h"

#include <nlohmann/json.hpp>

#include "engine/SceneLoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/SceneSaveContext.h"

// Reads and writes the names, the leaf flag and the trigger ids of one node, and refuses a
// malformed id list as a whole.
void RedDot::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    context.Read(fields, "rootName", rootName);
    context.Read(fields, "dotName", dotName);
    context.Read(fields, "parentName", parentName);
    context.Read(fields, "isLeaf", isLeaf);
    // Without the key the node keeps the ids it has.
    if (!fields.contains("triggerIds")) return;
    const auto& ids = fields["triggerIds"];
    std::vector<int32_t> read;
    if (ids.is_array())
        for (const auto& id : ids)
            if (id.is_number_integer()) read.push_back(id.get<int32_t>());
    // Entries that are not integers were skipped above, so a shorter result betrays them: [3, "x",
    // 5] yields two of three and throws. The old ids are then still in place.
    if (!ids.is_array() || read.size() != ids.size())
        throw Engine::SceneError("RedDot on \"" + name() + "\": triggerIds is not an array of integers");
    SetTriggerIds(std::move(read));
}
void RedDot::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.Write(f, "rootName", rootName);
    ctx.Write(f, "dotName", dotName);
    ctx.Write(f, "parentName", parentName);
    ctx.Write(f, "isLeaf", isLeaf);
    f["triggerIds"] = *triggerIds;
}
