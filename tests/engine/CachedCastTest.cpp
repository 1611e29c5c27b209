// The remembered cast: the same answers as dynamic_cast for every class, each time, whatever was cast before.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/CachedCast.h"

namespace {

struct Base {
    virtual ~Base() = default;
    int base = 0;
};
struct Face {
    virtual ~Face() = default;
    virtual int Answer() const = 0;
};
struct Other {
    virtual ~Other() = default;
};

// Bytes before Base, so both Base and Face sit at offsets that differ from class to class.
template <int N>
struct Padding {
    virtual ~Padding() = default;
    char bytes[N * 8] = {};
};

// Classes where the face answers N (even N) and classes without a face (odd N).
template <int N>
struct WithFace : Padding<N>, Base, Face {
    int Answer() const override { return N; }
};
template <int N>
struct WithoutFace : Padding<N>, Base, Other {};

template <int N>
std::unique_ptr<Base> Make() {
    if constexpr (N % 2 == 0)
        return std::make_unique<WithFace<N>>();
    else
        return std::make_unique<WithoutFace<N>>();
}

// More classes than the table has slots, so some share a slot and push each other out.
template <int... N>
std::vector<std::unique_ptr<Base>> MakeAll(std::integer_sequence<int, N...>) {
    std::vector<std::unique_ptr<Base>> all;
    (all.push_back(Make<N + 1>()), ...);
    return all;
}

struct Virtual : virtual Base, Face {
    int Answer() const override { return -1; }
};
struct Diamond : Virtual {
    char more[24] = {};
};

}  // namespace

TEST(CachedCast, AgreesWithDynamicCastForManyClassesAskedAgainAndAgain) {
    const auto all = MakeAll(std::make_integer_sequence<int, 150>());
    for (int round = 0; round < 3; ++round) {
        for (const auto& object : all) {
            Face* expected = dynamic_cast<Face*>(object.get());
            Face* cast = Engine::CachedCast<Face>(object.get());
            ASSERT_EQ(cast, expected);
            if (cast) {
                EXPECT_EQ(cast->Answer(), expected->Answer());
            }
            EXPECT_EQ(Engine::CachedCast<Other>(object.get()), dynamic_cast<Other*>(object.get()));
        }
    }
}

TEST(CachedCast, KeepsConstnessAndNullAndReachesVirtualBases) {
    EXPECT_EQ(Engine::CachedCast<Face>(static_cast<Base*>(nullptr)), nullptr);
    Virtual v;
    Diamond d;
    for (int round = 0; round < 2; ++round) {
        for (const Base* object : {static_cast<const Base*>(&v), static_cast<const Base*>(&d)}) {
            const Face* face = Engine::CachedCast<const Face>(object);
            ASSERT_EQ(face, dynamic_cast<const Face*>(object));
            EXPECT_EQ(face->Answer(), -1);
            EXPECT_EQ(Engine::CachedCast<const Virtual>(object), dynamic_cast<const Virtual*>(object));
            EXPECT_EQ(Engine::CachedCast<const Diamond>(object), dynamic_cast<const Diamond*>(object));
        }
    }
}
