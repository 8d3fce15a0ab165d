// Instances: geometry sets and their packages, bounds, variants, the level of detail, the
// compact, matrix and facade classes.

#include "level/inst.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "data/options.h"
#include "level/instclasses.h"
#include "model/static.h"
#include "phbound/boundbox.h"
#include "phbound/boundhotdog.h"
#include "phbound/boundterrain.h"
#include "phbound/impact.h"
#include "phcollide/collider.h"
#include "phcollide/collision.h"
#include "phcore/isect.h"
#include "tests/engine/phbound/boundfiles.h"
#include "tests/engine/phbound/terrains.h"
#include "tests/game/level/levelfixture.h"
#include "tests/support/child.h"

namespace {

// The fixture supplies the scratch folder, the level, the captured console, the viewport and the
// recording device that these tests use.
class Instances : public LevelFixture {
protected:
    // The package "ground" and its bound: the flat 2 x 2 m square with a grid of 2 x 2.
    void WriteGround() {
        // Ground has only high and medium models and one variant of one shader.
        WritePackage("ground", LodItems("ground", {"H", "M"}) + ShadersItem(1, 1));
        ASSERT_TRUE(WriteWholeFile(m_Scratch.Path("bound\\ground_bound.bnd"), FlatSquareText()));
        phBoundTerrain grid;
        // The text bound is read as plain geometry through the base class. The 2 x 2 grid is then
        // built over it, and it is created under the name that LoadBound looks for.
        ASSERT_TRUE(grid.phBoundGeometry::Load("ground_bound"));
        BuildTerrainGrid(grid, 2, 2);
        ASSERT_TRUE(grid.Create("ground_bound"));
    }
};

const Matrix34 Identity(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(0, 0, 0));

// Identity turn placed at (x, y, z), written into row d.
Matrix34 At(float x, float y, float z) {
    Matrix34 m = Identity;
    m.d.Set(x, y, z);
    return m;
}

}  // namespace

// ShadersItem's first argument becomes the variant count and the second the shaders per variant.
// Here that gives three variants of one shader each.
TEST_F(Instances, AllLevelsOfDetailWithTheLargestRadiusAndThePackagesShaders) {
    WritePackage("lamp", LodItems("lamp", {"H", "M", "L", "VL"}) + ShadersItem(3, 1));
    lvlMatrixInstance* lamp = lvlInstance::Create<lvlMatrixInstance>();
    ASSERT_TRUE(lamp->Init("lamp", At(1, 2, 3), 0));
    const lvlGeomSet* set = lamp->GetGeomSet();
    ASSERT_NE(set, nullptr);
    for (modStatic* model : set->m_Models) {
        EXPECT_NE(model, nullptr);
    }
    // The farthest vertex of the test geometry is (2, 4, -3).
    EXPECT_FLOAT_EQ(set->m_Radius, std::sqrt(29.0f));
    EXPECT_EQ(set->m_VariantCount, 3);
    EXPECT_NE(set->m_Shaders, nullptr);
    EXPECT_STREQ(lamp->GetGeomName(), "lamp");
    EXPECT_FALSE(lvlInstance::IsGeomOpen());

    // The second instance of the package shares the set; so does one of a name seen missing.
    lvlMatrixInstance* other = lvlInstance::Create<lvlMatrixInstance>();
    EXPECT_TRUE(other->Init("lamp", Identity, 0));
    EXPECT_EQ(other->GetGeomIndex(), lamp->GetGeomIndex());
    // A missing package gives set 0. Writing it afterwards changes nothing, because the name is
    // remembered as missing, and the table keeps only the lamp's set.
    EXPECT_EQ(lvlInstance::BeginGeom("ghost", "ghost", 0), 0);
    WritePackage("ghost", LodItems("ghost", {"H"}) + ShadersItem(1, 1));
    EXPECT_EQ(lvlInstance::BeginGeom("ghost", "ghost", 0), 0);
    EXPECT_EQ(lvlInstance::GetGeomSetCount(), 1);
    // The package was looked for once.
    std::string said = m_Console.Take();
    // If the name is found at the same place from both ends, it appears at most once.
    EXPECT_EQ(said.find("ghost.pkg"), said.rfind("ghost.pkg")) << said;
}

