#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "tests/game/banger/bangerfixture.h"

namespace {

class ImpactTest : public BangerFixture {
protected:
    void SetUp() override {
        BangerFixture::SetUp();
        WriteType("crate", [](qvBangerData& d) {
            d.CG = Vector3(0, 0.25f, 0);
            d.CollisionPrim = qvBangerData::PRIM_BOX;
        });
        WriteBangerPackage("crate");
    }

    // A type of mass 10 and the shape given whose named parts (mass 5 each, their centres of
    // gravity 1 apart along x) have tuning files; the package holds every part's model.
    void WriteShattering(const std::string& name, int parts, const std::vector<int>& tuned,
                         uint8_t prim = qvBangerData::PRIM_GEOMETRY) {
        WriteType(name, [parts, prim](qvBangerData& d) {
            d.Mass = 10.0f;
            d.NumParts = int16_t(parts);
            d.CollisionPrim = prim;
        });
        std::vector<std::string> models;
        for (int i = 1; i <= parts; ++i) {
            char suffix[16];
            snprintf(suffix, sizeof(suffix), "BREAK%02d", i);
            models.push_back(suffix);
        }
        for (int i : tuned) {
            WriteType(name + "_" + models[size_t(i - 1)], [i](qvBangerData& d) {
                d.Mass = 5.0f;
                d.CG = Vector3(float(i), 0, 0);
            });
        }
        WriteBangerPackage(name, models);
    }

    // The banger at x with its body, hit by a mover of the frame.
    qvBangerActive* Hit(qvBangerInstance* banger) {
        qvBangerActive* active = static_cast<qvBangerActive*>(banger->AttachEntity(nullptr));
        EXPECT_TRUE(active);
        return active;
    }

    // A loose box of 1000 kg and 1 m a side at x 14.45, moving at 2 m/s along x, whose body
    // heads a full list of bodies all attached in an earlier frame; the other bodies drive
    // the crates given back.
    void BoxAtTheHeadOfAFullPool(qvBangerLooseInstance*& box,
                                 std::vector<qvBangerInstance*>& crates) {
        WriteType("box", [](qvBangerData& d) {
            d.Mass = 1000.0f;
            d.Size = Vector3(1, 1, 1);
            d.CG = Vector3(0, 0.5f, 0);
            d.CollisionPrim = qvBangerData::PRIM_BOX;
        });
        WriteBangerPackage("box");
        // The box breaks loose first: a loose instance drives its body, the list's first.
        qvBangerInstance* placed = Place("box", Vector3(14.45f, 0, 5));
        qvBangerActive* body = Hit(placed);
        placed->Impact(Hitter(13.0f), nullptr);
        box = static_cast<qvBangerLooseInstance*>(body->GetTarget());
        ASSERT_NE(box, placed);
        crates.clear();
        for (int i = 1; i < qvBangerActiveManager::MaxActive; ++i) {
            crates.push_back(Place("crate", Vector3(5, 0, float(i))));
            ASSERT_TRUE(m_Active->Attach(crates.back()));
        }
        // The next frame: the box's hitter is gone, the bodies declare themselves.
        m_Physics->Reset();
        m_Active->Update();
        m_Physics->Reset();
        ASSERT_EQ(ActiveOf(box), body);
        ASSERT_EQ(m_Active->GetListEntry(0), body);
        phInertialCS& ics = *body->GetICS();
        ics.Velocity = Vector3(2, 0, 0);
        ics.Momentum = ics.Velocity * ics.Mass;
        m_Physics->DeclareMover(box, 2, qvPhysManager::MOVERS);
    }

