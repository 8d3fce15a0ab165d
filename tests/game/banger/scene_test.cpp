// Whole scenes through the real classes on a city's terrain, sloped over the rooms, with
// props of every shape (boxes, spheres and capsules) in turn: a heavy mover driven into a row
// of props that break loose, fly, hit the terrain, each other and the
// mover, and come to rest; props dropped one after another into a heap; and one prop dropped
// on a flat city that must settle. Every frame every moving prop must be finite, above the
// terrain and, while nothing touches it, must not gain energy; at rest no prop's box reaches
// into the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "banger/active.h"
#include "banger/banger.h"
#include "banger/bangerdata.h"
#include "banger/bangerpool.h"
#include "phbound/boundbox.h"
#include "phcore/isect.h"
#include "phcore/segment.h"
#include "tests/game/banger/bangerfixture.h"
#include "tests/game/banger/scenery.h"

namespace {

// The physics manager, counting the collisions of loose props by what they met.
class WatchedPhysics : public qvPhysManager {
public:
    enum Kind { TERRAIN_HIT, PROP_HIT, MOVER_HIT, KINDS };

    explicit WatchedPhysics(const std::set<const lvlInstance*>& loose) : m_Loose(loose) {}
    bool CollideInstances(lvlInstance* a, lvlInstance* b) override {
        bool hit = qvPhysManager::CollideInstances(a, b);
        m_Busiest = std::max(m_Busiest, qvBangerActiveManager::GetInstance()->GetCount());
        bool looseA = m_Loose.count(a) > 0, looseB = m_Loose.count(b) > 0;
        if (hit && (looseA || looseB)) ++m_Hits[looseA && looseB ? PROP_HIT : MOVER_HIT];
        return hit;
    }
    bool CollideTerrain(Mover& entry) override {
        bool hit = qvPhysManager::CollideTerrain(entry);
        if (hit && m_Loose.count(entry.m_Instance)) ++m_Hits[TERRAIN_HIT];
        return hit;
    }

    const std::set<const lvlInstance*>& m_Loose;
    long m_Hits[KINDS] = {};
    // The most bodies in use at a pair's collision, for the harness to reset.
    int m_Busiest = 0;
};

// What is known of one moving prop from frame to frame.
struct Watch {
    float m_Energy = 0.0f;
    float m_Height = 0.0f;
    float m_Fall = 0.0f;
    bool m_Seen = false;
};

class SceneTest : public BangerFixture {
protected:
    void SetUp() override {
        BangerFixture::SetUp();
        StandOn(Terrain::Rise);
        m_Pool.reset();
        m_Pool.reset(new qvBangerInstancePool);
        m_Pool->Init(256);
        for (int i = 0; i < m_Pool->GetCount(); ++i) m_Loose.insert(m_Pool->GetLoose(i));
    }
    void TearDown() override {
        m_Car.reset();
        m_Physics.reset();
        m_Terrain.reset();
        BangerFixture::TearDown();
    }

    // The city under the level's rooms, rising by the rise over every other room; the
    // manager collides with the terrain that exists when it is made.
    void StandOn(float rise) {
        m_Physics.reset();
        m_Terrain.reset();
        m_Rise = rise;
        m_Terrain.reset(new Terrain(m_Level->GetRoomCount(), rise));
        m_Watched = new WatchedPhysics(m_Loose);
        m_Physics.reset(m_Watched);
    }
    float Height(float x) const { return Terrain::Height(x, m_Rise); }

    // Onlookers without bodies at the x given, declared first every frame: the rooms round
    // each stay active, so that props standing or flying there are not culled.
    void AddOnlookers(std::initializer_list<float> xs) {
        for (float x : xs) {
            lvlInstance* onlooker = lvlInstance::Create<lvlMatrixInstance>();
            Matrix34 m;
            m.Identity();
            m.d = Vector3(x, Height(x), 5.0f);
            onlooker->SetMatrix(m);
            m_Level->MoveToRoom(onlooker, m_Level->FindRoomId(m.d, 0));
            m_Onlookers.push_back(onlooker);
        }
    }

