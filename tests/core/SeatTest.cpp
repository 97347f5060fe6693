/*
 * Tests a seat that answers with a default object until another is installed, and a scoped guard
 * that puts the seat back when its scope ends. The fixture owns one default greeter and a seat
 * over it, and the tests tell who sits there by the name that comes back. The last test uses the
 * shared seats of the accessor instead, and installs its double there through a guard so that the
 * seat is given back.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/core/Seat.h"

namespace {

struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string Name() { return "default"; }
};

struct Named : Greeter {
    explicit Named(std::string n) : name(std::move(n)) {}
    std::string Name() override { return name; }
    std::string name;
};

// The default comes before the seat: members are built in this order, and the seat is built from
// the default.
struct SeatTest : ::testing::Test {
    Greeter fallback;
    core::Seat<Greeter> seat{fallback};
};

TEST_F(SeatTest, AnswersWithTheDefaultUntilSomethingIsInstalledAndAfterItIsWithdrawn) {
    EXPECT_EQ(seat->Name(), "default");
    EXPECT_FALSE(seat.Installed());

    Named owner("owner");
    seat.Install(&owner);
    EXPECT_EQ(seat->Name(), "owner");
    EXPECT_TRUE(seat.Holds(&owner));

    // Another object's withdrawal leaves the owner in place; the owner's own puts the default back.
    Named stranger("stranger");
    seat.Withdraw(&stranger);
    EXPECT_EQ(seat->Name(), "owner");
    seat.Withdraw(&owner);
    EXPECT_EQ((*seat).Name(), "default");
    EXPECT_FALSE(seat.Installed());
}

TEST_F(SeatTest, NestedGuardsPutBackWhatWasInstalledBeforeEach) {
    Named owner("owner"), outer("outer"), inner("inner");
    seat.Install(&owner);
    {
        core::ScopedInstall<Greeter> a(seat, outer);
        EXPECT_EQ(seat->Name(), "outer");
        {
            core::ScopedInstall<Greeter> b(seat, inner);
            EXPECT_EQ(seat->Name(), "inner");
        }
        EXPECT_EQ(seat->Name(), "outer");
    }
    EXPECT_EQ(seat->Name(), "owner");
}

TEST_F(SeatTest, GuardRestoresTheDefaultEvenWhenTheScopeInstalledOrWithdrewOthers) {
    Named dbl("double"), window("window");
    {
        core::ScopedInstall<Greeter> installed(seat, dbl);
        // A window loaded and unloaded inside the test's scope.
        seat.Install(&window);
        seat.Withdraw(&window);
        // Installing the window replaced the double outright, so its withdrawal uncovers the
        // default and not the double: the seat keeps no history.
        EXPECT_EQ(seat->Name(), "default");
        // Still installed when the guard ends, which must put back the default although its own
        // double left the seat long ago.
        seat.Install(&window);
    }
    EXPECT_FALSE(seat.Installed());
    EXPECT_EQ(seat->Name(), "default");
}

TEST_F(SeatTest, GuardRestoresWhenTheScopeEndsByAnException) {
    Named dbl("double");
    try {
        core::ScopedInstall<Greeter> installed(seat, dbl);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(seat->Name(), "default");
}

struct Nobody : Greeter {
    std::string Name() override { return "nobody"; }
};
// Declared without a body: a tag just tells two seats apart as a template argument, which needs no
// complete type.
struct FrontDoor;
struct BackDoor;

// Each accessor answers one and the same seat on every call; two tags of one interface are two
// seats, and the default is the type asked for.
TEST(SeatOfTest, GivesOneSeatPerInterfaceAndTagWithItsOwnDefault) {
    core::Seat<Greeter>& plain = core::SeatOf<Greeter>();
    EXPECT_EQ(&plain, &core::SeatOf<Greeter>());
    EXPECT_EQ(plain->Name(), "default");

    core::Seat<Greeter>& front = core::SeatOf<Greeter, Nobody, FrontDoor>();
    core::Seat<Greeter>& back = core::SeatOf<Greeter, Nobody, BackDoor>();
    EXPECT_NE(&front, &back);
    EXPECT_NE(&front, &plain);
    EXPECT_EQ(front->Name(), "nobody");

    Named owner("owner");
    core::ScopedInstall<Greeter> installed(front, owner);
    core::Seat<Greeter>& frontAgain = core::SeatOf<Greeter, Nobody, FrontDoor>();
    EXPECT_EQ(frontAgain->Name(), "owner");
    EXPECT_EQ(back->Name(), "nobody");
    EXPECT_EQ(plain->Name(), "default");
}

}  // namespace