    std::vector<qvBangerLooseInstance*> LooseIn(int room) {
        std::vector<qvBangerLooseInstance*> found;
        for (int i = 0; i < m_Pool->GetCount(); ++i) {
            if (m_Pool->GetLoose(i)->GetRoom() == room) {
                found.push_back(m_Pool->GetLoose(i));
            }
        }
        return found;
    }
};

// Without parts the loose instance takes the banger's place and its body; the banger waits
// in room 0 for the reset.
TEST_F(ImpactTest, SwapHandsPlaceAndBodyToALooseInstance) {
    qvBangerInstance* crate = Place("crate", Vector3(15, 0, 5));
    crate->SetVariant(2);
    lvlInstance* other = Hitter(14.0f);
    qvBangerActive* active = Hit(crate);
    uint8_t owner = crate->GetOwner();
    Matrix34 scratch;
    Matrix34 placed = crate->GetMatrix(scratch);

    crate->Impact(other, nullptr);
    EXPECT_TRUE(InRoomList(crate, 0));
    EXPECT_EQ(crate->GetRoom(), 0);
    EXPECT_EQ(crate->GetHomeRoom(), 2);
    EXPECT_FALSE(crate->GetFlags() & qvBangerInstance::PLACED);
    EXPECT_TRUE(crate->GetFlags() & qvBangerInstance::UNDRIVEN);
    EXPECT_EQ(crate->GetOwner(), 0);
    EXPECT_EQ(crate->GetActive(), nullptr);

    std::vector<qvBangerLooseInstance*> loose = LooseIn(2);
    ASSERT_EQ(loose.size(), 1u);
    qvBangerLooseInstance* l = loose[0];
    EXPECT_TRUE(InRoomList(l, 2));
    EXPECT_EQ(l->GetTypeIndex(), crate->GetTypeIndex());
    EXPECT_EQ(l->GetGeomIndex(), crate->GetGeomIndex());
    EXPECT_EQ(l->GetVariant(), 2);
    EXPECT_FALSE(l->GetFlags() & qvBangerInstance::UNDRIVEN);
    EXPECT_EQ(l->GetOwner(), owner);
    EXPECT_EQ(active->GetTarget(), l);
    EXPECT_EQ(l->GetActive(), active);
    EXPECT_EQ(0, memcmp(&l->GetMatrix(scratch), &placed, sizeof(Matrix34)));
    EXPECT_EQ(active->GetCollider()->GetBound(), l->GetBound(3));
    const qvPhysManager::Mover* mover = MoverOf(l);
    ASSERT_TRUE(mover);
    EXPECT_EQ(mover->m_Flags, qvPhysManager::NEW);
    EXPECT_EQ(mover->m_Entity, active);
    EXPECT_TRUE(BangerErrors().empty()) << BangerErrors()[0];
}

// Once loose a banger collides with the bound its type record made, as it did standing (here
// a sphere, where the geometry set would lend a box of its radius); a type whose record made
// no bound (a geometry type without its bound file) falls back on the geometry set's bound.
TEST_F(ImpactTest, LooseBangerCollidesWithItsTypesBound) {
    WriteType("ball", [](qvBangerData& d) {
        d.CollisionPrim = qvBangerData::PRIM_SPHERE;
        d.YRadius = 0.4f;
    });
    WriteBangerPackage("ball");
    WriteType("urn", [](qvBangerData& d) { d.CollisionPrim = qvBangerData::PRIM_GEOMETRY; });
    WriteBangerPackage("urn");
    struct Case {
        const char* m_Type;
        bool m_RecordBound;
    };
    for (const Case& c : {Case{"ball", true}, Case{"urn", false}}) {
        SCOPED_TRACE(c.m_Type);
        qvBangerInstance* banger = Place(c.m_Type, Vector3(15, 0, 5));
        phBound* record = banger->GetData()->GetBound();
        EXPECT_EQ(record != nullptr, c.m_RecordBound);
        EXPECT_EQ(banger->GetBound(0), record);
        qvBangerActive* active = Hit(banger);
        banger->Impact(Hitter(14.0f), nullptr);
        ASSERT_EQ(active->GetTarget(), LooseIn(2).back());
        qvBangerLooseInstance* loose = LooseIn(2).back();
        phBound* bound = loose->GetBound(0);
        ASSERT_TRUE(bound);
        if (c.m_RecordBound) {
            EXPECT_EQ(bound, record);
            EXPECT_EQ(bound->Type, phBound::SPHERE);
        } else {
            // The geometry set's bound: without one in the package, a box of its radius.
            EXPECT_EQ(bound->Type, phBound::BOX);
            EXPECT_NEAR((bound->BoxMax - bound->BoxMin).x, 2.0f * loose->GetRadius(), 1e-5f);
        }
        EXPECT_EQ(active->GetCollider()->GetBound()->Type, bound->Type);
        active->Release();
        loose->Release();
    }
    EXPECT_TRUE(BangerErrors().empty()) << BangerErrors()[0];
}

// The impulses of the frame move every part as the whole body would have moved at its place.
TEST_F(ImpactTest, ShatterGivesEachPartItsShareOfTheImpulse) {
    WriteShattering("vase", 2, {1, 2});
    qvBangerInstance* vase = Place("vase", Vector3(15, 0, 5));
    lvlInstance* other = Hitter(14.0f);
    int type = vase->GetTypeIndex();
    int geometry = vase->GetGeomIndex();
    qvBangerActive* active = Hit(vase);
    active->GetICS()->Impulse = Vector3(10, 0, 0);
    active->GetICS()->AngImpulse = Vector3(0, 0, 0);
    ASSERT_FLOAT_EQ(active->GetICS()->InvMass, 0.1f);

    vase->Impact(other, nullptr);
    std::vector<qvBangerLooseInstance*> parts = LooseIn(2);
    ASSERT_EQ(parts.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        qvBangerLooseInstance* part = parts[size_t(k)];
        EXPECT_EQ(part->GetTypeIndex(), type + k + 1);
        EXPECT_EQ(part->GetGeomIndex(), geometry + k + 2);
        EXPECT_FLOAT_EQ(part->GetPosition().x, 15.0f + float(k + 1)) << "at its own centre";
        qvBangerActive* body = static_cast<qvBangerActive*>(part->GetActive());
        ASSERT_TRUE(body);
        EXPECT_NE(body, active);
        EXPECT_FLOAT_EQ(body->GetICS()->Impulse.x, 5.0f);
        EXPECT_FLOAT_EQ(body->GetICS()->Impulse.y, 0.0f);
        EXPECT_FLOAT_EQ(body->GetICS()->Impulse.z, 0.0f);
        EXPECT_TRUE(MoverOf(part));
    }
    EXPECT_EQ(active->GetTarget(), nullptr);
    EXPECT_EQ(m_Active->GetCount(), 2) << "the whole body is free again";
    EXPECT_TRUE(InRoomList(vase, 0));
    EXPECT_EQ(vase->GetOwner(), 0);
}

// A spinning body hands each part the velocity of its place on the body: Δv + r × Δω with
// r the body's position less the part's; checked in double precision on seeded cases.
TEST_F(ImpactTest, ShatterSpinMatchesAReference) {
    WriteShattering("jar", 2, {1, 2});
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(int32_t(seed >> 8) % 2001 - 1000) / 100.0f;
    };
    for (int round = 0; round < 10; ++round) {
        qvBangerInstance* jar = Place("jar", Vector3(15, 0, 5));
        lvlInstance* other = Hitter(14.0f);
        qvBangerActive* active = Hit(jar);
        phInertialCS& body = *active->GetICS();
        body.Impulse = Vector3(next(), next(), next());
        body.AngImpulse = Vector3(next(), next(), next());
        // The whole body's inverse inertia: diagonal at identity orientation.
        double iw[3] = {body.InvAngInertia.x, body.InvAngInertia.y, body.InvAngInertia.z};
        double dv[3] = {double(body.Impulse.x) * body.InvMass, double(body.Impulse.y) * body.InvMass,
                        double(body.Impulse.z) * body.InvMass};
        double dw[3] = {iw[0] * body.AngImpulse.x, iw[1] * body.AngImpulse.y,
                        iw[2] * body.AngImpulse.z};
        Vector3 centre = body.Matrix.d;
        jar->Impact(other, nullptr);
        std::vector<qvBangerLooseInstance*> parts = LooseIn(2);
        ASSERT_EQ(parts.size(), 2u);
        for (qvBangerLooseInstance* part : parts) {
            phInertialCS& p = *static_cast<qvBangerActive*>(part->GetActive())->GetICS();
            double r[3] = {double(centre.x) - part->GetPosition().x,
                           double(centre.y) - part->GetPosition().y,
                           double(centre.z) - part->GetPosition().z};
            double want[3] = {p.Mass * (dv[0] + r[1] * dw[2] - r[2] * dw[1]),
                              p.Mass * (dv[1] + r[2] * dw[0] - r[0] * dw[2]),
                              p.Mass * (dv[2] + r[0] * dw[1] - r[1] * dw[0])};
            double ang[3] = {p.AngInertia.x * dw[0], p.AngInertia.y * dw[1],
                             p.AngInertia.z * dw[2]};
            const float* got = &p.Impulse.x;
            const float* gotAng = &p.AngImpulse.x;
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(got[i], want[i], 1e-4 * (1.0 + std::fabs(want[i]))) << round;
                EXPECT_NEAR(gotAng[i], ang[i], 1e-4 * (1.0 + std::fabs(ang[i]))) << round;
            }
        }
        m_Level->ResetInstances();
        m_Physics->Reset();
    }
}