TEST_F(Instances, AHighModelWithoutMediumAndLowIsWarnedAbout) {
    // High and very low are present, but medium and low are missing.
    WritePackage("post", LodItems("post", {"H", "VL"}) + ShadersItem(1, 1));
    EXPECT_NE(lvlInstance::BeginGeom("post", "post", 0), 0);
    lvlInstance::EndGeom();
    EXPECT_EQ(m_Console.Take(), "Warning: post: Missing medium and low LOD's\n");
}

// Resetting the level empties the set table, and each round builds a new level before loading
// again.
TEST_F(Instances, TheTeardownForgetsTheSetsSoRepeatedLevelsDoNotGrowTheTable) {
    WritePackage("lamp", LodItems("lamp", {"H", "M"}) + ShadersItem(1, 1));
    for (int round = 0; round < 3; ++round) {
        lvlInstance::Create<lvlMatrixInstance>()->Init("lamp", Identity, 0);
        EXPECT_EQ(lvlInstance::GetGeomSetCount(), 1);
        m_Level.reset();
        EXPECT_EQ(lvlInstance::GetGeomSetCount(), 0);
        m_Level.reset(new GridLevel);
    }
}

// SetVariant reduces its argument by the set's variant count. With three variants, 7 gives variant
// 7 % 3 = 1 and passes on 7 / 3 = 2, while 2 gives variant 2 and passes on 0. A set with no
// variants, or no set at all, gives 0 and 0.
TEST_F(Instances, VariantsWrapByTheSetsCountAndAreZeroWithoutOne) {
    WritePackage("three", LodItems("three", {"H", "M"}) + ShadersItem(3, 2));
    WritePackage("none", LodItems("none", {"H", "M"}) + ShadersItem(0, 0));
    lvlInstance* three = lvlInstance::Create<lvlMatrixInstance>();
    three->Init("three", Identity, 0);
    lvlInstance* none = lvlInstance::Create<lvlMatrixInstance>();
    none->Init("none", Identity, 0);
    lvlInstance* missing = lvlInstance::Create<lvlMatrixInstance>();
    missing->Init("missing", Identity, 0);
    struct Case {
        lvlInstance* m_Instance;
        int m_Set;
        int m_Variant;
        int m_PassedOn;
    };
    const Case cases[] = {{three, 7, 1, 2}, {three, 2, 2, 0}, {none, 5, 0, 0}, {missing, 5, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.m_Instance->SetVariant(c.m_Set), c.m_PassedOn) << c.m_Set;
        EXPECT_EQ(c.m_Instance->GetVariant(), c.m_Variant) << c.m_Set;
    }
}

// The level of detail is chosen from depth minus radius, with the radius forced to 5 here. 205.5 -
// 5 = 200.5 gives 1, and exactly 200 gives 2. 100 gives 3 and 40 gives 4. A depth of 10000, or a
// ball 1000 to the side at depth 100, gives 0.
TEST_F(Instances, LevelOfDetailByDepthLessRadius) {
    WritePackage("ball", LodItems("ball", {"H", "M"}) + ShadersItem(1, 1));
    m_Viewport->Perspective(60.0f, 0.0f, 1.0f, 20000.0f);
    gfxSetCamera(At(0, 0, 0));
    lvlMatrixInstance* ball = lvlInstance::Create<lvlMatrixInstance>();
    ball->Init("ball", Identity, 0);
    lvlInstance::GetGeomSetAt(ball->GetGeomIndex())->m_Radius = 5.0f;
    struct Case {
        float m_Depth;
        float m_Side;
        int m_Lod;
    };
    const Case cases[] = {{205.5f, 0, 1}, {205.0f, 0, 2}, {105.0f, 0, 3}, {45.0f, 0, 4},
                          {10000.0f, 0, 0}, {100.0f, 1000.0f, 0}};
    for (const Case& c : cases) {
        // The camera looks down -z.
        ball->SetMatrix(At(c.m_Side, 0, -c.m_Depth));
        EXPECT_EQ(ball->ChooseLOD(*m_Viewport), c.m_Lod) << c.m_Depth << " " << c.m_Side;
    }
    // Level of detail 4 draws the high model and 1 draws the very low one.
    EXPECT_EQ(lvlInstance::ModelSlot(4), lvlGeomSet::High);
    EXPECT_EQ(lvlInstance::ModelSlot(1), lvlGeomSet::VeryLow);
}

