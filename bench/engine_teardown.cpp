// Teardown cost per object at 40k objects against 2.5k, and the frame cost of hookless components.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"

using namespace Engine;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A component with a per-frame hook.
struct Spinner : Component {
    float angle = 0;
    std::string TypeName() const override { return "Spinner"; }
    void Update() override { angle += 1.f; }
};

// A component without per-frame hooks that hosts a long-waiting task, as scripts' hosts do.
struct Holder : Component {
    std::string TypeName() const override { return "Holder"; }
};

Task WaitLong(std::shared_ptr<int> held) {
    co_await WaitForSeconds{1e9};
    (void)held;
}

enum class Shape { Roots, OneParent };
enum class Mode { EndOfFrame, Immediate };
// Which quarter goes: every fourth object in creation order, or a quarter picked at random and destroyed in
// random order, as gameplay kills objects (memory is then visited in no order a prefetcher can follow).
enum class Order { EveryFourth, Scattered };

struct Scene {
    std::unique_ptr<World> world;
    std::vector<GameObject*> objects;
};

Scene Build(int count, Shape shape) {
    Scene scene;
    scene.world = std::make_unique<World>();
    GameObject* parent = shape == Shape::OneParent ? &GameObject::Create("Parent") : nullptr;
    auto token = std::make_shared<int>(0);
    scene.objects.reserve(count);
    for (int i = 0; i < count; ++i) {
        GameObject& go = GameObject::Create("Object" + std::to_string(i), parent);
        go.AddComponent<Spinner>();
        auto& holder = go.AddComponent<Holder>();
        holder.StartCoroutine(WaitLong(token));
        scene.objects.push_back(&go);
    }
    scene.world->Step(kFrame);  // pending starts run
    return scene;
}

// Evicts everything from the caches (the buffer is larger than the last level), so a small scene is not
// measured from cache while a large one comes from memory.
void EvictCaches() {
    static std::vector<char> junk(128 << 20);
    for (size_t i = 0; i < junk.size(); i += 64) junk[i] = static_cast<char>(junk[i] + 1);
}

struct Round {
    double plainFrame;     // seconds of a frame of the whole scene
    double teardownFrame;  // seconds of destroying a quarter of the objects and the frame that ends it
    // The next frame finishes what the teardown left (tasks of destroyed hosts are dropped there); it is
    // counted against a plain frame of the scene that is left.
    double nextFrame;
    double plainAfter;
    int destroyed;
};

std::vector<GameObject*> Victims(const Scene& scene, Order order) {
    std::vector<GameObject*> victims;
    if (order == Order::EveryFourth) {
        for (size_t i = 0; i < scene.objects.size(); i += 4) victims.push_back(scene.objects[i]);
    } else {
        victims = scene.objects;
        std::shuffle(victims.begin(), victims.end(), std::mt19937(12345));
        victims.resize((victims.size() + 3) / 4);
    }
    return victims;
}

double TimedStep(World& world, bool cold) {
    if (cold) EvictCaches();
    auto t0 = Clock::now();
    world.Step(kFrame);
    return Seconds(t0, Clock::now());
}

Round Teardown(int count, Shape shape, Mode mode, Order order, bool cold) {
    Scene scene = Build(count, shape);
    std::vector<GameObject*> victims = Victims(scene, order);
    Round round{};
    round.plainFrame = TimedStep(*scene.world, cold);
    if (cold) EvictCaches();
    auto t1 = Clock::now();
    for (GameObject* victim : victims) {
        if (mode == Mode::EndOfFrame)
            Object::Destroy(victim);
        else
            Object::DestroyImmediate(victim);
    }
    scene.world->Step(kFrame);
    round.teardownFrame = Seconds(t1, Clock::now());
    round.destroyed = static_cast<int>(victims.size());
    round.nextFrame = TimedStep(*scene.world, cold);
    round.plainAfter = TimedStep(*scene.world, cold);
    return round;
}

// The best of each measured frame over several rounds of one size: seconds per destroyed object are the best
// teardown frame less the best plain frame of the same scene, so load from elsewhere on the machine falls
// out of both.
struct Best {
    double plain = 1e9, teardown = 1e9, next = 1e9, plainAfter = 1e9;
    int destroyed = 1;
    void Add(const Round& round) {
        plain = std::min(plain, round.plainFrame);
        teardown = std::min(teardown, round.teardownFrame);
        next = std::min(next, round.nextFrame);
        plainAfter = std::min(plainAfter, round.plainAfter);
        destroyed = round.destroyed;
    }
    double PerObject() const {
        return (std::max(teardown - plain, 0.0) + std::max(next - plainAfter, 0.0)) / destroyed;
    }
};

