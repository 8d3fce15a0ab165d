/*
 * Tests for the pool of bodies that drive banger instances: attaching and releasing, the order of
 * the in-use list, taking a body when the pool is full, dropping bodies that rest, fall or leave
 * the rooms, reset, mass, particle textures, free fall and the mover entry each collision type
 * gets. Every test works through BangerFixture's m_Active manager, places instances with Place and
 * steps frames with m_Active->Update(). Attaching sets the instance's owner byte to the body's
 * slot plus one and clears UNDRIVEN; releasing or dropping restores both and cuts the link on each
 * side. The last two tests run child bodies that are expected to end the program with a fatal
 * message.
 */
#include "banger/active.h"

#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "tests/game/banger/bangerfixture.h"
#include "tests/support/child.h"

namespace {

class ActiveTest : public BangerFixture {
protected:
    void SetUp() override {
        BangerFixture::SetUp();
        // Every test starts with both the package and the type of "crate" written, so
        // Place("crate", ...) and Crates can find them.
        WriteBangerPackage("crate");
        WriteType("crate");
    }

    // count crates in room 1, each at its own z.
    std::vector<qvBangerInstance*> Crates(int count) {
        std::vector<qvBangerInstance*> crates;
        for (int i = 0; i < count; ++i) {
            // Crate i stands at (5, 0, i), so no two crates share a spot.
            crates.push_back(Place("crate", Vector3(5.0f, 0.0f, float(i))));
        }
        return crates;
    }

