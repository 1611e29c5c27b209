// Walks a template document's objects for the component fields that hold asset names.
#include "app/pack/TemplateAssets.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

namespace App {

namespace {
struct FieldRule {
    const char* component;
    const char* field;
    Engine::AssetKind kind;
};

// The fields the engine's components read as asset names (docs/scene-format.md): a sprite is cut from a
// texture, a clip is an audio clip, a rig document is a text.
constexpr FieldRule kAssetFields[] = {
    {"Image", "sprite", Engine::AssetKind::Texture},
    {"AudioSource", "clip", Engine::AssetKind::AudioClip},
    {"RigGraphic", "rigData", Engine::AssetKind::Text},
};

std::string NameOf(const nlohmann::json& object) {
    auto it = object.find("name");
    return it != object.end() && it->is_string() ? it->get<std::string>() : "(unnamed)";
}
}  // namespace

std::vector<AssetField> AssetFieldsOf(const nlohmann::json& document) {
    if (!document.is_object() || !document.contains("object") || !document["object"].is_object())
        throw std::runtime_error("is not a template document ({\"object\": {...}})");
    std::vector<AssetField> found;
    // Depth first without recursion, children in document order.
    std::vector<std::pair<const nlohmann::json*, std::string>> pending{
        {&document["object"], NameOf(document["object"])}};
    while (!pending.empty()) {
        auto [object, path] = pending.back();
        pending.pop_back();
        if (auto components = object->find("components");
            components != object->end() && components->is_array()) {
            for (const nlohmann::json& c : *components) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
                auto fields = c.find("fields");
                if (fields == c.end() || !fields->is_object()) continue;
                const std::string type = c["type"].get<std::string>();
                for (const FieldRule& rule : kAssetFields) {
                    if (type != rule.component) continue;
                    auto value = fields->find(rule.field);
                    if (value == fields->end()) continue;
                    std::string where = path + ": " + type + "." + rule.field;
                    if (!value->is_string()) throw std::runtime_error(where + " is not an asset name");
                    if (!value->get_ref<const std::string&>().empty())
                        found.push_back({where, value->get<std::string>(), rule.kind});
                }
            }
        }
        if (auto children = object->find("children"); children != object->end() && children->is_array())
            for (auto child = children->rbegin(); child != children->rend(); ++child)
                if (child->is_object()) pending.emplace_back(&*child, path + "/" + NameOf(*child));
    }
    return found;
}

}  // namespace App