// Seconds of one frame of a scene whose objects carry only components without per-frame hooks.
double HooklessFrame(int count) {
    World world;
    for (int i = 0; i < count; ++i) GameObject::Create("Object" + std::to_string(i)).AddComponent<Holder>();
    world.Step(kFrame);
    double best = 1e9;
    for (int r = 0; r < 200; ++r) {
        auto t0 = Clock::now();
        world.Step(kFrame);
        best = std::min(best, Seconds(t0, Clock::now()));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    struct Case {
        const char* name;
        Shape shape;
        Mode mode;
        Order order;
    };
    const Case cases[] = {
        {"Destroy, root objects", Shape::Roots, Mode::EndOfFrame, Order::EveryFourth},
        {"Destroy, children of one parent", Shape::OneParent, Mode::EndOfFrame, Order::EveryFourth},
        {"DestroyImmediate, root objects", Shape::Roots, Mode::Immediate, Order::EveryFourth},
        {"DestroyImmediate, children of one parent", Shape::OneParent, Mode::Immediate, Order::EveryFourth},
        {"Destroy, root objects, random quarter", Shape::Roots, Mode::EndOfFrame, Order::Scattered},
        {"Destroy, children, random quarter", Shape::OneParent, Mode::EndOfFrame, Order::Scattered}};
    struct Size {
        int objects;
        int rounds;
    };
    // Each size's rounds divide the first's. A best of fewer rounds is the likelier to have met load from
    // elsewhere, so the two sizes the goal compares get enough rounds each.
    const Size sizes[] = {{2500, 30}, {10000, 15}, {40000, 15}, {160000, 3}};
    // "bench_engine_teardown CASE OBJECTS [ROUNDS]": one case (a row, from 0) at one size with caches as the
    // previous frame left them, for profilers (a whole run under cachegrind takes too long).
    if (argc >= 3) {
        int row = std::atoi(argv[1]);
        int objects = std::atoi(argv[2]);
        int rounds = argc >= 4 ? std::atoi(argv[3]) : 1;
        if (row < 0 || row >= static_cast<int>(std::size(cases)) || objects <= 0 || rounds <= 0) {
            std::fprintf(stderr, "usage: %s [CASE OBJECTS [ROUNDS]]\n", argv[0]);
            return 2;
        }
        const Case& c = cases[row];
        Best best;
        for (int r = 0; r < rounds; ++r) best.Add(Teardown(objects, c.shape, c.mode, c.order, false));
        std::printf("%s, %d objects: %.0f ns per destroyed object\n", c.name, objects,
                    best.PerObject() * 1e9);
        return 0;
    }
    std::printf(
        "Teardown of a quarter of a scene (each object: a transform, an updating component and a component\n"
        "hosting a waiting task), ns per destroyed object over the teardown frame and the next, each less a\n"
        "plain frame of the same scene, best of several rounds:\n");
    for (bool cold : {false, true}) {
        std::printf(
            cold ? "caches evicted before each measured frame, so every size comes from memory:\n"
                 : "caches as the previous frame left them (a 2.5k scene fits in cache, 40k does not):\n");
        std::printf("  %-42s %7s %7s %7s %7s  %10s %10s\n", "", "2.5k", "10k", "40k", "160k", "40k / 2.5k",
                    "160k / 40k");
        for (const Case& c : cases) {
            // The sizes' rounds take turns, so a spell of load elsewhere on the machine falls on all of them
            // alike rather than on all the rounds of one size.
            Best best[4];
            for (int r = 0; r < sizes[0].rounds; ++r)
                for (int i = 0; i < 4; ++i)
                    if (r % (sizes[0].rounds / sizes[i].rounds) == 0)
                        best[i].Add(Teardown(sizes[i].objects, c.shape, c.mode, c.order, cold));
            double perObject[4];
            for (int i = 0; i < 4; ++i) perObject[i] = best[i].PerObject();
            std::printf("  %-42s %7.0f %7.0f %7.0f %7.0f  %10.2f %10.2f\n", c.name, perObject[0] * 1e9,
                        perObject[1] * 1e9, perObject[2] * 1e9, perObject[3] * 1e9,
                        perObject[2] / perObject[0], perObject[3] / perObject[2]);
        }
    }
    std::printf("(goal: 40k / 2.5k <= 1.5)\n");
    double empty = HooklessFrame(0);
    double hookless = HooklessFrame(40000);
    std::printf(
        "Frame with 40k objects whose components have no per-frame hook: %.2f us, empty scene %.2f us; "
        "ratio %.2f\n",
        hookless * 1e6, empty * 1e6, hookless / std::max(empty, 1e-9));
    return 0;
}