// The compact instance keeps its position and a turn about y only. Row a (0.6, 0.3, 0.8) loses its
// y and becomes (0.6, 0, 0.8), already of length 1. Row b becomes straight up, and row c becomes
// (-0.8, 0, 0.6).
TEST_F(Instances, CompactInstancesKeepPositionAndTurnOnly) {
    lvlCompactInstance* compact = lvlInstance::Create<lvlCompactInstance>();
    Matrix34 any(Vector3(0.6f, 0.3f, 0.8f), Vector3(1, 2, 3), Vector3(4, 5, 6),
                 Vector3(7, 8, 9));
    compact->SetMatrix(any);
    Matrix34 scratch;
    ExpectMatrix(compact->GetMatrix(scratch),
                 Matrix34(Vector3(0.6f, 0, 0.8f), Vector3(0, 1, 0), Vector3(-0.8f, 0, 0.6f),
                          Vector3(7, 8, 9)),
                 "compact");
    EXPECT_FLOAT_EQ(compact->GetPosition().y, 8.0f);
}

// An instance passes when the camera lies on the side its row c points to. The compact's row c is
// +z, so a camera at z = 20 passes and one at z = 0 fails. With the switch off, or with
// INST_NO_FACING set, every camera passes.
TEST_F(Instances, FacingTestsOnlyWithTheSwitchOnAndTheFlagClear) {
    lvlCompactInstance* compact = lvlInstance::Create<lvlCompactInstance>();
    compact->SetMatrix(At(10, 0, 10));
    lvlMatrixInstance* matrix = lvlInstance::Create<lvlMatrixInstance>();
    Matrix34 turned(Vector3(0, 0, -1), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(10, 0, 10));
    matrix->SetMatrix(turned);
    struct Case {
        lvlInstance* m_Instance;
        Vector3 m_Camera;
        bool m_Switch;
        uint16_t m_Flags;
        bool m_Passes;
    };
    const Case cases[] = {
        {compact, Vector3(10, 0, 20), true, 0, true},
        {compact, Vector3(10, 0, 0), true, 0, false},
        {compact, Vector3(10, 0, 0), false, 0, true},
        {compact, Vector3(10, 0, 0), true, lvlInstance::INST_NO_FACING, true},
        // Row c points along +x.
        {matrix, Vector3(20, 0, 10), true, 0, true},
        {matrix, Vector3(0, 0, 10), true, 0, false},
    };
    for (const Case& c : cases) {
        lvlInstance::sm_FacingTests = c.m_Switch;
        c.m_Instance->SetFlags(uint16_t(lvlInstance::INST_BASE | c.m_Flags));
        EXPECT_EQ(c.m_Instance->PassesFacing(c.m_Camera), c.m_Passes)
            << c.m_Camera.x << " " << c.m_Camera.z;
    }
    // The switch is static and is put back so later tests see it off.
    lvlInstance::sm_FacingTests = 0;
}

