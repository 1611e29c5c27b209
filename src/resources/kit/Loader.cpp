// Loaders: synchronous loads, the asynchronous queue drained in order on the main thread, and recycling.
#include "resources/kit/Loader.h"

#include <stdexcept>

#include "engine/Component.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "resources/kit/Catalog.h"

namespace Kit {

Loader::~Loader() {
    Release();
}

size_t Loader::Hold(const std::shared_ptr<OpenBundle>& open) {
    for (size_t i = 0; i < _bundles.size(); ++i)
        if (_bundles[i].open == open) return i;
    ++open->holders;
    _bundles.push_back(HeldBundle{open, {}, {}});
    return _bundles.size() - 1;
}

size_t Loader::heldCount() const {
    size_t count = 0;
    for (const HeldBundle& held : _bundles) count += held.assets.size();
    return count;
}

Loader::Hit Loader::LoadHeld(std::string_view name, std::optional<Engine::AssetKind> kind) {
    if (_recycled) return {};
    uint32_t tableAsset = 0;
    const std::string* bundleName = _catalog.Find(name, tableAsset);
    if (!bundleName) return {};
    // Fast path: the last load's bundle, nothing opened or closed since, so it and its dependencies are
    // held already (generation first: a replaced table may have freed the remembered name).
    const bool same = _hasLast && _lastGeneration == _catalog.generation() && _lastBundleName == bundleName;
    if (!same && !_catalog.Open(*bundleName, _opened)) return {};
    OpenBundle& top = same ? *_bundles[_lastHeld].open : *_opened.front();
    std::optional<size_t> index = _catalog.PositionIn(top, tableAsset, name);
    Engine::Asset* asset = nullptr;
    if (index && (!kind || top.bundle->KindAt(*index) == *kind)) asset = top.bundle->AssetAt(*index);
    if (!asset) {
        if (!same) {
            // Nothing to hold: the bundles this load opened close again unless someone holds them.
            for (const auto& open : _opened) _catalog.CloseIfUnheld(open);
            _opened.clear();
        }
        return {};
    }
    if (!same) {
        // The top first: its entry's position stays valid while the dependencies' entries are added.
        _lastHeld = Hold(_opened.front());
        for (size_t i = 1; i < _opened.size(); ++i) Hold(_opened[i]);
        _opened.clear();
        _hasLast = true;
        _lastBundleName = bundleName;
        _lastGeneration = _catalog.generation();
    }
    HeldBundle* held = &_bundles[_lastHeld];
    if (held->holds.empty()) held->holds.resize(top.assetHolders.size());
    if (!held->holds[*index]) {
        held->holds[*index] = true;
        held->assets.push_back(static_cast<uint32_t>(*index));
        ++top.assetHolders[*index];
    }
    return Hit{&top, *index, asset};
}

Engine::Asset* Loader::LoadAsset(std::string_view name, std::optional<Engine::AssetKind> kind) {
    return LoadHeld(name, kind).asset;
}

Engine::Texture* Loader::LoadTexture(std::string_view name) {
    return static_cast<Engine::Texture*>(LoadHeld(name, Engine::AssetKind::Texture).asset);
}

Engine::Sprite* Loader::LoadSprite(std::string_view name) {
    Hit hit = LoadHeld(name, Engine::AssetKind::Texture);
    auto* texture = static_cast<Engine::Texture*>(hit.asset);  // of the texture kind, as in LoadTexture
    if (!texture) return nullptr;
    std::vector<std::unique_ptr<Engine::Sprite>>& sprites = hit.bundle->sprites;
    if (sprites.size() <= hit.index) sprites.resize(hit.bundle->assetHolders.size());
    std::unique_ptr<Engine::Sprite>& sprite = sprites[hit.index];
    if (!sprite || sprite->texture() != texture) sprite = std::make_unique<Engine::Sprite>(*texture);
    return sprite.get();
}

void Loader::AddLoad(const std::string& name, Listener listener, std::optional<Engine::AssetKind> kind) {
    if (_recycled) return;
    _queued.push_back(Item{name, std::move(listener), kind, {}, {}});
}

void Loader::LoadAsync() {
    if (_recycled) return;
    if (!_catalog.taskHost()) throw std::logic_error("the resource kit has no host for asynchronous loads");
    while (!_queued.empty()) {
        Item item = std::move(_queued.front());
        _queued.pop_front();
        if (const std::string* b = _catalog.BundleOf(item.name)) {
            item.bundle = *b;
            _catalog.StartReading(item.bundle, item.reads);
        }
        _started.push_back(std::move(item));
    }
    if (!_draining && !_started.empty()) {
        _draining = true;
        Engine::World::Current().Tasks().Start(Drain(shared_from_this()), _catalog.taskHost());
    }
}

Engine::Task Loader::Drain(std::shared_ptr<Loader> self) {
    // Ended by its host's destruction too: a later LoadAsync then starts a new drain.
    struct Done {
        Loader* loader;
        ~Done() { loader->_draining = false; }
    } done{self.get()};
    // Listeners never run inside LoadAsync: at the earliest in the next frame's task phase.
    co_await Engine::NextFrame{};
    while (!self->_recycled && !self->_started.empty()) {
        std::string bundle = self->_started.front().bundle;
        if (!bundle.empty()) {
            // A named awaiter: GCC 12 mishandles a temporary one holding captures across the suspension.
            Engine::WaitUntil ready{
                [self, bundle] { return self->_recycled || self->_catalog.ReadyToOpen(bundle); }};
            co_await ready;
        }
        if (self->_recycled || self->_started.empty()) break;
        Item item = std::move(self->_started.front());
        self->_started.pop_front();
        Engine::Asset* asset = item.bundle.empty() ? nullptr : self->LoadAsset(item.name, item.kind);
        if (item.listener) item.listener(asset != nullptr, Resource(item.name, asset));
    }
}

void Loader::Recycle() {
    _catalog.Recycle(*this);
}

void Loader::Release() {
    _recycled = true;
    _hasLast = false;
    _queued.clear();
    _started.clear();
    _catalog.Sweep();  // the reads only its cancelled loads waited for
    auto bundles = std::move(_bundles);
    _bundles.clear();
    for (HeldBundle& held : bundles) {
        OpenBundle& open = *held.open;
        // A bundle only this loader holds closes below with all its assets; elsewhere free what no other
        // loader holds.
        if (open.holders > 1)
            for (uint32_t i : held.assets)
                if (--open.assetHolders[i] == 0) {
                    if (i < open.sprites.size()) open.sprites[i].reset();
                    if (open.bundle) open.bundle->UnloadAssetAt(i);
                }
        _catalog.ReleaseBundle(held.open);
    }
}

}  // namespace Kit