    // This is the state every test expects after a release or a drop: owner byte 0 together with
    // the UNDRIVEN flag.
    static bool Undriven(const qvBangerInstance* b) {
        return b->GetOwner() == 0 && (b->GetFlags() & qvBangerInstance::UNDRIVEN);
    }
};

TEST_F(ActiveTest, AttachDrivesTheInstanceAndDetachLetsItGo) {
    qvBangerInstance* crate = Crates(1)[0];
    EXPECT_TRUE(crate->GetFlags() & qvBangerInstance::UNDRIVEN);
    qvBangerActive* active = m_Active->Attach(crate);
    ASSERT_TRUE(active);
    // The owner byte is the slot plus one, so 0 is left to mean no body; slot 0 gives owner 1.
    EXPECT_EQ(crate->GetOwner(), active->GetSlot() + 1);
    EXPECT_FALSE(crate->GetFlags() & qvBangerInstance::UNDRIVEN);
    EXPECT_EQ(crate->GetActive(), active);
    // On a banger that already has a body, AttachEntity hands back that body instead of attaching
    // a second one.
    EXPECT_EQ(crate->AttachEntity(nullptr), active) << "a driven banger keeps its body";
    EXPECT_EQ(m_Active->GetCount(), 1);
    Matrix34 scratch;
    // The body starts from the instance's matrix, bit for bit.
    EXPECT_EQ(0, memcmp(&active->GetICS()->Matrix, &crate->GetMatrix(scratch), sizeof(Matrix34)));
    // The collider takes the instance's level-3 bound.
    EXPECT_EQ(active->GetCollider()->GetBound(), crate->GetBound(3));
    EXPECT_EQ(active->GetSleep().VelTolerance2, 0.5f);
    EXPECT_EQ(active->GetSleep().AngVelTolerance2, 0.5f);

    // Release undoes each step of Attach: the owner byte, the flag, the count and the links in
    // both directions.
    active->Release();
    EXPECT_TRUE(Undriven(crate));
    EXPECT_EQ(active->GetTarget(), nullptr);
    EXPECT_EQ(m_Active->GetCount(), 0);
    EXPECT_EQ(crate->GetActive(), nullptr);
}

TEST_F(ActiveTest, ListKeepsInUseEntriesFirst) {
    std::vector<qvBangerInstance*> crates = Crates(3);
    qvBangerActive* first = m_Active->Attach(crates[0]);
    m_Active->Attach(crates[1]);
    qvBangerActive* third = m_Active->Attach(crates[2]);
    // With [A, B, C] in use, removing A moves the last in-use entry C into A's place and puts A
    // just past the in-use ones: [C, B, A] with a count of 2.
    m_Active->Remove(first);
    EXPECT_EQ(m_Active->GetCount(), 2);
    EXPECT_EQ(m_Active->GetListEntry(0), third);
    EXPECT_EQ(m_Active->GetListEntry(2), first);

    // Attaching an instance that already has a body fails, leaves the count as it was and logs
    // exactly one error.
    EXPECT_EQ(m_Active->Attach(crates[1]), nullptr);
    EXPECT_EQ(m_Active->GetCount(), 2);
    ASSERT_EQ(BangerErrors().size(), 1u);
    EXPECT_EQ(BangerErrors()[0], "Banger's already attached");
}

// A full pool takes the first body of the list, but never one attached this frame nor the
// caller's own: the parts of one break take no body from each other or from the banger.
TEST_F(ActiveTest, FullPoolTakesTheFirstBodyFromAnEarlierFrame) {
    std::vector<qvBangerInstance*> crates = Crates(35);
    for (int i = 0; i < qvBangerActiveManager::MaxActive; ++i) {
        // These attaches fill the pool; once it is full, the count the test expects is 32.
        ASSERT_TRUE(m_Active->Attach(crates[size_t(i)]));
    }
    EXPECT_EQ(m_Active->Attach(crates[32]), nullptr) << "every body was attached this frame";

    // The first body lets go: the last one moves to the head of the list, and the freed one
    // drives a new crate.
    m_Active->Update();
    m_Physics->Reset();
    // Releasing entry 0 moves the last in-use entry, the one driving crates[31], to the head and
    // frees a slot, so crates[32] gets a body without taking one from anyone.
    m_Active->GetListEntry(0)->Release();
    EXPECT_EQ(m_Active->GetListEntry(0)->GetTarget(), crates[31]);
    ASSERT_TRUE(m_Active->Attach(crates[32]));
    EXPECT_EQ(m_Active->GetCount(), 32);

    // A new frame begins, so every listed body now dates from an earlier frame and the full pool
    // may take the one at the head.
    m_Active->Update();
    m_Physics->Reset();
    // All 32 slots are in use, so the head body is taken from crates[31]; it stays at the head,
    // now marked as attached this frame.
    qvBangerActive* taken = m_Active->Attach(crates[33]);
    ASSERT_TRUE(taken);
    EXPECT_EQ(m_Active->GetCount(), 32);
    EXPECT_EQ(m_Active->GetListEntry(0), taken);
    EXPECT_TRUE(Undriven(crates[31])) << "the head of the list, though not the oldest";
    EXPECT_FALSE(Undriven(crates[1]));
    EXPECT_EQ(taken->GetTarget(), crates[33]);

    qvBangerActive* keep = m_Active->GetListEntry(1);
    // The second argument lists bodies that must not be taken. Entry 0 was attached this frame and
    // entry 1 is listed, so the body at entry 2 is the one taken.
    qvBangerActive* next = m_Active->Attach(crates[34], {keep});
    ASSERT_TRUE(next);
    EXPECT_EQ(m_Active->GetListEntry(2), next);
    EXPECT_EQ(keep->GetTarget()->GetActive(), keep);
    EXPECT_EQ(taken->GetTarget(), crates[33]);
}

// A body dropped for resting, falling or leaving the rooms lets go of its target, and an
// owner byte that names a slot driving another instance finds no body.
TEST_F(ActiveTest, DroppedBodiesLetGoOfTheirTargets) {
    std::vector<qvBangerInstance*> crates = Crates(3);
    qvBangerActive* resting = m_Active->Attach(crates[0]);
    qvBangerActive* fallen = m_Active->Attach(crates[1]);
    qvBangerActive* away = m_Active->Attach(crates[2]);
    // The three ways to be dropped: put to rest, moved to y = -101 (below -100), and moved into
    // room 0.
    resting->GetSleep().PutToRest();
    fallen->GetICS()->Matrix.d.y = -101.0f;
    m_Level->MoveToRoom(crates[2], 0);
    // A single Update drops all three bodies and releases their targets.
    m_Active->Update();
    EXPECT_EQ(m_Active->GetCount(), 0);
    for (qvBangerInstance* crate : crates) {
        EXPECT_TRUE(Undriven(crate));
    }
    EXPECT_EQ(away->GetTarget(), nullptr);

    qvBangerInstance* other = Place("crate", Vector3(15, 0, 0));
    qvBangerActive* reused = m_Active->Attach(other);
    // This owner byte is stale: it names the slot that now drives other. GetActive answers only
    // for that slot's own target, so crates[0] finds no body.
    crates[0]->SetOwner(uint8_t(reused->GetSlot() + 1));
    EXPECT_EQ(crates[0]->GetActive(), nullptr);
    EXPECT_EQ(other->GetActive(), reused);
}

TEST_F(ActiveTest, ResetDetachesEveryBodyAndRebuildsTheList) {
    std::vector<qvBangerInstance*> crates = Crates(3);
    for (qvBangerInstance* crate : crates) {
        m_Active->Attach(crate);
    }
    // This entry leaves the list without its crate being detached; the check below expects Reset
    // to detach that crate as well.
    m_Active->Remove(m_Active->GetListEntry(0));
    m_Active->Reset();
    EXPECT_EQ(m_Active->GetCount(), 0);
    for (int i = 0; i < qvBangerActiveManager::MaxActive; ++i) {
        // After Reset the list is back in slot order, and each slot reports its own index.
        EXPECT_EQ(m_Active->GetListEntry(i), m_Active->GetSlot(i));
        EXPECT_EQ(m_Active->GetSlot(i)->GetSlot(), i);
    }
    for (qvBangerInstance* crate : crates) {
        EXPECT_TRUE(Undriven(crate)) << "also the one taken out of the list without detaching";
    }
}

TEST_F(ActiveTest, MassFromTheTypeOrFromTheVolumeWhenTuning) {
    WriteType("slab", [](qvBangerData& d) {
        d.Size = Vector3(1.0f, 2.0f, 0.5f);
        d.Mass = 50.0f;
    });
    qvBangerInstance* slab = Place("slab", Vector3(5, 0, 5));
    qvBangerActive* active = m_Active->Attach(slab);
    // Without tuning, the mass is the type's 50, and the inertia about x is the solid-box value
    // m/12 × (y² + z²) = 50/12 × (4 + 0.25) ≈ 17.71 for a size of 1 × 2 × 0.5.
    EXPECT_FLOAT_EQ(active->GetICS()->Mass, 50.0f);
    EXPECT_FLOAT_EQ(active->GetICS()->AngInertia.x, 50.0f / 12.0f * (4.0f + 0.25f));
    active->Release();

    // With TuneBangers set, the test expects a mass of 200 for the same slab, whose volume is 1 ×
    // 2 × 0.5 = 1.
    m_Types->TuneBangers = 1;
    active = m_Active->Attach(slab);
    EXPECT_FLOAT_EQ(active->GetICS()->Mass, 200.0f);
}

TEST_F(ActiveTest, TextureNumberPicksTheParticleTexture) {
    struct Case {
        int m_TexNumber;
        int m_Index;
    };
    // Texture numbers drop by one and then clamp into 0 to 9: 10 gives 9, 12 also gives 9, and 1,
    // 0 and -3 all give 0.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{10, 9}, Case{12, 9}, Case{-3, 0}}) {
        EXPECT_EQ(qvBangerActive::TextureIndex(c.m_TexNumber), c.m_Index) << c.m_TexNumber;
    }
    qvBangerInstance* crate = Crates(1)[0];
    qvBangerActive* active = m_Active->Attach(crate);
    EXPECT_EQ(active->GetParticles().GetLiveCount(), 0) << "TexNumber 0 emits nothing";
}