// With flags 0, repeated calls alternate between two shared boxes: a, then b, then a again. Each
// box is as wide as the set's diameter, 2·√29. With flag 1, the set takes its own box from its
// matrix file: row a has length 4, so size.x is 4, and the same bound is returned on every call.
TEST_F(Instances, BoundsOfTheSetOrTheTwoSharedBoxesInTurn) {
    lvlMatrixInstance* none = lvlInstance::Create<lvlMatrixInstance>();
    EXPECT_EQ(none->GetBound(), nullptr);
    EXPECT_EQ(m_Console.Take(), "Error: m_GeomIndex == 0 in lvlInstance::GetBound()\n");

    WritePackage("crate", LodItems("crate", {"H", "M"}) + ShadersItem(1, 1));
    lvlMatrixInstance* crate = lvlInstance::Create<lvlMatrixInstance>();
    crate->Init("crate", Identity, 0);
    phBound* a = crate->GetBound();
    phBound* b = crate->GetBound();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(crate->GetBound(), a);
    EXPECT_EQ(a->Type, phBound::BOX);
    EXPECT_FLOAT_EQ(static_cast<phBoundBox*>(a)->Size.x, 2.0f * std::sqrt(29.0f));

    // A set that needs its bound takes the box of its matrix file.
    WritePackage("gate", LodItems("gate", {"H", "M"}) + ShadersItem(1, 1));
    Matrix34 box(Vector3(4, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
    ASSERT_TRUE(WriteWholeFile(m_Scratch.Path("geometry\\gate_bound.mtx"),
                               InstFile::MatrixBytes(box)));
    lvlMatrixInstance* gate = lvlInstance::Create<lvlMatrixInstance>();
    gate->Init("gate", Identity, 1);
    phBound* own = gate->GetBound();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Type, phBound::BOX);
    EXPECT_FLOAT_EQ(static_cast<phBoundBox*>(own)->Size.x, 4.0f);
    EXPECT_EQ(gate->GetBound(), own);
}

TEST_F(Instances, LoadBoundTakesTheTerrainUnlessToldNotToElseTheGeometry) {
    WriteGround();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WriteWholeFile(m_Scratch.Path("bound\\bad_bound.bnd"), "version: 9\n"));
    WritePackage("bad", LodItems("bad", {"H", "M"}) + ShadersItem(1, 1));
    struct Case {
        const char* m_Name;
        const char* m_Options;
        int m_Type;  // -1: none
        const char* m_Message;
    };
    // An empty message matches any output, because find of "" is 0.
    const Case cases[] = {
        {"ground", "", phBound::TERRAIN, ""},
        {"ground", "-noterrain", phBound::GEOMETRY, ""},
        {"bad", "", -1, "Error: Malformed bound :bad_bound\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name + std::string(c.m_Options));
        m_Level.reset();
        m_Level.reset(new GridLevel);
        UseOptions(c.m_Options);
        lvlMatrixInstance* instance = lvlInstance::Create<lvlMatrixInstance>();
        instance->Init(c.m_Name, Identity, 0);
        // Drops Init's messages so only those of LoadBound are checked.
        m_Console.Take();
        instance->LoadBound(c.m_Name);
        const lvlGeomSet* set = instance->GetGeomSet();
        ASSERT_NE(set, nullptr);
        if (c.m_Type < 0) {
            EXPECT_EQ(set->m_Bound, nullptr);
        } else {
            ASSERT_NE(set->m_Bound, nullptr);
            EXPECT_EQ(set->m_Bound->Type, c.m_Type);
        }
        std::string said = m_Console.Take();
        EXPECT_NE(said.find(c.m_Message), std::string::npos) << said;
    }
}

// The statics of the instance list share their set's terrain, each turned and placed its own
// way: theirs is the variant that works in its own frame. A quarter turn puts the flat square's
// local (x, 0, z) at (20 - z, 0, x): a capsule lying on it there is held up, one over the
// square's unturned place is not.
TEST_F(Instances, ACompactInstanceCollidesThroughTheTurnedTerrain) {
    WriteGround();
    ASSERT_FALSE(HasFatalFailure());
    Matrix34 placed;
    // The quarter turn places the square's local x in [0, 2] at world z in [0, 2], and its local z
    // at world x from 20 down to 18.
    lvlCompactInstance::Upright(Vector3(20, 0, 0), 0.0f, 1.0f, placed);
    lvlCompactInstance* ramp = lvlInstance::Create<lvlCompactInstance>();
    ASSERT_TRUE(ramp->Init("ground", placed, 0));
    ramp->LoadBound("ground");
    phBound* bound = ramp->GetGeomSet()->m_Bound;
    ASSERT_NE(bound, nullptr);
    // The compact instance gets the alternative terrain, and its GetBound(0) hands back that same
    // bound.
    EXPECT_EQ(bound->Type, phBound::TERRAIN_ALT);
    EXPECT_EQ(ramp->GetBound(0), bound);

    phBoundHotdog hotdog(0.2f, 0.6f);
    phCollider ground;
    ground.Init(bound, &placed);
    ground.SaveLastMatrix();
    struct Case {
        const char* m_What;
        Vector3 m_Centre;
        bool m_Held;
    };
    const Case cases[] = {
        {"on the turned square", Vector3(19.0f, 0.15f, 1.5f), true},
        {"over the unturned place", Vector3(21.0f, 0.15f, 1.5f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // Lying along x: the capsule's axis is its row b.
        Matrix34 lying(Vector3(0, -1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), c.m_Centre);
        phCollider capsule;
        capsule.Init(&hotdog, &lying);
        capsule.SaveLastMatrix();
        phIsect isects1[8];
        phIsect isects2[8];
        phImpact impacts[8];
        // Both intersection arrays and the impact array hold 8 entries, matching the two limits
        // passed in.
        int count = phCollision::CollideBounds(&hotdog, &capsule, bound, &ground, isects1,
                                               isects2, impacts, 8, 8, Vector3(0, 0, 0));
        if (!c.m_Held) {
            EXPECT_EQ(count, 0);
            continue;
        }
        ASSERT_GT(count, 0);
        for (int i = 0; i < count; ++i) {
            // The capsule's radius is 0.2 and its axis sits at height 0.15, so each impact is 0.2
            // - 0.15 = 0.05 deep. Its x lies within the turned square, between 18 and 20.
            EXPECT_NEAR(impacts[i].Normal.y, 1.0f, 1e-5f) << i;
            EXPECT_NEAR(impacts[i].Depth, 0.05f, 1e-4f) << i;
            EXPECT_GE(impacts[i].Position.x, 18.0f - 1e-4f) << i;
            EXPECT_LE(impacts[i].Position.x, 20.0f + 1e-4f) << i;
        }
    }
}

TEST_F(Instances, FacadesLoadShadowAndMaskCompanionsAndDrawThemAll) {
    // The front package holds the facade's own high model, a shadow high model, and all four mask
    // models.
    WritePackage("front", LodItems("front", {"H"}) + LodItems("shadow", {"H"}) +
                              LodItems("mask", {"H", "M", "L", "VL"}) + ShadersItem(1, 1));
    lvlFacadeInstance* facade = lvlInstance::Create<lvlFacadeInstance>();
    ASSERT_TRUE(facade->Init("front", At(0, 5, 0), 0));
    m_Console.Take();
    int main = facade->GetGeomIndex();
    // The shadow set and the mask set take the two indices right after the main set.
    EXPECT_EQ(facade->GetShadowSet(), main + 1);
    EXPECT_EQ(facade->GetMaskSet(), main + 2);
    EXPECT_TRUE(facade->GetFlags() & lvlInstance::INST_SHADOW);
    EXPECT_STREQ(lvlInstance::GetGeomNameAt(main + 2), "mask");
    // The main set lacks models: it takes the mask's radius (the same test geometry here).
    EXPECT_FLOAT_EQ(facade->GetGeomSet()->m_Radius, lvlInstance::GetGeomSetAt(main + 2)->m_Radius);

    struct Case {
        bool m_Probe;
        int m_Draws;
    };
    bool (*probe)(const Vector3&, float&) = [](const Vector3&, float& y) {
        y = 0.5f;
        return true;
    };
    // Without a ground probe, Draw(4) makes 2 draw calls. A probe that reports ground at y = 0.5
    // adds a third.
    for (const Case& c : {Case{false, 2}, Case{true, 3}}) {
        lvlFacadeInstance::sm_ProbeGround = c.m_Probe ? probe : nullptr;
        m_Device.Forget();
        facade->Draw(4);
        EXPECT_EQ(m_Device.CountOf("DrawIndexedPrimitive") + m_Device.CountOf("DrawPrimitive"),
                  c.m_Draws);
    }
    // The probe is static and is cleared for later tests.
    lvlFacadeInstance::sm_ProbeGround = nullptr;

    // A second facade of the package shares all three sets.
    lvlFacadeInstance* again = lvlInstance::Create<lvlFacadeInstance>();
    again->Init("front", Identity, 0);
    EXPECT_EQ(again->GetMaskSet(), main + 2);
    // The second facade adds no set, so the table still holds three.
    EXPECT_EQ(lvlInstance::GetGeomSetCount(), 3);
}

// Children load their packages from their own scratch folder, without a device.
namespace {

// Writes the items into p.pkg in the child's own scratch folder and loads set named set with the
// given flags. The 0 is reached only when loading raises no fatal error, and every child below is
// expected to stop with one.
int LoadInChild(const std::string& items, const char* set, int flags) {
    static ScratchDir scratch;
    datAssetManager::SetPath(scratch.Root().c_str());
    CreateDirectoryA(scratch.Path("geometry").c_str(), nullptr);
    WriteWholeFile(scratch.Path("geometry\\p.pkg"), "PKG3" + items);
    GridLevel level;
    lvlInstance::BeginGeom("p", set, flags);
    lvlInstance::EndGeom();
    return 0;
}

}  // namespace

TEST_CHILD(GeomNeedsBound) {
    // The set asks for a bound, but no p_bound is written.
    return LoadInChild(LodItems("p", {"H", "M"}) + ShadersItem(1, 1), "p", lvlInstance::GEOM_BOUND);
}

TEST_CHILD(GeomMissing) {
    // The items are named after q, but the set asked for is p.
    return LoadInChild(LodItems("q", {"H", "M"}) + ShadersItem(1, 1), "p", 0);
}

TEST_CHILD(GeomNoShaders) {
    // The package has models but no shaders item.
    return LoadInChild(LodItems("p", {"H", "M"}), "p", 0);
}

TEST_CHILD(GeomUnreadItem) {
    // The XL item is never read by the set.
    return LoadInChild(LodItems("p", {"H", "M", "XL"}) + ShadersItem(1, 1), "p", 0);
}

TEST_CHILD(GeomShaderPastTable) {
    // A packet names shader 2, but each variant has only 2 shaders, numbered 0 and 1.
    return LoadInChild(PackageItem("p_H", GeometryItem({0, 2})) + ShadersItem(1, 2), "p", 0);
}

TEST_CHILD(GeomManyVariants) {
    // 256 variants trips the check that variants stay under 256.
    return LoadInChild(LodItems("p", {"H", "M"}) + ShadersItem(256, 1), "p", 0);
}

TEST_CHILD(GeomTwoBegins) {
    static ScratchDir scratch;
    datAssetManager::SetPath(scratch.Root().c_str());
    CreateDirectoryA(scratch.Path("geometry").c_str(), nullptr);
    WriteWholeFile(scratch.Path("geometry\\p.pkg"), "PKG3" + LodItems("p", {"H", "M"}));
    GridLevel level;
    // A second BeginGeom comes before EndGeom.
    lvlInstance::BeginGeom("p", "p", 0);
    lvlInstance::BeginGeom("q", "q", 0);
    return 0;
}

namespace {

// Names may run to 127 characters; item names are asked for whole.
const std::string& LongSetName() {
    // 120 characters plus "_VL" makes 123, still under the limit of 127.
    static const std::string name(120, 'w');
    return name;
}

// The general heap has no room for the instance heap.
bool sRefuseInstanceHeap = false;

}  // namespace

TEST_CHILD(GeomLongName) {
    // With -assetDebug, each item name that is looked up is printed, which the test below searches
    // for whole.
    UseOptions("-assetDebug");
    return LoadInChild(LodItems("p", {"H", "M"}) + ShadersItem(1, 1), LongSetName().c_str(), 0);
}

TEST_CHILD(HeapWithoutMemory) {
    GridLevel level;
    // The first Allocate after the flag is set reaches the refused request.
    sRefuseInstanceHeap = true;
    lvlInstance::Allocate(16);
    return 0;
}

TEST_CHILD(GeomLoadWithoutPackage) {
    GridLevel level;
    lvlInstance::LoadGeom("p", 0);
    return 0;
}

TEST(InstanceFatal, GeometrySetsAreCheckedAsTheyLoad) {
    ExpectFatalChildren({
        {"GeomNeedsBound", "Object p needs a bound called p_bound"},
        {"GeomMissing", "p: Required object totally missing"},
        {"GeomNoShaders", "EndGeom: Missing shaders, or unread geometry in package"},
        {"GeomUnreadItem", "EndGeom: Missing shaders, or unread geometry in package"},
        {"GeomShaderPastTable", "EndGeom: Malformed geometry in package 'p'"},
        {"GeomManyVariants", "Assert(variants < 256) failed in [level/instgeom"},
        {"GeomTwoBegins", "Assert(!PKG) failed in [level/instgeom"},
        {"GeomLoadWithoutPackage", "Assert(PKG) failed in [level/instgeom"},
        {"HeapWithoutMemory",
         "lvlInstance::Allocate: no memory for the instance heap (2621440 bytes)"},
    });
}

TEST(InstanceFatal, ALongSetNameLooksForItsWholeItemNames) {
    ChildResult result = RunChild("GeomLongName");
    // No items match the long name, so the child exits with 1 after reporting the object missing.
    EXPECT_EQ(result.m_ExitCode, 1) << result.m_Output;
    for (const char* suffix : {"_H", "_M", "_L", "_VL"}) {
        EXPECT_NE(result.m_Output.find(" - " + LongSetName() + suffix + " [next = "),
                  std::string::npos)
            << suffix << "\n" << result.m_Output;
    }
    EXPECT_NE(result.m_Output.find(LongSetName() + ": Required object totally missing"),
              std::string::npos);
}

// Only the instance heap's request is refused, and only in the child that asks for it.
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    if (sRefuseInstanceHeap && size == lvlInstance::InstanceHeapSize) {
        return nullptr;
    }
    return malloc(size ? size : 1);
}
