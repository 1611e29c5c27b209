// The catalog: reading the table, opening bundles with their dependencies, holders, and background reads.
#include "resources/kit/Catalog.h"

#include <chrono>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/FileElseFetch.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"
#include "resources/kit/Loader.h"
#include "shell/Provider.h"

namespace Kit {
namespace {

// Opens asset bundles by name, each read from the persistent path or else the streaming one, and
// keeps the list of those that are open. Init reads the table and builds each bundle's facts, then
// passes both to Configure; until a table is set, no asset resolves to a bundle. A synchronous
// load goes straight through Open and OpenOne, while an asynchronous one calls StartReading first
// and OpenOne later takes that read out of the pending map. A bundle opens with no holders;
// loaders count themselves in, and ReleaseBundle closes it once the count is back at zero.
std::unique_ptr<Engine::AssetBundle> ReadBundle(const std::string& pers, const std::string& stream) {
    std::optional<std::string> bytes = Engine::ReadFileElseFetch(pers, stream);
    return bytes ? Engine::AssetBundle::LoadFromMemory(std::move(*bytes)) : nullptr;
}

}  // namespace

Catalog& Catalog::Instance() {
    static Catalog catalog;
    return catalog;
}

Catalog::Catalog() = default;
Catalog::~Catalog() = default;

void Catalog::Init() {
    const std::string pers = Engine::Application::persistentDataPath() + "/AssetBundles/";
    const std::string stream = Engine::Application::streamingAssetsPath() + "/AssetBundles/";
    const std::string bundles = Provider::Platform() + "/Bundles/";
    std::optional<Engine::ResourceTable> table;
    std::error_code ec;
    // With the error_code overload a missing folder gives false instead of throwing, so a first
    // run without persistent files goes on to the streaming table.
    if (std::filesystem::is_regular_file(pers + "ResManifest.bin", ec)) {
        std::string error;
        table = Engine::ResourceTable::LoadFromFile(pers + "ResManifest.bin", &error);
        if (!table)
            Engine::Debug::LogError("ResManifest.bin in the persistent folder does not read (" + error + ")");
    }
    if (!table) {
        // SendAndWait blocks the calling thread until the answer is there, so the table is
        // complete before Configure runs.
        Engine::WebRequest request = Engine::WebRequest::Get(stream + "ResManifest.bin");
        request.SendAndWait();
        if (request.result() == Engine::WebRequestResult::Success) {
            std::string error;
            table = Engine::ResourceTable::Parse(request.text(), &error);
            if (!table)
                Engine::Debug::LogError("ResManifest.bin in the streaming folder does not read (" + error +
                                        ")");
        }
    }
    std::map<std::string, BundleFacts> facts;
    if (table)
        for (size_t i = 0; i < table->md5s().size() && i < table->bundles().size(); ++i) {
            // The table's lists run side by side: entry i of md5s and of dependencies belongs to
            // bundle i, and each dependency is itself an index into bundles.
            BundleFacts& f = facts[table->bundles()[i]];
            f.md5 = table->md5s()[i];
            for (uint32_t dep : table->dependencies()[i]) f.dependencies.push_back(table->bundles()[dep]);
        }
    Configure(std::move(table), std::move(facts), pers + bundles, stream + bundles);
}

void Catalog::Configure(std::optional<Engine::ResourceTable> table, std::map<std::string, BundleFacts> facts,
                        std::string persBundles, std::string streamBundles) {
    _table = std::move(table);
    // Remembered positions belong to one table's asset numbering, so they all go back to 0
    // (unknown) when the table is replaced.
    _positions.assign(_table ? _table->assets().size() : 0, 0);
    _facts = std::move(facts);
    _persBundles = std::move(persBundles);
    _streamBundles = std::move(streamBundles);
    // Loaders remember a pointer to a bundle name inside the old table; the new generation stops
    // them from using it.
    ++_generation;
    // A bundle whose digest changed stays with the loaders holding it; new loads open the new one.
    for (auto it = _open.begin(); it != _open.end();) {
        // Erasing drops only the catalog's share. A bundle the new facts do not name compares with
        // an empty digest, so one opened with a digest leaves the list too.
        if (it->second->md5 != Md5Of(it->first))
            it = _open.erase(it);
        else
            ++it;
    }
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (it->second->md5 != Md5Of(it->first)) {
            // Destroying the future of a std::async read blocks until its thread ends, so the
            // entry is set aside instead of erased here.
            _orphaned.push_back(std::move(it->second));  // its read finishes unseen
            it = _pending.erase(it);
        } else {
            ++it;
        }
    }
    Sweep();
}

