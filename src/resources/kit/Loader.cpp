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

void Loader::Hold(const std::shared_ptr<OpenBundle>& open) {
    if (_bundles.find(open.get()) != _bundles.end()) return;
    _bundles.emplace(open.get(), open);
    ++open->holders;
}

Loader::Held* Loader::LoadHeld(const std::string& name, std::optional<Engine::AssetKind> kind) {
    if (_recycled) return nullptr;
    const std::string* bundleName = _catalog.BundleOf(name);
    if (!bundleName || !_catalog.Open(*bundleName, _opened)) return nullptr;
    OpenBundle& top = *_opened.front();
    auto [it, fresh] = _held.try_emplace(name);
    if (!fresh) {
        Held& held = it->second;
        if (held.bundle == &top && held.asset)
            return (!kind || held.asset->kind() == *kind) ? &held : nullptr;
        _heldStale.emplace_back(name, std::move(held));  // from a bundle reopened since: kept until recycled
        held = Held{};
    }
    Engine::Asset* asset =
        kind ? top.bundle->LoadAsset(name, *kind).get() : top.bundle->LoadAsset(name).get();
    if (!asset) {
        _held.erase(it);
        // Nothing to hold: the bundles this load opened close again unless someone holds them.
        for (const auto& open : _opened) _catalog.CloseIfUnheld(open);
        return nullptr;
    }
    for (const auto& open : _opened) Hold(open);
    ++top.assetHolders[name];
    it->second = Held{&top, asset};
    return &it->second;
}

Engine::Asset* Loader::LoadAsset(const std::string& name, std::optional<Engine::AssetKind> kind) {
    Held* held = LoadHeld(name, kind);
    return held ? held->asset.get() : nullptr;
}

Engine::Sprite* Loader::LoadSprite(const std::string& name) {
    Held* held = LoadHeld(name, Engine::AssetKind::Texture);
    auto* texture = held ? dynamic_cast<Engine::Texture*>(held->asset.get()) : nullptr;
    if (!texture) return nullptr;
    std::unique_ptr<Engine::Sprite>& sprite = held->bundle->sprites[name];
    if (!sprite || sprite->texture() != texture) sprite = std::make_unique<Engine::Sprite>(*texture);
    return sprite.get();
}

void Loader::AddLoad(const std::string& name, Listener listener, std::optional<Engine::AssetKind> kind) {
    if (_recycled) return;
    _queued.push_back(Item{name, std::move(listener), kind, {}});
}

void Loader::LoadAsync() {
    if (_recycled) return;
    if (!_catalog.taskHost()) throw std::logic_error("the resource kit has no host for asynchronous loads");
    while (!_queued.empty()) {
        Item item = std::move(_queued.front());
        _queued.pop_front();
        if (const std::string* b = _catalog.BundleOf(item.name)) {
            item.bundle = *b;
            _catalog.StartReading(item.bundle);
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
    _queued.clear();
    _started.clear();
    auto release = [this](const std::string& name, Held& h) {
        OpenBundle& open = *h.bundle;
        if (open.holders == 1 && _bundles.count(&open)) return;  // closes below with all its assets
        auto it = open.assetHolders.find(name);
        if (it != open.assetHolders.end() && --it->second == 0) {
            open.assetHolders.erase(it);
            open.sprites.erase(name);
            if (open.bundle) open.bundle->UnloadAsset(name);
        }
    };
    for (auto& [name, h] : _heldStale) release(name, h);
    for (auto& [name, h] : _held) release(name, h);
    _heldStale.clear();
    _held.clear();
    auto bundles = std::move(_bundles);
    for (auto& [ptr, open] : bundles) _catalog.ReleaseBundle(open);
}

}  // namespace Kit
