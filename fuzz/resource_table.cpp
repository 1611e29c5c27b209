// libFuzzer target: outside bytes read as the resource kit's table are refused or read whole, never crash;
// whatever is read, the writer accepts again, and its bytes read back to the same mapping, digests and
// dependencies (by bundle name).
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "engine/ResourceTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto table = Engine::ResourceTable::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!table) return 0;
    Engine::ResourceTableWriter writer;
    for (const std::string& bundle : table->bundles()) writer.AddBundle(bundle);
    for (const auto& [asset, bundle] : table->assets()) writer.Add(asset, table->bundles()[bundle]);
    const auto& names = table->bundles();
    for (size_t i = 0; i < table->md5s().size(); ++i) {
        if (!table->md5s()[i].empty()) writer.SetMd5(names[i], table->md5s()[i]);
        for (uint32_t dep : table->dependencies()[i]) writer.AddDependency(names[i], names[dep]);
    }
    auto again = Engine::ResourceTable::Parse(writer.ToBytes());
    if (!again || again->assets().size() != table->assets().size() ||
        again->bundles().size() != table->bundles().size())
        __builtin_trap();
    for (const auto& [asset, bundle] : table->assets()) {
        const std::string* found = again->BundleOf(asset);
        if (!found || *found != table->bundles()[bundle]) __builtin_trap();
    }
    // Facts by bundle name: the writer sorts bundles, so positions may differ.
    auto facts = [](const Engine::ResourceTable& t) {
        std::map<std::string, std::pair<std::string, std::set<std::string>>> out;
        for (size_t i = 0; i < t.md5s().size(); ++i) {
            auto& f = out[t.bundles()[i]];
            f.first = t.md5s()[i];
            for (uint32_t dep : t.dependencies()[i]) f.second.insert(t.bundles()[dep]);
        }
        for (auto it = out.begin(); it != out.end();)
            it = (it->second.first.empty() && it->second.second.empty()) ? out.erase(it) : std::next(it);
        return out;
    };
    if (facts(*table) != facts(*again)) __builtin_trap();
    return 0;
}