void Catalog::SetTaskHost(Engine::Component* host) {
    _host = host;
}

// Uses wait and not get, so the results stay in their futures for OpenOne; the Sweep at the end
// then drops those no load claims.
void Catalog::FinishReads() {
    for (auto& [name, pending] : _pending)
        if (pending->result.valid()) pending->result.wait();
    for (auto& pending : _orphaned)
        if (pending->result.valid()) pending->result.wait();
    Sweep();
}

void Catalog::Sweep() {
    // Only reads that have ended: dropping a running one would wait for its thread.
    auto ended = [](const std::shared_ptr<PendingOpen>& p) {
        return !p->result.valid() || p->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    for (auto it = _pending.begin(); it != _pending.end();) {
        // A count of 1 means that only this map shares the read. Two loads waiting for it make the
        // count 3, and the entry stays until both have let go.
        if (it->second.use_count() == 1 && ended(it->second))
            it = _pending.erase(it);
        else
            ++it;
    }
    std::erase_if(_orphaned, ended);
}

Engine::Component* Catalog::taskHost() const {
    return _host.get();
}

std::shared_ptr<Loader> Catalog::AllocLoader() {
    // The loader has to be owned by a shared_ptr, because LoadAsync passes shared_from_this to its
    // drain task.
    return std::make_shared<Loader>(*this);
}

void Catalog::Recycle(Loader& loader) {
    loader.Release();
}

const std::string* Catalog::BundleOf(const std::string& assetName) const {
    return _table ? _table->BundleOf(assetName) : nullptr;
}

std::optional<size_t> Catalog::LookUpPosition(const OpenBundle& open, uint32_t tableAsset,
                                              std::string_view name) {
    std::optional<size_t> position = open.bundle->IndexOf(std::string(name));
    // Stored one higher so that 0 can mean unknown: position 0 is kept as 1. A name that is not
    // found changes nothing and is looked up again next time.
    if (position) _positions[tableAsset] = static_cast<uint32_t>(*position + 1);
    return position;
}

std::string Catalog::Md5Of(const std::string& name) const {
    auto it = _facts.find(name);
    return it == _facts.end() ? std::string() : it->second.md5;
}

// Walks breadth first, with the result list doubling as the queue. If A needs B and C, and B needs
// A, the result is A, B, C: the second A is already in seen. The loop goes by index because
// push_back may move the list's elements.
std::vector<std::string> Catalog::DependencyClosure(const std::string& name) const {
    std::vector<std::string> order{name};
    std::set<std::string> seen{name};
    for (size_t i = 0; i < order.size(); ++i) {
        auto it = _facts.find(order[i]);
        if (it == _facts.end()) continue;
        for (const std::string& dep : it->second.dependencies)
            if (seen.insert(dep).second) order.push_back(dep);
    }
    return order;
}

std::shared_ptr<OpenBundle> Catalog::OpenOne(const std::string& name) {
    if (auto it = _open.find(name); it != _open.end()) return it->second;
    std::unique_ptr<Engine::AssetBundle> bundle;
    if (auto it = _pending.find(name); it != _pending.end()) {
        // Being read for an asynchronous load: take that read (waiting if need be) rather than a second one.
        std::shared_ptr<PendingOpen> pending = it->second;
        // Taken out of the map before get(), which empties the future and rethrows what the read
        // threw; either way no used-up entry stays behind for the next load.
        _pending.erase(it);
        bundle = pending->result.get();
    } else {
        bundle = ReadBundle(_persBundles + name, _streamBundles + name);
        // Counts only a read that gave a bundle; reads begun by StartReading were counted there.
        if (bundle) ++_filesOpened;
    }
    if (!bundle) {
        Engine::Debug::LogError("resource bundle " + name + " cannot be opened");
        return nullptr;
    }
    auto open = std::make_shared<OpenBundle>();
    open->name = name;
    open->md5 = Md5Of(name);
    open->bundle = std::move(bundle);
    // One counter per asset position; loaders index this list directly with the position
    // PositionIn gives them.
    open->assetHolders.assign(open->bundle->assetCount(), 0);
    _open.emplace(name, open);
    ++_generation;
    return open;
}

bool Catalog::Open(const std::string& name, std::vector<std::shared_ptr<OpenBundle>>& opened) {
    opened.clear();
    auto facts = _facts.find(name);
    if (facts == _facts.end() || facts->second.dependencies.empty()) {
        if (std::shared_ptr<OpenBundle> open = OpenOne(name)) opened.push_back(std::move(open));
        return !opened.empty();
    }
    // The closure begins with the bundle itself, so a failure there returns before a dependency is
    // opened, and on success the first entry of opened is that bundle.
    for (const std::string& n : DependencyClosure(name)) {
        std::shared_ptr<OpenBundle> open = OpenOne(n);
        if (open)
            opened.push_back(std::move(open));
        else if (n == name)
            return false;
    }
    return true;
}

bool Catalog::ReadyToOpen(const std::string& name) const {
    for (const std::string& n : DependencyClosure(name)) {
        // A bundle with no pending entry counts as ready: it is either open or will be read by
        // OpenOne on the calling thread.
        auto it = _pending.find(n);
        if (it != _pending.end() && !it->second->done->load()) return false;
    }
    return true;
}

void Catalog::StartReading(const std::string& name, std::vector<std::shared_ptr<void>>& claims) {
    Sweep();
    for (const std::string& n : DependencyClosure(name)) {
        if (_open.count(n)) continue;
        if (auto it = _pending.find(n); it != _pending.end()) {
            claims.push_back(it->second);
            continue;
        }
        auto pending = std::make_shared<PendingOpen>();
        pending->name = n;
        pending->md5 = Md5Of(n);
        pending->done = std::make_shared<std::atomic<bool>>(false);
        ++_filesOpened;
        Engine::ExternalWake::Begin();
        // The thread gets copies of both paths and of the flag, not the catalog or the pending
        // entry; a share of the entry would raise the count that Sweep checks.
        pending->result = std::async(
            std::launch::async, [pers = _persBundles + n, stream = _streamBundles + n, done = pending->done] {
                auto bundle = ReadBundle(pers, stream);
                // The flag is set before Finish, so a main thread woken by it already finds the
                // read done.
                done->store(true);
                Engine::ExternalWake::Finish();
                return bundle;
            });
        claims.push_back(pending);
        _pending.emplace(n, std::move(pending));
    }
}

void Catalog::ReleaseBundle(const std::shared_ptr<OpenBundle>& open) {
    --open->holders;
    CloseIfUnheld(open);
}

void Catalog::CloseIfUnheld(const std::shared_ptr<OpenBundle>& open) {
    // An empty bundle pointer means it was closed before, so a second call does nothing.
    if (open->holders > 0 || !open->bundle) return;
    auto it = _open.find(open->name);
    // The name may by now belong to a newer bundle opened under another digest; only the entry for
    // this very object is removed.
    if (it != _open.end() && it->second == open) _open.erase(it);
    // The sprites are made over the bundle's textures, so they go before the bundle does.
    open->sprites.clear();
    open->bundle.reset();
    ++_generation;
}

}  // namespace Kit
