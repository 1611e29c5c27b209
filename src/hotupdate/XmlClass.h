// One version-manifest entry (`XmlClass`), the two manifest kinds (`XmlType`) and a manifest in memory.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

enum class XmlType { Res = 1, Lua = 2 };

struct XmlClass {
    XmlClass() = default;
    XmlClass(std::string resMD5_, std::string size_, std::string abMD5_)
        : resMD5(std::move(resMD5_)), size(std::move(size_)), abMD5(std::move(abMD5_)) {}

    std::string resMD5;  // change marker: two manifests are compared on this text alone
    std::string size;    // the bundle file's size in bytes, as written (decimal)
    std::string abMD5;   // MD5 of the bundle file as served, 32 upper-case hexadecimal digits

    bool operator==(const XmlClass&) const = default;
};

// Entry name to entry, visited in the order names first appeared in the document: the driver fetches
// files in manifest order. Storing a name again replaces its values and keeps its position.
class XmlMap {
public:
    using Item = std::pair<std::string, XmlClass>;

    void Set(const std::string& name, XmlClass entry) {
        auto [it, added] = _index.try_emplace(name, _items.size());
        if (added)
            _items.emplace_back(name, std::move(entry));
        else
            _items[it->second].second = std::move(entry);
    }
    // The entry of `name`, or null.
    const XmlClass* Find(const std::string& name) const {
        auto it = _index.find(name);
        return it == _index.end() ? nullptr : &_items[it->second].second;
    }
    bool Contains(const std::string& name) const { return _index.count(name) != 0; }
    size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    void clear() {
        _items.clear();
        _index.clear();
    }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

private:
    std::vector<Item> _items;
    std::unordered_map<std::string, size_t> _index;
};
