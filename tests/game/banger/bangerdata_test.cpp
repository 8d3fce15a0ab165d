// Banger tuning records: reading the text and binary files, the lookup table and its memory
// of missing names, the collision bounds and their material, saving, and the banks.
#include "banger/bangerdata.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/toggle.h"
#include "bank/widgets.h"
#include "city/materialmgr.h"
#include "data/asset.h"
#include "phbound/boundbox.h"
#include "phbound/boundgeometry.h"
#include "phbound/boundhotdog.h"
#include "phbound/boundsphere.h"
#include "phcore/material.h"
#include "tests/game/banger/tuning.h"
#include "tests/support/child.h"
#include "tests/support/console.h"
#include "tests/support/scratch.h"

namespace {

// Compares each component as a float, with the expected value first.
void ExpectVector(const Vector3& expected, const Vector3& actual) {
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
}

// A scratch asset root with a live manager, and the game's material manager that the
// bounds take their default material from, as while a level is loaded.
class BangerData : public ::testing::Test {
protected:
    void SetUp() override {
        // The asset path points at the scratch root, so every tuning file a test writes there is
        // the one the manager reads.
        datAssetManager::SetPath(m_Scratch.Root().c_str());
        // The material manager is made before the data manager and removed after it, so the bounds
        // a record builds always find their default material.
        qvMaterialMgr::CreateInstance();
        m_Manager = std::make_unique<qvBangerDataManager>();
    }
    void TearDown() override {
        m_Manager.reset();
        qvMaterialMgr::DeleteInstance();
        // TearDown undoes SetUp in the reverse order and clears the asset path, so the next test
        // starts without this scratch root.
        datAssetManager::SetPath("");
    }
    void Write(const std::string& name, const Tuning& t) {
        // Writes the text form of the tuning, which keeps six decimals.
        WriteTuning(m_Scratch.Root(), name, TuningText(t));
    }
    void WriteBinary(const std::string& name, const Tuning& t) {
        // The folders are made before TuningBinary writes the raw floats to the record's full
        // path.
        tuning::MakeFolders(m_Scratch.Root(), "tune\\banger\\" + name);
        TuningBinary(t, TuningPath(name));
    }
    qvBangerData* Load(const std::string& name, const Tuning& t) {
        Write(name, t);
        // Lookup gives -1 for a name it refuses, and GetData(-1) gives null, so a refused file
        // comes back as nullptr.
        return m_Manager->GetData(m_Manager->Lookup(name.c_str()));
    }
    std::string TuningPath(const std::string& name) const {
        // A record named n lives at tune\banger\n.qvBangerData under the scratch root.
        return m_Scratch.Path("tune\\banger\\" + name + ".qvBangerData");
    }