    // A prop of the size standing on its model origin: a box, a sphere of the size's width, or
    // an upright capsule of that width and the size's height.
    void WriteProp(const std::string& name, float limit, uint8_t collisionType,
                   const Vector3& size = Vector3(0.5f, 0.8f, 0.5f),
                   uint8_t prim = qvBangerData::PRIM_BOX) {
        WriteType(name, [=](qvBangerData& d) {
            d.Size = size;
            d.YRadius = 0.5f * size.x;
            // The capsule's line is its height less the two caps.
            if (prim == qvBangerData::PRIM_HOTDOG) d.Size.y = size.y - size.x;
            d.CG = Vector3(0.0f, 0.5f * size.y, 0.0f);
            d.Mass = 20.0f;
            d.Elasticity = 0.3f;
            d.Friction = 0.8f;
            d.ImpulseLimit2 = limit;
            d.CollisionPrim = prim;
            d.CollisionType = collisionType;
        });
        WritePackage(name, PropPackageItems(name, size));
    }
    // The same prop as a box, a sphere of its width and a capsule of its height, half as wide:
    // names "<name>", "<name>_ball" and "<name>_post", in the order the scenes take them in
    // turn.
    std::vector<std::string> WriteShapes(const std::string& name, float limit,
                                         uint8_t collisionType, const Vector3& size) {
        const std::string names[] = {name, name + "_ball", name + "_post"};
        WriteProp(names[0], limit, collisionType, size);
        WriteProp(names[1], limit, collisionType, Vector3(size.x, size.x, size.x),
                  qvBangerData::PRIM_SPHERE);
        WriteProp(names[2], limit, collisionType,
                  Vector3(0.5f * size.y, size.y, 0.5f * size.y), qvBangerData::PRIM_HOTDOG);
        return {names[0], names[1], names[2]};
    }

    void Frame(const std::function<void()>& beforePhysics = nullptr) {
        for (lvlInstance* onlooker : m_Onlookers) m_Physics->DeclareMover(onlooker, 3, 0);
        m_Active->Update();
        if (m_Car) m_Physics->DeclareMover(m_Car.get(), 3, 0x1B);
        if (beforePhysics) beforePhysics();
        m_Physics->Update();
        lvlLevel::ClearDrawables();
        ++m_Frames;
        Check();
    }

    // How far from its centre a prop's bound reaches.
    static float Reach(const qvBangerInstance* prop) {
        const qvBangerData* data = prop->GetData();
        const phBound* bound = data ? data->GetBound() : nullptr;
        return bound ? bound->RadiusAroundCentroid : 0.0f;
    }
    // Whether anything but the ground may touch the body: the car, or another body or prop
    // lying within reach.
    bool Touchable(const qvBangerInstance* prop, float radius) const {
        const Vector3& p = prop->GetPosition();
        auto within = [&](const Vector3& q, float r) {
            Vector3 d = p - q;
            return d.Mag2() <= (radius + r + 0.2f) * (radius + r + 0.2f);
        };
        if (m_Car && within(m_Car->GetPosition(), m_Car->GetRadius())) return true;
        for (int i = 0; i < m_Pool->GetCount(); ++i) {
            qvBangerLooseInstance* other = m_Pool->GetLoose(i);
            if (other != prop && other->GetRoom() != 0 && within(other->GetPosition(), Reach(other)))
                return true;
        }
        for (qvBangerInstance* other : m_Placed) {
            if (other != prop && other->GetRoom() != 0 && within(other->GetPosition(), Reach(other)))
                return true;
        }
        return false;
    }