// Once shattered the whole banger leaves the collidables of every mover of the sub-step,
// which are not to meet it in room 0, also when it has a single part.
TEST_F(ImpactTest, ShatterTakesTheWholeBangerOutOfTheMoversCollidables) {
    for (int parts : {1, 2}) {
        SCOPED_TRACE(parts);
        std::string name = "vase" + std::to_string(parts);
        WriteShattering(name, parts, parts == 1 ? std::vector<int>{1} : std::vector<int>{1, 2});
        qvBangerInstance* vase = Place(name, Vector3(15, 0, 5));
        lvlInstance* other = Hitter(15.0f);
        qvPhysManager::Mover* entry = m_Physics->DeclareMover(other, 2, qvPhysManager::STATICS);
        ASSERT_TRUE(entry);
        m_Physics->GatherCollidables(*entry);
        auto listed = [&] {
            for (int i = 0; i < m_Physics->GetMoverCount(); ++i) {
                const qvPhysManager::Mover& m = m_Physics->GetMover(i);
                for (int c = 0; c < m.m_CollidableCount; ++c)
                    if (m.m_Collidables[c] == vase) return true;
            }
            return false;
        };
        ASSERT_TRUE(listed());
        Hit(vase);
        vase->Impact(other, nullptr);
        EXPECT_EQ(int(LooseIn(2).size()), parts);
        EXPECT_FALSE(listed());
        m_Level->ResetInstances();
        m_Physics->Reset();
    }
    EXPECT_TRUE(BangerErrors().empty()) << BangerErrors()[0];
}

