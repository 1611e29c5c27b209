// libFuzzer target: outside bytes read as the resource kit's table are refused or read whole, never crash;
// whatever is read, the writer accepts again, and its bytes read back to the same mapping.
#include <cstdint>
#include <string>

#include "engine/ResourceTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto table = Engine::ResourceTable::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!table) return 0;
    Engine::ResourceTableWriter writer;
    for (const std::string& bundle : table->bundles()) writer.AddBundle(bundle);
    for (const auto& [asset, bundle] : table->assets()) writer.Add(asset, table->bundles()[bundle]);
    auto again = Engine::ResourceTable::Parse(writer.ToBytes());
    if (!again || again->assets().size() != table->assets().size() ||
        again->bundles().size() != table->bundles().size())
        __builtin_trap();
    for (const auto& [asset, bundle] : table->assets()) {
        const std::string* found = again->BundleOf(asset);
        if (!found || *found != table->bundles()[bundle]) __builtin_trap();
    }
    return 0;
}