    void Check() {
        std::map<const void*, Watch> seen;
        for (int i = 0; i < m_Active->GetCount(); ++i) {
            qvBangerActive* active = m_Active->GetListEntry(i);
            const phInertialCS& body = *active->GetICS();
            const qvBangerInstance* prop = active->GetTarget();
            ASSERT_TRUE(prop);
            const Vector3& p = body.Matrix.d;
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                << "frame " << m_Frames;
            ASSERT_TRUE(std::isfinite(body.Velocity.Mag2()) &&
                        std::isfinite(body.AngVelocity.Mag2()))
                << "frame " << m_Frames;
            // The centre of a prop never sinks below the terrain.
            float above = p.y - Height(p.x);
            ASSERT_GT(above, 0.0f) << "frame " << m_Frames;
            m_LowestCentre = std::fmin(m_LowestCentre, above);
            Vector3 w = body.AngVelocity;
            Matrix34 inertia;
            body.GetWorldInertia(inertia);
            Vector3 iw(w.x * inertia.a.x + w.y * inertia.b.x + w.z * inertia.c.x,
                       w.x * inertia.a.y + w.y * inertia.b.y + w.z * inertia.c.y,
                       w.x * inertia.a.z + w.y * inertia.b.z + w.z * inertia.c.z);
            float energy = 0.5f * body.Mass * body.Velocity.Mag2() + 0.5f * w.Dot(iw) -
                           body.Mass * qvPhysEntity::sm_Gravity * p.y;
            Watch& watch = m_Watch[prop];
            float radius = active->GetCollider()->GetBound()->RadiusAroundCentroid;
            // Landing on the ground is a hit: the ground stops a fall within a frame or two.
            bool landing = watch.m_Fall > 1.0f &&
                           watch.m_Height - radius < 2.0f * watch.m_Fall / 60.0f + 0.05f;
            if (watch.m_Seen && !landing && !Touchable(prop, radius)) {
                // Alone on the ground a prop may only lose energy, but for the push that lifts
                // it out of the ground: the weight times the height it was pushed up this
                // frame (each step of gravity sinks a lying prop by some 5 mm, and the push
                // takes it back). The rest is rounding: a thousandth of the energy (the
                // potential energy is taken from y = 0, so it is that of a few metres) and
                // 0.05 J.
                float lift = std::fmax(body.AppliedPush.y, 0.0f);
                float allowance = body.Mass * -qvPhysEntity::sm_Gravity * lift +
                                  1e-3f * std::fabs(watch.m_Energy) + 0.05f;
                EXPECT_LE(energy, watch.m_Energy + allowance)
                    << "frame " << m_Frames << " prop at " << p.x << " " << p.y << " " << p.z;
                m_MostGained = std::fmax(m_MostGained, energy - watch.m_Energy - allowance);
            }
            watch.m_Energy = energy;
            watch.m_Height = p.y;
            watch.m_Fall = -body.Velocity.y;
            watch.m_Seen = true;
            seen[prop] = watch;
            m_FirstMoving.emplace(prop, m_Frames);
            m_LastMoving[prop] = m_Frames;
        }
        // A prop whose body was let go starts afresh when it is hit again.
        for (auto it = m_Watch.begin(); it != m_Watch.end();) {
            it = seen.count(it->first) ? std::next(it) : m_Watch.erase(it);
        }
    }

    // Props standing in the rooms' lists: placed ones at home and loose ones.
    int PropsInRooms() const {
        std::set<const lvlInstance*> props(m_Placed.begin(), m_Placed.end());
        for (int i = 0; i < m_Pool->GetCount(); ++i) props.insert(m_Pool->GetLoose(i));
        int count = 0;
        for (int room = 1; room < m_Level->GetRoomCount(); ++room)
            for (lvlInstance* i = m_Level->GetRoomHead(room); i; i = i->GetNext())
                count += int(props.count(i));
        return count;
    }

    // How high the ground is under x, z by the manager's probe; NaN when the probe misses.
    float ProbeHeight(float x, float z) {
        phSegment segment;
        segment.Set(Vector3(x, 10.0f, z), Vector3(x, -10.0f, z), phSegment::PROBE, 0);
        phIsect isect;
        if (!m_Physics->Probe(segment, isect, m_Level->FindRoomId(Vector3(x, 0.0f, z), 0)))
            return NAN;
        return isect.Position.y;
    }
    // Where the props in the rooms lie; the probe finds the ground under each where its shape
    // says.
    std::vector<Vector3> PropPositions() {
        std::vector<Vector3> props;
        for (int room = 1; room < m_Level->GetRoomCount(); ++room)
            for (lvlInstance* i = m_Level->GetRoomHead(room); i; i = i->GetNext())
                if (i != m_Car.get() &&
                    std::find(m_Onlookers.begin(), m_Onlookers.end(), i) == m_Onlookers.end())
                    props.push_back(i->GetPosition());
        for (const Vector3& p : props)
            EXPECT_NEAR(ProbeHeight(p.x, p.z), Height(p.x), 1e-3f) << p.x << " " << p.z;
        return props;
    }