// A part without tuning is left out, and types looked up between the banger's and its
// parts' take no part's place: the parts keep their own types and models.
TEST_F(ImpactTest, PartWithoutTuningShiftsNoOtherPart) {
    WriteShattering("urn", 3, {1, 3});
    WriteType("filler");
    int parent = m_Types->Lookup("urn");
    EXPECT_EQ(m_Types->Lookup("filler"), parent + 1);
    qvBangerInstance* urn = Place("urn", Vector3(15, 0, 5));
    ASSERT_EQ(urn->GetData()->PartTypes.size(), 2u);
    lvlInstance* other = Hitter(14.0f);
    Hit(urn);
    urn->Impact(other, nullptr);
    std::vector<qvBangerLooseInstance*> parts = LooseIn(2);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_STREQ(parts[0]->GetData()->GetName(), "urn_BREAK01");
    EXPECT_STREQ(parts[1]->GetData()->GetName(), "urn_BREAK03");
    EXPECT_STREQ(parts[0]->GetGeomName(), "BREAK01");
    EXPECT_STREQ(parts[1]->GetGeomName(), "BREAK03");
    EXPECT_EQ(parts[1]->GetGeomIndex(), urn->GetGeomIndex() + 4) << "the untuned part's model was read";
}

TEST_F(ImpactTest, ResetStandsTheBangerInItsRoomAgain) {
    qvBangerInstance* crate = Place("crate", Vector3(15, 0, 5));
    Matrix34 scratch;
    Matrix34 placed = crate->GetMatrix(scratch);
    lvlInstance* other = Hitter(14.0f);
    qvBangerActive* active = Hit(crate);
    crate->Impact(other, nullptr);
    active->Update();
    m_Level->ResetInstances();
    EXPECT_TRUE(InRoomList(crate, 2));
    EXPECT_FALSE(InRoomList(crate, 0));
    EXPECT_TRUE(crate->GetFlags() & qvBangerInstance::PLACED);
    EXPECT_EQ(0, memcmp(&crate->GetMatrix(scratch), &placed, sizeof(Matrix34)));
    EXPECT_TRUE(LooseIn(2).empty());
    EXPECT_EQ(m_Active->GetCount(), 0);
    EXPECT_EQ(active->GetTarget(), nullptr);

    // A placed banger is linked again at its room's head.
    m_Level->MoveToRoom(other, 2);
    crate->Reset();
    EXPECT_EQ(m_Level->GetRoomHead(2), crate);
}