// One frame of a self-simulated prop falls under gravity; below -100 it is let go.
TEST_F(ActiveTest, FreeFallUntilOutOfTheWorld) {
    WriteType("stone", [](qvBangerData& d) { d.CollisionType = qvBangerData::SELF_SIMULATED; });
    qvBangerInstance* stone = Place("stone", Vector3(5, 0, 5));
    qvBangerActive* active = m_Active->Attach(stone);
    m_Active->Update();
    // From rest, one Update changes the vertical velocity by -19.6/60 ≈ -0.3267.
    EXPECT_NEAR(active->GetICS()->Velocity.y, -19.6f / 60.0f, 1e-5f);
    EXPECT_LT(stone->GetPosition().y, 0.0f) << "the target moves with its body";
    // A self-simulated body registers no mover with the physics manager.
    EXPECT_EQ(m_Physics->GetMoverCount(), 0);

    float last = stone->GetPosition().y;
    int frames = 1;
    // Frames run until the body is dropped, with a cap of 1000 so that a body that never falls
    // cannot hang the test; last holds the height from before the final frame.
    while (m_Active->GetCount() > 0 && frames < 1000) {
        last = stone->GetPosition().y;
        m_Active->Update();
        ++frames;
    }
    // The drop comes on the first frame that takes the stone below -100, and not earlier.
    EXPECT_GE(last, -100.0f);
    EXPECT_LT(stone->GetPosition().y, -100.0f);
    EXPECT_TRUE(Undriven(stone));
    EXPECT_EQ(active->GetTarget(), nullptr);
}