    // How far the lowest corner of any prop's box (the bound's extents, which round props
    // meet the ground as) lies below the ground under it, among the props standing in the
    // rooms; negative when every prop is clear of the ground.
    float DeepestCorner() {
        float deepest = -1e30f;
        for (int room = 1; room < m_Level->GetRoomCount(); ++room) {
            for (lvlInstance* i = m_Level->GetRoomHead(room); i; i = i->GetNext()) {
                if (!m_Loose.count(i) && std::find(m_Placed.begin(), m_Placed.end(), i) ==
                                             m_Placed.end())
                    continue;
                const phBound* bound = static_cast<qvBangerInstance*>(i)->GetData()->GetBound();
                Matrix34 scratch;
                const Matrix34& m = i->GetMatrix(scratch);
                for (float sx : {bound->BoxMin.x, bound->BoxMax.x})
                    for (float sy : {bound->BoxMin.y, bound->BoxMax.y})
                        for (float sz : {bound->BoxMin.z, bound->BoxMax.z}) {
                            Vector3 corner = m.d + m.a * sx + m.b * sy + m.c * sz;
                            deepest = std::fmax(deepest, Height(corner.x) - corner.y);
                        }
            }
        }
        return deepest;
    }

    std::set<const lvlInstance*> m_Loose;
    WatchedPhysics* m_Watched = nullptr;
    std::unique_ptr<Terrain> m_Terrain;
    float m_Rise = 0.0f;
    std::vector<lvlInstance*> m_Onlookers;
    std::unique_ptr<Car> m_Car;
    std::vector<qvBangerInstance*> m_Placed;
    std::map<const void*, Watch> m_Watch;
    std::map<const void*, int> m_FirstMoving;
    std::map<const void*, int> m_LastMoving;
    int m_Frames = 0;
    float m_LowestCentre = 1e30f;
    float m_MostGained = 0.0f;
};

TEST_F(SceneTest, CarThroughARowOfPropsBreaksThemLooseAndTheyComeToRest) {
    std::vector<std::string> shapes = WriteShapes("cone", 2500.0f, 0x10, Vector3(0.5f, 0.8f, 0.5f));
    for (int i = 0; i < 20; ++i) {
        float x = 20.0f + 0.75f * float(i);
        m_Placed.push_back(Place(shapes[size_t(i) % shapes.size()], Vector3(x, Height(x), 5.0f)));
    }
    // The car stops in room 5, which keeps only rooms 4 to 6 active: onlookers in rooms 2
    // and 4 keep the rooms the props stand and fly in active too.
    AddOnlookers({15.0f, 35.0f});
    m_Car.reset(new Car(Vector3(8.0f, Height(8.0f) + 0.75f, 5.0f)));
    m_Car->m_Lane = 5.0f;
    m_Level->MoveToRoom(m_Car.get(), m_Level->FindRoomId(m_Car->GetPosition(), 0));
    const int frames = 10000;
    for (int f = 0; f < frames && !HasFatalFailure(); ++f) {
        m_Car->m_Speed = m_Car->GetPosition().x < 40.0f ? 10.0f : 0.0f;
        Frame();
    }
    ASSERT_FALSE(HasFatalFailure());
    for (qvBangerInstance* placed : m_Placed) {
        EXPECT_FALSE(placed->GetFlags() & qvBangerInstance::PLACED)
            << "every prop broke loose; one stands at " << placed->GetPosition().x << " "
            << placed->GetPosition().z << ", the car at " << m_Car->GetPosition().x;
    }
    EXPECT_EQ(20, int(m_LastMoving.size()));
    // Each came to rest within 10 s of being set moving, and none left the rooms or fell out
    // of the world on the way.
    int longest = 0;
    for (const auto& entry : m_LastMoving) {
        longest = std::max(longest, entry.second - m_FirstMoving[entry.first]);
    }
    EXPECT_LT(longest, 600);
    EXPECT_EQ(0, m_Active->GetCount());
    EXPECT_EQ(20, PropsInRooms());
    EXPECT_EQ(20u, PropPositions().size());
    // Lying still, no prop reaches into the ground by more than the step of gravity that
    // the push takes back (some 5 mm).
    float deepest = DeepestCorner();
    EXPECT_LT(deepest, 0.01f);
    // Once loose the props met the ground, each other and the car.
    const long* hits = m_Watched->m_Hits;
    EXPECT_GT(hits[WatchedPhysics::TERRAIN_HIT], 0);
    EXPECT_GT(hits[WatchedPhysics::PROP_HIT], 0);
    EXPECT_GT(hits[WatchedPhysics::MOVER_HIT], 0);
    EXPECT_TRUE(BangerErrors().empty()) << BangerErrors()[0];
    printf("longest motion %d frames, lowest centre %.3f, deepest corner %.4f, ", longest,
           m_LowestCentre, deepest);
    printf("most energy gained alone beyond the allowance %.3f J; loose props hit the ground "
           "%ld, each other %ld, the car %ld times\n",
           m_MostGained, hits[WatchedPhysics::TERRAIN_HIT], hits[WatchedPhysics::PROP_HIT],
           hits[WatchedPhysics::MOVER_HIT]);
}

// Props let go one after another over a patch of 6 by 6 m, each breaking loose as it is
// let go, fall onto the ground and onto each other into a heap; the heap wakes where a new one
// lands, and a prop resting on a resting one leaves it asleep. One is let go every 0.1 s while
// a body is free. A landing may still wake more props than there are bodies: while all 32
// are in use the mover table is full, and a prop woken then gets no entry for that frame
// (it is declared again with its body the next). That error is expected, in such frames only;
// every other error fails. Ten seconds after the last one every body is asleep. Each seed
// lets them go at other places and so builds another heap.
class HeapTest : public SceneTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(HeapTest, PropsDroppedOneAfterAnotherPileUpInAHeap) {
    const int count = 200;
    const int full = qvBangerActiveManager::MaxActive;
    std::vector<std::string> shapes = WriteShapes("brick", 0.0f, 0x40, Vector3(0.5f, 0.5f, 0.5f));
    // The other side of each letting go: a body-less mover far from the heap.
    lvlInstance* hand = Hitter(65.0f);
    std::mt19937 rng(GetParam());
    std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
    int dropped = 0, lastDrop = 0, asleep = -1, fullFrames = 0;
    size_t expected = 0;
    const int interval = 6;
    for (int f = 0; (dropped < count || f < lastDrop + 600) && !HasFatalFailure(); ++f) {
        size_t errors = BangerErrors().size();
        int busiest = m_Active->GetCount();
        bool letGo = false;
        m_Watched->m_Busiest = 0;
        Frame([&] {
            if (dropped < count && f % interval == 0 && m_Active->GetCount() < full) {
                m_Physics->DeclareMover(hand, 2, qvPhysManager::MOVERS);
                Vector3 at(25.0f + 3.0f * spread(rng), 3.0f + 0.5f * spread(rng),
                           5.0f + 3.0f * spread(rng));
                qvBangerInstance* brick = Place(shapes[size_t(dropped) % shapes.size()], at);
                m_Placed.push_back(brick);
                ASSERT_TRUE(brick->AttachEntity(nullptr));
                brick->Impact(hand, nullptr);
                ++dropped;
                lastDrop = f;
                letGo = true;
            }
            busiest = std::max(busiest, m_Active->GetCount());
        });
        busiest = std::max({busiest, m_Active->GetCount(), m_Watched->m_Busiest});
        // The bodies in use fill the table, with the hand's entry in a frame that lets go.
        bool tableFull = busiest + (letGo ? 1 : 0) >= full;
        fullFrames += tableFull;
        if (tableFull) expected += BangerErrors().size() - errors;
        if (dropped == count && asleep < 0 && m_Active->GetCount() == 0) asleep = f - lastDrop;
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(count, dropped);
    EXPECT_EQ(count, PropsInRooms());
    EXPECT_GE(asleep, 0) << m_Active->GetCount() << " bodies still in use";
    EXPECT_EQ(0, m_Active->GetCount());
    // Every prop lies on the ground or on another one: none was left hanging in the air.
    std::vector<Vector3> props = PropPositions();
    float top = 0.0f;
    int stacked = 0;
    for (const Vector3& p : props) {
        float above = p.y - Height(p.x);
        top = std::max(top, above);
        if (above < 0.45f) continue;
        ++stacked;
        bool supported = false;
        for (const Vector3& q : props) {
            float dx = p.x - q.x, dz = p.z - q.z;
            supported = supported || (q.y - Height(q.x) < above - 0.05f &&
                                      dx * dx + dz * dz < 0.9f * 0.9f);
        }
        EXPECT_TRUE(supported) << "a prop hangs at " << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_GT(top, 0.6f) << "a heap, not a carpet";
    // Even under a heap some 3 m high, no prop reaches into the ground by more than the step
    // of gravity that the push takes back (some 5 mm): the resting props above press none of
    // the bottom layer down, and none is left where the last step of its fall took it.
    float deepest = DeepestCorner();
    EXPECT_LT(deepest, 0.01f);
    // The only errors: the full table, while the bodies in use filled it.
    size_t tableFull = 0;
    for (const std::string& e : BangerErrors()) {
        EXPECT_EQ(e, "PHYS.NewMover, raise MAX_MOVERS past 32");
        tableFull += e == "PHYS.NewMover, raise MAX_MOVERS past 32";
    }
    EXPECT_EQ(expected, BangerErrors().size()) << "errors while a body was free";
    printf("%d stacked, heap top %.2f, all asleep %.1f s after the last drop, %d frames, "
           "lowest centre %.3f, deepest corner %.4f, most energy gained alone beyond the "
           "allowance %.3f J; table full in %d frames, %zu table-full errors\n",
           stacked, top, asleep / 60.0f, m_Frames, m_LowestCentre, deepest, m_MostGained,
           fullFrames, tableFull);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HeapTest, ::testing::Values(41u, 3041u, 4041u, 7041u));

// A crate let go half a metre over a flat city lands square and is put to rest by its rest
// monitor within three seconds where it fell: level on its bottom face, not sliding.
TEST_F(SceneTest, PropDroppedOnAFlatCitySettlesWhereItFell) {
    StandOn(0.0f);
    WriteProp("crate", 0.0f, 0x40, Vector3(0.5f, 0.5f, 0.5f));
    lvlInstance* hand = Hitter(65.0f);
    qvBangerInstance* crate = Place("crate", Vector3(25.0f, 0.5f, 5.0f));
    m_Placed.push_back(crate);
    Frame([&] {
        m_Physics->DeclareMover(hand, 2, qvPhysManager::MOVERS);
        ASSERT_TRUE(crate->AttachEntity(nullptr));
        crate->Impact(hand, nullptr);
    });
    ASSERT_EQ(1, m_Active->GetCount());
    int frames = 1;
    float slide = 0.0f, tilt = 0.0f;
    Vector3 at;
    for (; frames < 180 && m_Active->GetCount() > 0 && !HasFatalFailure(); ++frames) {
        const phInertialCS& body = *m_Active->GetListEntry(0)->GetICS();
        slide = std::sqrt(body.Velocity.x * body.Velocity.x + body.Velocity.z * body.Velocity.z);
        tilt = 1.0f - body.Matrix.b.y;
        at = body.Matrix.d;
        Frame();
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(0, m_Active->GetCount());
    EXPECT_LT(frames, 180);
    EXPECT_LT(slide, 0.05f);
    EXPECT_LT(tilt, 1e-3f);
    EXPECT_NEAR(at.x, 25.0f, 0.02f);
    EXPECT_NEAR(at.y, 0.25f, 0.01f);
    EXPECT_NEAR(at.z, 5.0f, 0.02f);
    EXPECT_EQ(1, PropsInRooms());
    EXPECT_TRUE(BangerErrors().empty()) << BangerErrors()[0];
    printf("asleep after %d frames, sliding at %.3f m/s, centre at %.3f %.3f %.3f\n", frames,
           slide, at.x, at.y, at.z);
}

}  // namespace
