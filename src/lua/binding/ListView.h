// Lists and arrays as script views: 0-based list[i], Count (arrays also Length), #list, ToTable().
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "lua/binding/Binding.h"

namespace Lua {

// What a view reads; the view keeps it alive.
class ListSource {
public:
    virtual ~ListSource() = default;
    virtual size_t Count() const = 0;
    virtual void PushItem(lua_State* L, size_t index) const = 0;
};

void PushView(lua_State* L, std::shared_ptr<const ListSource> source, bool isArray);

template <class T>
class VectorSource : public ListSource {
public:
    explicit VectorSource(std::shared_ptr<const std::vector<T>> items) : _items(std::move(items)) {}
    size_t Count() const override { return _items->size(); }
    void PushItem(lua_State* L, size_t index) const override { Lua::Push(L, (*_items)[index]); }

private:
    std::shared_ptr<const std::vector<T>> _items;
};

// A view of a copy of `items` (a list; isArray adds Length).
template <class T>
void PushList(lua_State* L, std::vector<T> items, bool isArray = false) {
    auto shared = std::make_shared<const std::vector<T>>(std::move(items));
    PushView(L, std::make_shared<VectorSource<T>>(std::move(shared)), isArray);
}
template <class T>
void PushArray(lua_State* L, std::vector<T> items) {
    PushList(L, std::move(items), true);
}
// A live view of a vector that the caller keeps and may change.
template <class T>
void PushListOf(lua_State* L, std::shared_ptr<const std::vector<T>> items, bool isArray = false) {
    PushView(L, std::make_shared<VectorSource<T>>(std::move(items)), isArray);
}

// A list view at argument `index` (a positive index) is replaced by its 1-based table (view:ToTable()),
// so setters taking "a list view or a 1-based table" read one kind; any other value stays as it is.
void ViewArgToTable(lua_State* L, int index);

// The items of a list view or 1-based table at argument `index` (positive), each read by `item(L)` from
// the top of the stack, which gives the value or nullopt to refuse it. A value that is no list is refused
// with `notAList`, a refused item `i` with `refused(i)`: all before the caller changes a thing.
template <class T, class Item, class Refused>
std::vector<T> ReadListArg(lua_State* L, int index, const char* notAList, Item&& item, Refused&& refused) {
    ViewArgToTable(L, index);
    if (!lua_istable(L, index)) throw ArgError(index, notAList);
    std::vector<T> items;
    const int n = static_cast<int>(lua_objlen(L, index));
    items.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, index, i);
        std::optional<T> value = item(L);
        lua_pop(L, 1);
        if (!value) throw ArgError(index, refused(i));
        items.push_back(std::move(*value));
    }
    return items;
}

}  // namespace Lua