TEST_F(ImpactTest, PoolHandsOutInTurnAndFreesWhatItHands) {
    // A pool made again first frees its loose instances: out of the rooms, no body.
    qvBangerLooseInstance* old = m_Pool->Take();
    old->SetTypeIndex(m_Types->Lookup("crate"));
    m_Level->MoveToRoom(old, 1);
    qvBangerActive* oldBody = m_Active->Attach(old);
    ASSERT_EQ(m_Pool->Init(3), 3);
    EXPECT_EQ(m_Level->GetRoomHead(1), nullptr);
    EXPECT_EQ(m_Level->GetRoomHead(0), nullptr);
    EXPECT_EQ(oldBody->GetTarget(), nullptr);

    qvBangerLooseInstance* first = m_Pool->Take();
    qvBangerLooseInstance* second = m_Pool->Take();
    qvBangerLooseInstance* third = m_Pool->Take();
    EXPECT_EQ(first, m_Pool->GetLoose(0));
    EXPECT_EQ(second, m_Pool->GetLoose(1));
    EXPECT_EQ(third, m_Pool->GetLoose(2));

    first->SetTypeIndex(m_Types->Lookup("crate"));
    m_Level->MoveToRoom(first, 1);
    first->AddFlags(qvBangerInstance::TAKEN);
    qvBangerActive* active = m_Active->Attach(first);
    ASSERT_TRUE(active);
    EXPECT_EQ(m_Pool->Take(), first);
    EXPECT_EQ(first->GetRoom(), 0);
    EXPECT_EQ(first->GetActive(), nullptr);
    EXPECT_EQ(active->GetTarget(), nullptr);
    EXPECT_FALSE(first->GetFlags() & qvBangerInstance::TAKEN);

    m_Pool->Reset();
    EXPECT_EQ(m_Pool->Take(), first) << "the turn starts again";
}

// An empty pool hands out nothing: the banger stays standing with its body, or its parts are
// skipped.
TEST_F(ImpactTest, EmptyPoolLeavesTheBangerStanding) {
    EXPECT_EQ(m_Pool->Init(0), 0);
    EXPECT_EQ(m_Pool->Take(), nullptr);
    qvBangerInstance* crate = Place("crate", Vector3(15, 0, 5));
    lvlInstance* other = Hitter(14.0f);
    qvBangerActive* active = Hit(crate);
    crate->Impact(other, nullptr);
    EXPECT_TRUE(InRoomList(crate, 2));
    EXPECT_TRUE(crate->GetFlags() & qvBangerInstance::PLACED);
    EXPECT_EQ(active->GetTarget(), crate);

    WriteShattering("vase", 2, {1, 2});
    qvBangerInstance* vase = Place("vase", Vector3(15, 0, 6));
    Hit(vase);
    vase->Impact(other, nullptr);
    EXPECT_TRUE(InRoomList(vase, 0));
    EXPECT_EQ(vase->GetActive(), nullptr);
}

// With every body in use the parts take the first bodies of the list that drive other bangers,
// never each other's nor the breaking banger's own (here the head of the list). Taking always
// the head, the first part took the breaking banger's own body, the second part took that
// same body from the first, and the break let go of it at its end: no part kept a body.
TEST_F(ImpactTest, ShatterUnderAFullPoolGivesEachPartItsOwnBody) {
    WriteShattering("vase", 2, {1, 2});
    qvBangerInstance* vase = Place("vase", Vector3(15, 0, 5));
    qvBangerActive* own = Hit(vase);
    std::vector<qvBangerInstance*> crates;
    for (int i = 1; i < qvBangerActiveManager::MaxActive; ++i) {
        crates.push_back(Place("crate", Vector3(5, 0, float(i))));
        m_Active->Attach(crates.back());
    }
    m_Active->Update();
    m_Physics->Reset();
    lvlInstance* other = Hitter(14.0f);
    own->GetICS()->Impulse = Vector3(10, 0, 0);

    vase->Impact(other, nullptr);
    std::vector<qvBangerLooseInstance*> parts = LooseIn(2);
    ASSERT_EQ(parts.size(), 2u);
    qvPhysEntity* a = parts[0]->GetActive();
    qvPhysEntity* b = parts[1]->GetActive();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NE(a, own);
    EXPECT_NE(b, own);
    EXPECT_FLOAT_EQ(static_cast<qvBangerActive*>(a)->GetICS()->Impulse.x, 5.0f);
    EXPECT_FLOAT_EQ(static_cast<qvBangerActive*>(b)->GetICS()->Impulse.x, 5.0f);
    EXPECT_EQ(crates[0]->GetOwner(), 0);
    EXPECT_EQ(crates[1]->GetOwner(), 0);
    EXPECT_NE(crates[2]->GetOwner(), 0);
}