    ScratchDir m_Scratch;
    std::unique_ptr<qvBangerDataManager> m_Manager;
};

// Every field of the record against the values it was written from.
void ExpectRecord(const Tuning& t, const qvBangerData& d) {
    EXPECT_EQ(t.AudioId, d.AudioId);
    ExpectVector(t.Size, d.Size);
    ExpectVector(t.CG, d.CG);
    // This stops the check before GlowOffset is indexed past the record's glow count.
    ASSERT_EQ(int(t.Glows.size()), d.NumGlows);
    for (size_t i = 0; i < t.Glows.size(); ++i) {
        ExpectVector(t.Glows[i], d.GlowOffset[i]);
    }
    EXPECT_FLOAT_EQ(t.Mass, d.Mass);
    EXPECT_FLOAT_EQ(t.Elasticity, d.Elasticity);
    EXPECT_FLOAT_EQ(t.Friction, d.Friction);
    EXPECT_FLOAT_EQ(t.ImpulseLimit2, d.ImpulseLimit2);
    EXPECT_EQ(t.SpinAxis, d.SpinAxis);
    EXPECT_EQ(t.Flash, d.Flash);
    EXPECT_EQ(t.NumParts, d.NumParts);
    EXPECT_EQ(t.InitialBlast, d.BirthRule.InitialBlast);
    EXPECT_EQ(t.BirthFlags, d.BirthRule.BirthFlags);
    // The birth rule's Position, Radius and Gravity are checked against the same fixed values for
    // every record.
    ExpectVector(Vector3(1.5f, 1.5f, 1.5f), d.BirthRule.Position);
    EXPECT_FLOAT_EQ(0.25f, d.BirthRule.Radius);
    EXPECT_FLOAT_EQ(-9.5f, d.BirthRule.Gravity);
    EXPECT_EQ(t.TexNumber, d.TexNumber);
    EXPECT_EQ(uint32_t(t.BillFlags), d.BillFlags);
    EXPECT_FLOAT_EQ(t.YRadius, d.YRadius);
    // A record without its tail falls back to ColliderId 0, CollisionPrim 0 and CollisionType 16,
    // whatever the Tuning holds.
    EXPECT_EQ(t.Tail ? t.ColliderId : 0, d.ColliderId);
    EXPECT_EQ(t.Tail ? t.CollisionPrim : 0, d.CollisionPrim);
    EXPECT_EQ(t.Tail ? t.CollisionType : 16, d.CollisionType);
}

TEST_F(BangerData, ReadsEveryFieldInTextAndBinaryForm) {
    Tuning full;
    Tuning cut;
    cut.Tail = false;
    cut.CollisionPrim = 0;
    Tuning oneGlow;
    oneGlow.NumGlowsLine = false;
    // With no NumGlows line, the record's glow count comes from the one glow listed: the test
    // expects NumGlows 1.
    oneGlow.Glows = {{0.25f, 0.5f, 0.75f}};
    struct Case {
        const char* m_Name;
        const Tuning& m_Tuning;
        bool m_Binary;
    } cases[] = {{"full", full, false},   {"cut", cut, false},    {"oneglow", oneGlow, false},
                 {"fullbin", full, true}, {"cutbin", cut, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        if (c.m_Binary) {
            WriteBinary(c.m_Name, c.m_Tuning);
        } else {
            Write(c.m_Name, c.m_Tuning);
        }
        qvBangerData* d = m_Manager->GetData(m_Manager->Lookup(c.m_Name));
        ASSERT_TRUE(d);
        ExpectRecord(c.m_Tuning, *d);
    }
}

TEST_F(BangerData, SavedRecordReadsBackEqual) {
    Tuning t;
    qvBangerData* d = Load("crate", t);
    ASSERT_TRUE(d);
    // These changes land in the file only through Save, and again reads them from there.
    d->Mass = 12.5f;
    d->BirthRule.InitialBlast = 44;
    d->GlowOffset[1] = Vector3(2.0f, -3.0f, 0.125f);
    d->CollisionType = 0x44;
    // Values that six decimals would lose.
    d->Friction = 0.123456789f;
    d->CG.y = 1e-30f;
    d->BirthRule.DRadius = 1e-7f;
    // Save writes the values in a form that keeps them exact: the three EXPECT_EQ below compare
    // bit for bit, not to six decimals.
    ASSERT_TRUE(d->Save());
    qvBangerData again;
    again.SetName("crate");
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(0.123456789f, again.Friction);
    EXPECT_EQ(1e-30f, again.CG.y);
    // DRadius is not part of ExpectRecord, so it is checked on its own.
    EXPECT_EQ(1e-7f, again.BirthRule.DRadius);
    t.Friction = 0.123456789f;
    t.CG.y = 1e-30f;
    t.Mass = 12.5f;
    t.InitialBlast = 44;
    t.Glows[1] = Vector3(2.0f, -3.0f, 0.125f);
    t.CollisionType = 0x44;
    ExpectRecord(t, again);
    // The saved text starts with a type line, then the record's block opening with AudioId.
    const std::string head = "type: a\nqvBangerData {\n  AudioId 7\n";
    EXPECT_EQ(head, ReadWholeFile(TuningPath("crate")).substr(0, head.size()));
}

TEST_F(BangerData, LookupReadsEachNameOnceAndRemembersMissingOnes) {
    Write("crate", Tuning());
    int16_t first = m_Manager->Lookup("crate");
    // The first name read takes index 0.
    EXPECT_EQ(0, first);
    // Once the file is gone, the same index still comes back, so the name was read only the first
    // time.
    DeleteFileA(TuningPath("crate").c_str());
    EXPECT_EQ(first, m_Manager->Lookup("crate"));

    EXPECT_EQ(-1, m_Manager->Lookup("barrel"));
    Write("barrel", Tuning());
    // A name once found missing stays missing, even after its file appears, and it takes no entry:
    // NumEntries stays 1.
    EXPECT_EQ(-1, m_Manager->Lookup("barrel"));
    EXPECT_EQ(1, m_Manager->NumEntries);

    Write("crate_BREAK01", Tuning());
    // A part name is the base name joined to the suffix by an underscore, "crate_BREAK01", and it
    // takes the next index, 1.
    int16_t part = m_Manager->Lookup("crate", "BREAK01");
    EXPECT_EQ(1, part);
    EXPECT_STREQ("crate_BREAK01", m_Manager->GetData(part)->GetName());
    // Each record's Index matches the slot that it fills in the table.
    EXPECT_EQ(part, m_Manager->GetData(part)->Index);
    EXPECT_EQ(m_Manager.get(), m_Manager->GetData(part)->GetParent());
    // Indexes past NumEntries, and negative ones, give null.
    EXPECT_EQ(nullptr, m_Manager->GetData(2));
    EXPECT_EQ(nullptr, m_Manager->GetData(-1));
}

// A missing name must not leave a half-read record behind for the next one.
TEST_F(BangerData, RefusedFileLeavesNoTraceInTheTable) {
    Tuning bad;
    bad.Mass = 0.0f;
    Write("bad", bad);
    ConsoleCapture console;
    // A Mass of 0 is refused, and the message names the file and the field.
    EXPECT_EQ(-1, m_Manager->Lookup("bad"));
    EXPECT_NE(std::string::npos, console.Take().find("bad.qvBangerData: Mass 0 is outside"));
    Tuning good;
    good.Tail = false;
    qvBangerData* d = Load("good", good);
    ASSERT_TRUE(d);
    // The refused record took no slot, so the next good one still gets index 0.
    EXPECT_EQ(0, d->Index);
    ExpectRecord(good, *d);
}

// The bank's "Load" reads a live record again: a file refused then leaves it as it was.
TEST_F(BangerData, ARefusedReloadLeavesTheRecordAsItWas) {
    Tuning t;
    qvBangerData* d = Load("crate", t);
    ASSERT_TRUE(d);
    Tuning spoilt;
    // In binary, the spoilt record has a NaN mass; in text, the mass is 60, but the InitialBlast
    // of 500 is still outside 0 to 100. The single glow also differs from t's glows.
    spoilt.Mass = NAN;
    spoilt.Glows = {{1.0f, 1.0f, 1.0f}};
    spoilt.InitialBlast = 500;
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        if (binary) {
            WriteBinary("crate", spoilt);
        } else {
            // The text form has no way to write NaN, so the text pass spoils the record only
            // through its other fields.
            spoilt.Mass = 60.0f;
            Write("crate", spoilt);
        }
        ConsoleCapture console;
        // Load on the live record fails, and every field, glows included, keeps the values t was
        // read with.
        EXPECT_FALSE(d->Load());
        ExpectRecord(t, *d);
    }
}

// Values no arithmetic can use, and values the bank's sliders or the level's part tables
// cannot take: refused by name, not left to end the program later.
TEST_F(BangerData, ValuesNoPropOrBankCanTakeAreRefusedByFieldAndRange) {
    // The spoil functions are plain function pointers, which cannot capture, so the infinity comes
    // in as their float argument.
    const float inf = INFINITY;
    struct Case {
        const char* m_Name;
        const char* m_Message;
        void (*m_Spoil)(Tuning&, float);
    } cases[] = {
        {"nanmass", "Mass (not finite) is outside", [](Tuning& t, float) { t.Mass = NAN; }},
        {"negativemass", "Mass -1 is outside", [](Tuning& t, float) { t.Mass = -1.0f; }},
        {"tinymass", "Mass 9.9999461e-41 is outside 1.17549e-38 to",
         [](Tuning& t, float) { t.Mass = 1e-40f; }},
        {"infsize", "Size (not finite)", [](Tuning& t, float v) { t.Size.y = v; }},
        {"negativesize", "Size -0.5 is outside 0 to 150",
         [](Tuning& t, float) { t.Size.x = -0.5f; }},
        {"widesize", "Size 150.000015 is outside 0 to 150",
         [](Tuning& t, float) { t.Size.z = std::nextafter(150.0f, 200.0f); }},
        {"infcg", "CG (not finite)", [](Tuning& t, float v) { t.CG.z = -v; }},
        {"nanglow", "GlowOffset (not finite)", [](Tuning& t, float) { t.Glows[1].x = NAN; }},
        {"infelasticity", "Elasticity (not finite)", [](Tuning& t, float v) { t.Elasticity = v; }},
        {"springy", "Elasticity 5.5 is outside 0 to 5",
         [](Tuning& t, float) { t.Elasticity = 5.5f; }},
        {"nanfriction", "Friction (not finite)", [](Tuning& t, float) { t.Friction = NAN; }},
        {"inflimit", "ImpulseLimit2 (not finite)", [](Tuning& t, float v) { t.ImpulseLimit2 = v; }},
        {"negativelimit", "ImpulseLimit2 -1 is outside 0 to",
         [](Tuning& t, float) { t.ImpulseLimit2 = -1.0f; }},
        {"negativeradius", "YRadius -0.1", [](Tuning& t, float) { t.YRadius = -0.1f; }},
        {"wideradius", "YRadius 101 is outside 0 to 100",
         [](Tuning& t, float) { t.YRadius = 101.0f; }},
        {"collider", "ColliderId 10001 is outside -10000 to 10000",
         [](Tuning& t, float) { t.ColliderId = 10001; }},
        {"manyparts", "NumParts 100 is outside 0 to 99",
         [](Tuning& t, float) { t.NumParts = 100; }},
        {"blast", "InitialBlast 101 is outside 0 to 100",
         [](Tuning& t, float) { t.InitialBlast = 101; }},
        // The fill that the bank's 32-bit toggle cannot bind, and the value that its
        // "Don't Light Object" turns into it.
        {"fillbill", "BillFlags -842150451 (0xCDCDCDCD)",
         [](Tuning& t, float) { t.BillFlags = int(0xCDCDCDCDu); }},
        {"nearfillbill", "BillFlags -842150579 (0xCDCDCD4D)",
         [](Tuning& t, float) { t.BillFlags = int(0xCDCDCD4Du); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Tuning t;
        c.m_Spoil(t, inf);
        // Raw floats: the text form has no spelling for the values that are not finite.
        WriteBinary(c.m_Name, t);
        ConsoleCapture console;
        EXPECT_EQ(-1, m_Manager->Lookup(c.m_Name));
        // Each message starts with the file name, so it says which record held which bad field.
        EXPECT_NE(std::string::npos,
                  console.Take().find(std::string(c.m_Name) + ".qvBangerData: " + c.m_Message));
    }
    // No refused file took an entry.
    EXPECT_EQ(0, m_Manager->NumEntries);
}

// The shape by CollisionPrim; every shape answers with its own material, which carries the
// record's surface values.
TEST_F(BangerData, BoundsByShapeCarryTheRecordsMaterial) {
    WriteTetraBound(m_Scratch.Root(), "statue_bound");
    struct Case {
        const char* m_Name;
        int m_Prim;
        int m_Type;  // -1: no bound
    } cases[] = {{"statue", 0, phBound::GEOMETRY}, {"bust", 0, -1},       {"box", 1, phBound::BOX},
                 {"pole", 2, phBound::HOTDOG},     {"ball", 3, phBound::SPHERE}, {"ghost", 4, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Tuning t;
        t.CollisionPrim = c.m_Prim;
        qvBangerData* d = Load(c.m_Name, t);
        ASSERT_TRUE(d);
        phBound* bound = d->GetBound();
        if (c.m_Type < 0) {
            EXPECT_EQ(nullptr, bound);
            continue;
        }
        ASSERT_TRUE(bound);
        EXPECT_EQ(c.m_Type, bound->Type);
        EXPECT_EQ(1, bound->GetNumMaterials());
        phMaterial* material = bound->GetMaterial(0);
        // A single material answers for every index, so index 3 gives the same object as index 0.
        EXPECT_EQ(material, bound->GetMaterial(3));
        EXPECT_FLOAT_EQ(t.Elasticity, material->Elasticity);
        EXPECT_FLOAT_EQ(t.Friction, material->Friction);
        // Setting friction and elasticity on the bound changes that shared material directly.
        bound->SetFriction(0.125f);
        bound->SetElasticity(0.375f);
        EXPECT_FLOAT_EQ(0.125f, material->Friction);
        EXPECT_FLOAT_EQ(0.375f, material->Elasticity);
        // Read again (the bank's "Load"), the file's surface reaches the bound once more.
        ASSERT_TRUE(d->Load());
        EXPECT_FLOAT_EQ(t.Friction, material->Friction);
        // After the reload, the bound itself reports 0.5 for both values.
        EXPECT_FLOAT_EQ(0.5f, bound->GetFriction());
        EXPECT_FLOAT_EQ(0.5f, bound->GetElasticity());
        switch (c.m_Type) {
        case phBound::GEOMETRY:
            // Moved by -CG: the tetrahedron's corner at the origin is now at (0, -0.25, 0).
            ExpectVector(Vector3(0.0f, -0.25f, 0.0f), bound->BoxMin);
            ExpectVector(Vector3(1.0f, 0.75f, 1.0f), bound->BoxMax);
            break;
        case phBound::BOX:
            // A box lies on the origin with half of each Size component on either side: a Size of
            // (1, 2, 0.5) gives ±(0.5, 1, 0.25).
            ExpectVector(Vector3(-0.5f, -1.0f, -0.25f), bound->BoxMin);
            ExpectVector(Vector3(0.5f, 1.0f, 0.25f), bound->BoxMax);
            break;
        case phBound::HOTDOG:
            // The expected hotdog has radius 0.4 and length 2.
            EXPECT_FLOAT_EQ(0.4f, static_cast<phBoundHotdog*>(bound)->Radius);
            EXPECT_FLOAT_EQ(2.0f, static_cast<phBoundHotdog*>(bound)->Length);
            break;
        case phBound::SPHERE:
            EXPECT_FLOAT_EQ(0.4f, bound->RadiusAroundCentroid);
            break;
        }
    }
}

TEST_CHILD(HotdogWithoutRadius) {
    ScratchDir scratch;
    datAssetManager::SetPath(scratch.Root().c_str());
    Tuning t;
    t.CollisionPrim = 2;
    // A hotdog with a YRadius of 0 is expected to end the program, not to be refused.
    t.YRadius = 0.0f;
    WriteTuning(scratch.Root(), "pole", TuningText(t));
    qvBangerDataManager manager;
    manager.Lookup("pole");
    return 0;
}

TEST_CHILD(TooManyTypes) {
    ScratchDir scratch;
    datAssetManager::SetPath(scratch.Root().c_str());
    std::string text = TuningText(Tuning());
    qvBangerDataManager manager;
    // This writes NUM_BANGER_TYPES + 1 files, one more than the table holds. Each lookup must
    // return its own index i; otherwise the child returns 2 rather than failing the NumEntries
    // assertion.
    for (int i = 0; i <= qvBangerDataManager::NUM_BANGER_TYPES; ++i) {
        std::string name = "t" + std::to_string(i);
        WriteTuning(scratch.Root(), name, text);
        if (manager.Lookup(name.c_str()) != i) return 2;
    }
    return 0;
}

TEST_CHILD(SecondManager) {
    qvBangerDataManager first;
    qvBangerDataManager second;
    return 0;
}

TEST_CHILD(NegativeGlowCount) {
    ScratchDir scratch;
    datAssetManager::SetPath(scratch.Root().c_str());
    std::string text = TuningText(Tuning());
    // "NumGlows 2" is 10 characters long; replacing it gives a negative count, which is expected
    // to be fatal with its range in the message.
    text.replace(text.find("NumGlows 2"), 10, "NumGlows -2");
    WriteTuning(scratch.Root(), "crate", text);
    qvBangerDataManager manager;
    manager.Lookup("crate");
    return 0;
}

TEST(BangerDataFatal, BrokenLimitsEndTheProgram) {
    ExpectFatalChildren({
        {"HotdogWithoutRadius", "YRadius != 0.0f"},
        {"TooManyTypes", "NumEntries < NUM_BANGER_TYPES"},
        {"SecondManager", "Already have qvBangerDataManager"},
        {"NegativeGlowCount", "NumGlows -2 is outside 0 to 32767"},
    });
}

// A bank that keeps its widgets by title, so that a test can work them as a user would.
class TitledBank : public bkBank {
public:
    struct Button : bkButton {
        explicit Button(datCallback cb) : bkButton(cb) {}
        // Runs the button's callback as a press would.
        void Press() { m_Callback.Call(0); }
    };
    struct Slider : bkSlider {
        Slider(bkSliderValue* value, datCallback cb) : bkSlider(value, cb) {}
        void Enter(const char* text) {
            // Sets the bound value from text, then runs the callback, as typing into the slider
            // would.
            m_Value->SetFromText(text);
            m_Callback.Call(0);
        }
    };
    struct Combo : bkCombo {
        Combo(int32_t* value, int count, datCallback cb) : bkCombo(value, count, 0, cb) {}
        void Choose(int index) {
            // Moves the combo to index, then runs its callback, as picking an entry would.
            SetIndex(index);
            m_Callback.Call(0);
        }
    };

    void GetConfig(bool*, int*, int*, int*, int*) override {}
    void SetConfig(bool, int, int, int, int) override {}
    bkButton* AddButton(const char* title, datCallback cb) override {
        return Keep(title, new Button(cb));
    }
    bkSlider* AddSlider(const char* title, bkSliderValue* value, datCallback cb) override {
        return Keep(title, new Slider(value, cb));
    }
    bkToggle* AddToggle(const char* title, uint8_t* value, uint8_t mask, datCallback cb) override {
        return Keep(title, new bkToggle(value, mask, cb));
    }
    bkToggle* AddToggle(const char* title, uint32_t* value, uint32_t mask,
                        datCallback cb) override {
        return Keep(title, new bkToggle(value, mask, cb));
    }
    bkToggle* AddToggle(const char* title, uint8_t* value, datCallback cb) override {
        return Keep(title, new bkToggle(value, cb));
    }
    bkCombo* AddCombo(const char* title, int32_t* value, int count, const char**, int,
                      datCallback cb) override {
        return Keep(title, new Combo(value, count, cb));
    }
    bkGroup* PushGroup(const char* title, bool open) override {
        return Keep(title, new bkGroup(open));
    }
    // Groups are not nested here, so PopGroup has nothing to return.
    bkGroup* PopGroup() override { return nullptr; }
    using bkBank::AddButton;
    using bkBank::AddSlider;
    using bkBank::AddToggle;

    template <class W>
    W* Keep(const char* title, W* widget) {
        AddWidget(widget);
        // The titles grow to match NumWidgets, and the new widget's title goes into the last
        // position.
        m_Titles.resize(NumWidgets);
        m_Titles[NumWidgets - 1] = title;
        // A title added again replaces the earlier widget in the map, so Find always gets the
        // latest one.
        m_Objects[title] = widget;
        return widget;
    }
    // The widget last added under the title, as the class it was made as.
    template <class W>
    W* Find(const std::string& title) {
        // The void pointer is cast back to the W it is asked for, so the caller must name the
        // class the widget was made as; at() throws for a title that was never added.
        return static_cast<W*>(m_Objects.at(title));
    }
    std::vector<std::string> Titles() const {
        // NumWidgets can fall when a bank swaps out a record's widgets while m_Titles keeps its
        // length, so only the first NumWidgets titles are current.
        return std::vector<std::string>(m_Titles.begin(), m_Titles.begin() + NumWidgets);
    }

    std::vector<std::string> m_Titles;
    std::map<std::string, void*> m_Objects;
};

// Textures are numbered 1 to 10 but the slider runs 0 to 9: the bank starts from none, also
// for a record that Save wrote with texture 10.
TEST_F(BangerData, RecordBankListsItsWidgetsAndStartsWithoutATexture) {
    Tuning t;
    t.TexNumber = 10;
    qvBangerData* d = Load("crate", t);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->Save());
    qvBangerData saved;
    saved.SetName("crate");
    ASSERT_TRUE(saved.Load());
    // The saved file keeps texture 10.
    EXPECT_EQ(10, saved.TexNumber);
    TitledBank bank;
    saved.AddWidgets(&bank);
    std::vector<std::string> titles = bank.Titles();
    const std::vector<std::string> head = {
        "crate.qvBangerData", "Save", "Load", "crate", "Mass", "Size X", "Size Y", "Size Z",
        "Elasticity", "Friction", "ImpulseLimit2", "TexNumber", "YRadius", "Driveable",
        "Don't Light Object", "CollisionPrim", "ColliderId", "Birth Rule"};
    ASSERT_GE(titles.size(), head.size());
    EXPECT_EQ(head, std::vector<std::string>(titles.begin(), titles.begin() + head.size()));
    // Opening the bank resets TexNumber to 0, because the slider's 0 to 9 range has no place for
    // 10.
    EXPECT_EQ(0, saved.TexNumber);
}

// The shared "CollisionPrim" slider changes the record's code but not its bound: resizing
// must follow the bound's real shape, and a record without a bound must be left alone.
TEST_F(BangerData, SlidersResizeAndRetuneTheBoundItReallyHas) {
    Tuning boxTuning;
    boxTuning.CollisionPrim = 1;
    qvBangerData* box = Load("box", boxTuning);
    ASSERT_TRUE(box && box->GetBound());
    TitledBank bank;
    box->AddWidgets(&bank);
    // The slider changes the record's code to 3, but the bound stays the box it was built as.
    bank.Find<TitledBank::Slider>("CollisionPrim")->Enter("3");
    EXPECT_EQ(3, box->CollisionPrim);
    box->Size = Vector3(2.0f, 4.0f, 6.0f);
    // The YRadius slider resizes the bound by its real shape, a box, so BoxMax becomes half the
    // new Size: (1, 2, 3).
    bank.Find<TitledBank::Slider>("YRadius")->Enter("0.5");
    ASSERT_EQ(phBound::BOX, box->GetBound()->Type);
    ExpectVector(Vector3(1.0f, 2.0f, 3.0f), box->GetBound()->BoxMax);
    bank.Find<TitledBank::Slider>("Friction")->Enter("2.5");
    // Friction from the slider reaches the material, and elasticity stays at the file's value.
    EXPECT_FLOAT_EQ(2.5f, box->GetBound()->GetMaterial(0)->Friction);
    EXPECT_FLOAT_EQ(boxTuning.Elasticity, box->GetBound()->GetMaterial(0)->Elasticity);

    Tuning noBound;
    noBound.CollisionPrim = 0;
    qvBangerData* bare = Load("bare", noBound);
    ASSERT_TRUE(bare);
    ASSERT_EQ(nullptr, bare->GetBound());
    TitledBank bareBank;
    bare->AddWidgets(&bareBank);
    // A record without a bound still takes values from the sliders, and nothing tries to resize a
    // bound.
    bareBank.Find<TitledBank::Slider>("Elasticity")->Enter("1.5");
    bareBank.Find<TitledBank::Slider>("YRadius")->Enter("0.5");
    EXPECT_FLOAT_EQ(1.5f, bare->Elasticity);
}

// A CollisionType of 205 is a set of bits like any other, whether the file gave it or the
// "Driveable" toggle made it: the record's bank opens over it when the record is chosen.
TEST_F(BangerData, CollisionTypesOf205OpenTheRecordsBank) {
    Tuning read;
    read.CollisionType = 205;
    ASSERT_TRUE(Load("crate", read));
    Tuning toggled;
    // Toggling Driveable once turns this value back into 205.
    toggled.CollisionType = 205 ^ qvBangerData::DRIVEABLE;
    ASSERT_TRUE(Load("barrel", toggled));
    TitledBank bank;
    m_Manager->AddWidgets(&bank);
    auto* combo = bank.Find<TitledBank::Combo>("Banger Data");
    combo->Choose(0);
    // The manager's own four widgets come first, so the chosen record's bank title sits at index
    // 4.
    EXPECT_EQ("crate.qvBangerData", bank.Titles()[4]);
    combo->Choose(1);
    bank.Find<bkToggle>("Driveable")->Toggle();
    // The toggle has flipped the Driveable bit on barrel, giving 205.
    EXPECT_EQ(205, m_Manager->GetData(1)->CollisionType);
    combo->Choose(0);
    combo->Choose(1);
    // Choosing crate and then barrel again reopens barrel's bank over its 205.
    EXPECT_EQ("barrel.qvBangerData", bank.Titles()[4]);
}

TEST_F(BangerData, ChoosingARecordReplacesTheLastOnesWidgets) {
    Load("crate", Tuning());
    Load("barrel", Tuning());
    TitledBank bank;
    m_Manager->AddWidgets(&bank);
    const std::vector<std::string> own = {"ImpulseLimitMultiplier", "MassMultiplier",
                                          "TuneBangers", "Banger Data"};
    // Before any record is chosen, the bank holds only the manager's own four widgets.
    EXPECT_EQ(own, bank.Titles());
    auto* combo = bank.Find<TitledBank::Combo>("Banger Data");
    combo->Choose(1);
    EXPECT_EQ("barrel.qvBangerData", bank.Titles()[4]);
    int widgets = bank.NumWidgets;
    combo->Choose(0);
    // Choosing another record replaces the previous record's widgets instead of adding to them;
    // both records have the same fields, so the count stays the same.
    EXPECT_EQ(widgets, bank.NumWidgets);
    std::vector<std::string> titles = bank.Titles();
    EXPECT_EQ("crate.qvBangerData", titles[4]);
    EXPECT_EQ(own, std::vector<std::string>(titles.begin(), titles.begin() + 4));
}

}  // namespace