// Each behaviour bit declares the target to the physics manager with its kind and flags; the
// self-simulated bit wins over them.
TEST_F(ActiveTest, CollisionTypeChoosesTheMoverEntry) {
    struct Case {
        const char* m_Type;
        uint8_t m_CollisionType;
        int m_Kind;
        uint16_t m_Flags;
    };
    // 0x54 is 0x04 | 0x10 | 0x40, the bits of rolls, plain and slides together, and it gets the
    // rolls entry. 0x16 adds one more bit to those of rolls and plain and gets no entry, the same
    // as 0.
    const Case cases[] = {{"rolls", 0x04, 1, 3},   {"slides", 0x40, 2, 27},
                          {"plain", 0x10, 1, 27},  {"mixed", 0x54, 1, 3},
                          {"inert", 0x00, -1, 0},  {"own", 0x16, -1, 0}};
    std::vector<qvBangerInstance*> bangers;
    for (const Case& c : cases) {
        uint8_t type = c.m_CollisionType;
        WriteType(c.m_Type, [type](qvBangerData& d) { d.CollisionType = type; });
        // Each type gets its own package before it is placed.
        WriteBangerPackage(c.m_Type);
        // Each banger stands at a z equal to its index in cases.
        bangers.push_back(Place(c.m_Type, Vector3(5, 0, float(bangers.size()))));
        m_Active->Attach(bangers.back());
    }
    m_Active->Update();
    for (size_t i = 0; i < bangers.size(); ++i) {
        const qvPhysManager::Mover* mover = MoverOf(bangers[i]);
        if (cases[i].m_Kind < 0) {
            EXPECT_FALSE(mover) << cases[i].m_Type;
            continue;
        }
        ASSERT_TRUE(mover) << cases[i].m_Type;
        EXPECT_EQ(mover->m_Kind, cases[i].m_Kind) << cases[i].m_Type;
        EXPECT_EQ(mover->m_Flags, cases[i].m_Flags) << cases[i].m_Type;
        // The mover's entity is the body, not the instance it drives.
        EXPECT_EQ(mover->m_Entity, bangers[i]->GetActive()) << cases[i].m_Type;
    }
}

TEST_CHILD(SecondActiveManager) {
    qvBangerActiveManager first;
    // A second manager is built while the first one is still alive; SecondManager below expects
    // this to end the program.
    qvBangerActiveManager second;
    return 0;
}

TEST_CHILD(ReservedOperation) {
    qvBangerActive active;
    // Calling through the base reference reaches the body's Reserved, which is expected to fail
    // Assert(0).
    qvPhysEntity& entity = active;
    entity.Reserved();
    return 0;
}

TEST(ActiveFatal, SecondManager) {
    ExpectFatalChild("SecondActiveManager", "Already have qvBangerActiveManager");
}

TEST(ActiveFatal, ReservedOperationIsNeverToBeCalled) {
    ExpectFatalChild("ReservedOperation", "Assert(0) failed in [banger/active");
}

}  // namespace