// With every body in use since an earlier frame and the mover's own at the head of the list,
// a heavy loose box driven into a standing prop keeps its body and its way, and the prop
// breaks loose, whole or in parts, on bodies taken from other bangers. Taking the head, the
// prop took the mover's body: the mover stopped undriven, and the prop, weighed at rest,
// held and let the body go.
TEST_F(ImpactTest, AFullPoolNeverTakesTheMoversBody) {
    WriteShattering("vase", 2, {1, 2}, qvBangerData::PRIM_BOX);
    struct Case {
        const char* m_Prop;
        size_t m_Parts;
    };
    for (const Case& c : {Case{"crate", 1}, Case{"vase", 2}}) {
        SCOPED_TRACE(c.m_Prop);
        m_Active->Reset();
        m_Pool->Reset();
        m_Physics->Reset();
        qvBangerLooseInstance* mover = nullptr;
        std::vector<qvBangerInstance*> crates;
        ASSERT_NO_FATAL_FAILURE(BoxAtTheHeadOfAFullPool(mover, crates));
        qvBangerActive* body = ActiveOf(mover);
        qvBangerInstance* prop = Place(c.m_Prop, Vector3(15, 0, 5));

        EXPECT_TRUE(m_Physics->CollideInstances(mover, prop));
        EXPECT_EQ(ActiveOf(mover), body);
        EXPECT_EQ(body->GetTarget(), mover);
        EXPECT_GT(body->GetICS()->Velocity.x, 1.0f) << "the mover goes on, slowed by the prop";
        EXPECT_FALSE(prop->GetFlags() & qvBangerInstance::PLACED) << "the prop broke loose";
        std::vector<qvBangerLooseInstance*> loose = LooseIn(2);
        ASSERT_EQ(loose.size(), c.m_Parts + 1);
        std::set<qvPhysEntity*> bodies;
        for (qvBangerLooseInstance* l : loose) {
            ASSERT_TRUE(l->GetActive());
            bodies.insert(l->GetActive());
        }
        EXPECT_EQ(bodies.size(), loose.size()) << "every piece has a body of its own";
        EXPECT_EQ(crates[0]->GetOwner(), 0) << "the prop took the second body of the list";
        EXPECT_TRUE(BangerErrors().empty()) << BangerErrors()[0];
    }
}

// Seen from the other side: a loose crate without a body (a mover whose body went earlier in
// the frame) meets the box, whose body heads the full list. The crate takes the body of
// another banger; taking the head, it took the box's, and the box stopped undriven.
TEST_F(ImpactTest, AFullPoolNeverTakesTheBodyOfWhatAMoverHits) {
    qvBangerInstance* placed = Place("crate", Vector3(15, 0, 5));
    qvBangerActive* own = Hit(placed);
    placed->Impact(Hitter(14.0f), nullptr);
    qvBangerInstance* crate = own->GetTarget();
    ASSERT_NE(crate, placed);
    own->Release();
    ASSERT_EQ(ActiveOf(crate), nullptr);
    qvBangerLooseInstance* box = nullptr;
    std::vector<qvBangerInstance*> crates;
    ASSERT_NO_FATAL_FAILURE(BoxAtTheHeadOfAFullPool(box, crates));
    qvBangerActive* body = ActiveOf(box);

    EXPECT_TRUE(m_Physics->CollideInstances(crate, box));
    EXPECT_EQ(ActiveOf(box), body);
    EXPECT_EQ(body->GetTarget(), box);
    qvBangerActive* taken = ActiveOf(crate);
    ASSERT_TRUE(taken) << "the crate was given a body to answer the hit";
    EXPECT_NE(taken, body);
    EXPECT_EQ(crates[0]->GetOwner(), 0) << "the crate took the second body of the list";
    EXPECT_TRUE(BangerErrors().empty()) << BangerErrors()[0];
}

}  // namespace
