// Birth rules: the spawning of one particle from the side random stream, the text block and
// the parameter tree.
#include "effects/birthrule.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "bank/bank.h"
#include "data/asset.h"
#include "data/stream.h"
#include "data/token.h"
#include "effects/ptx.h"
#include "tests/support/child.h"
#include "tests/support/console.h"
#include "tests/support/scratch.h"
#include "vector/random.h"

namespace {

// Every field of the rule set to a value of its own that "%f" writes exactly.
void FillAll(ovBirthRule& r) {
    r.Position = Vector3(1, 2, 3);
    r.PositionVar = Vector3(0.5f, 0.25f, 0.125f);
    r.Velocity = Vector3(-4, 5, -6);
    r.VelocityVar = Vector3(7, 8, 9);
    r.Life = 1.5f;
    r.LifeVar = 0.75f;
    r.Mass = 2.5f;
    r.MassVar = 0.5f;
    r.Radius = 3.25f;
    r.RadiusVar = 0.0625f;
    r.Drag = 0.375f;
    r.DragVar = 0.03125f;
    r.Damp = 0.875f;
    r.DampVar = 0.25f;
    r.DRadius = 0.015625f;
    r.DRadiusVar = 0.5f;
    r.DAlpha = -12;
    r.DAlphaVar = 6;
    r.DRotation = 9;
    r.DRotationVar = 4;
    r.InitialBlast = 33;
    r.SpewRate = 12.5f;
    r.SpewTimeLimit = 4.0f;
    r.Gravity = -3.5f;
    r.TexFrameStart = 1;
    r.TexFrameEnd = 3;
    r.BirthFlags = 0x13;
    r.Height = -2.75f;
    r.Intensity = 0.5f;
    // The colour bytes packed into one integer are 10 | 20 << 8 | 30 << 16 | 250 << 24, which the
    // tree test looks for, while a spawned sprite carries them as 0xFA0A141E, with Color[3] in the
    // high byte ahead of bytes 0 to 2.
    r.Color[0] = 10;
    r.Color[1] = 20;
    r.Color[2] = 30;
    r.Color[3] = 250;
}

// The fields in the text block, then the six that only the parameter tree holds.
std::string TextFields(const ovBirthRule& r) {
    // Four vectors and twenty scalars, so 24 fields in 32 values, are joined with "%g" and grouped
    // by '|'. One string comparison then checks every field, but only to six significant digits.
    char text[1024];
    snprintf(text, sizeof(text),
             "%g %g %g|%g %g %g|%g %g %g|%g %g %g|%g %g %g %g %g %g %g %g %g|%d %d %d %d %d|"
             "%g %g %g|%d %d %d",
             r.Position.x, r.Position.y, r.Position.z, r.PositionVar.x, r.PositionVar.y,
             r.PositionVar.z, r.Velocity.x, r.Velocity.y, r.Velocity.z, r.VelocityVar.x,
             r.VelocityVar.y, r.VelocityVar.z, r.Life, r.Mass, r.MassVar, r.Radius, r.RadiusVar,
             r.Drag, r.DragVar, r.DRadius, r.DRadiusVar, r.DAlpha, r.DAlphaVar, r.DRotation,
             r.DRotationVar, r.InitialBlast, r.SpewRate, r.SpewTimeLimit, r.Gravity,
             r.TexFrameStart, r.TexFrameEnd, r.BirthFlags);
    return text;
}

// LifeVar, Damp, DampVar, Height, Intensity and the four colour bytes. A fresh rule gives "0 1 0 0
// 1 255 255 255 255".
std::string TreeOnlyFields(const ovBirthRule& r) {
    char text[256];
    snprintf(text, sizeof(text), "%g %g %g %g %g %d %d %d %d", r.LifeVar, r.Damp, r.DampVar,
             r.Height, r.Intensity, r.Color[0], r.Color[1], r.Color[2], r.Color[3]);
    return text;
}

// Creates tune\effects under the scratch root and points the asset manager there, so that Save and
// Load of a rule named "dust" use tune\effects\dust.ovBirthRule. TearDown points it back at "." so
// that later tests do not look inside the removed scratch folder.
class BirthRuleFiles : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryA(m_Scratch.Path("tune").c_str(), nullptr);
        CreateDirectoryA(m_Scratch.Path("tune\\effects").c_str(), nullptr);
        datAssetManager::SetPath(m_Scratch.Root().c_str());
    }
    void TearDown() override { datAssetManager::SetPath("."); }

    std::string WriteBlock(ovBirthRule& rule, int indent) {
        std::string path = m_Scratch.Path("block.txt");
        Stream* stream = StreamCreate(path.c_str());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions
        // returning void.
        EXPECT_NE(stream, nullptr);
        TokenReader writer(path.c_str(), stream);
        rule.WriteText(&writer, indent);
        StreamClose(stream);
        return ReadWholeFile(path);
    }
    // The block is followed by "next", and the token after ReadText must be exactly that
    // four-letter word. This shows ReadText took the whole block and nothing past it.
    void ReadBlock(ovBirthRule& rule, const std::string& text) {
        std::string path = m_Scratch.Path("read.txt");
        WriteWholeFile(path, text);
        Stream* stream = StreamOpen(path.c_str());
        ASSERT_NE(stream, nullptr);
        TokenReader reader(path.c_str(), stream);
        rule.ReadText(&reader);
        EXPECT_EQ(reader.GetToken(m_Token, sizeof(m_Token)), 4) << "what follows the block";
        EXPECT_STREQ(m_Token, "next");
        StreamClose(stream);
    }

    char m_Token[64] = "";
    ConsoleCapture m_Console;
    ScratchDir m_Scratch;
};

TEST_F(BirthRuleFiles, TheTextBlockHoldsTwentyFourFieldsAndReadsBackByPosition) {
    ovBirthRule written;
    FillAll(written);
    std::string text = WriteBlock(written, 0);
    // Checks the header line of 12 characters plus the Position line of 37, which is the label,
    // three "%f" values split by tabs, and a trailing space.
    EXPECT_EQ(text.substr(0, 49), "BirthRule {\nPosition 1.000000\t2.000000\t3.000000 \n");
    EXPECT_NE(text.find("\nLife 1.500000 \nMass 2.500000 \n"), std::string::npos);
    EXPECT_NE(text.find("\nDAlpha -12 \n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 17), "\nBirthFlags 19 \n}");
    for (const char* absent : {"LifeVar", "Damp ", "DampVar", "Height", "Intensity", "Color"}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
    // The header line plus one line for each of the 24 fields; the closing brace ends without a
    // newline.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);

    std::string indented = WriteBlock(written, 3);
    EXPECT_EQ(indented.substr(0, 15), "BirthRule {\n   ");
    EXPECT_NE(indented.find("\n   SpewRate 12.500000 \n"), std::string::npos);
    // The closing brace takes the indent too, though the header "BirthRule {" does not.
    EXPECT_EQ(indented.substr(indented.size() - 6), " \n   }");

    struct Case {
        const char* m_Why;
        std::string m_Text;
    };
    // The first "Life" in the text is the Life label itself, since no earlier label contains it.
    // If the read still matches, values are taken by position and labels are ignored.
    std::string relabelled = text;
    relabelled.replace(relabelled.find("Life"), 4, "Xyzw");
    const Case cases[] = {{"as written", text}, {"indented", indented}, {"other labels", relabelled}};
    for (const Case& c : cases) {
        ovBirthRule read;
        // LifeVar is not in the block, so the 7 must survive the read. That is why the expected
        // tree string has its leading "0" replaced by "7".
        read.LifeVar = 7.0f;
        ReadBlock(read, c.m_Text + "\nnext");
        EXPECT_EQ(TextFields(read), TextFields(written)) << c.m_Why;
        EXPECT_EQ(TreeOnlyFields(read), TreeOnlyFields(ovBirthRule())
                                            .replace(0, 1, "7")) << c.m_Why << ": kept";
    }
}

TEST_F(BirthRuleFiles, TheParameterTreeHoldsAllThirtyFields) {
    ovBirthRule saved;
    saved.SetName("dust");
    FillAll(saved);
    ASSERT_TRUE(saved.Save());
    std::string text = ReadWholeFile(m_Scratch.Path("tune\\effects\\dust.ovBirthRule"));
    ASSERT_FALSE(text.empty());
    const char* order[] = {"Position", "PositionVar", "Velocity", "VelocityVar", "Life",
                           "LifeVar", "Mass", "MassVar", "Radius", "RadiusVar", "Drag", "DragVar",
                           "Damp", "DampVar", "DRadius", "DRadiusVar", "DAlpha", "DAlphaVar",
                           "DRotation", "DRotationVar", "InitialBlast", "SpewRate",
                           "SpewTimeLimit", "Gravity", "TexFrameStart", "TexFrameEnd",
                           "BirthFlags", "Height", "Intensity", "Color"};
    size_t at = 0;
    for (const char* name : order) {
        // Spaces on both sides keep "Position" from matching "PositionVar". Starting each search
        // after the last match makes the names appear in this order.
        size_t found = text.find(std::string(" ") + name + " ", at);
        ASSERT_NE(found, std::string::npos) << name << " in order";
        at = found + 1;
    }
    EXPECT_NE(text.find(" Color " + std::to_string(10 | 20 << 8 | 30 << 16 | 250 << 24)),
              std::string::npos) << "the colour as one integer\n" << text;

    ovBirthRule loaded;
    loaded.SetName("dust");
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(TextFields(loaded), TextFields(saved));
    EXPECT_EQ(TreeOnlyFields(loaded), TreeOnlyFields(saved));
}

// A value the rule's bank cannot show is refused by file, field and range, and the rule keeps
// what it held; what lies inside loads.
TEST_F(BirthRuleFiles, ValuesOutsideTheirSlidersAreRefusedAndTheRuleIsKept) {
    // Ranges are inclusive: the case giving Damp 1, Gravity 30, DAlpha -64 and Height -10000
    // loads. 1e39 overflows a float, so it is reported as not finite. The BirthFlags value
    // 0xCDCDCDED differs from the fill only in bit 0x20, above the five toggled bits, so it loads.
    struct Case {
        const char* m_Fields;
        const char* m_Message;  // empty: loads
    } cases[] = {
        {"Damp 2", "r.ovBirthRule: Damp 2 is outside 0 to 1"},
        {"Intensity 1e39", "r.ovBirthRule: Intensity (not finite) is outside 0 to 1"},
        {"Life -1e39", "r.ovBirthRule: Life (not finite) is outside 0 to 10000"},
        {"Gravity -30.5", "r.ovBirthRule: Gravity -30.5 is outside -30 to 30"},
        {"PositionVar 0 -0.5 0", "r.ovBirthRule: PositionVar -0.5 is outside 0 to 10000"},
        {"DAlpha 65", "r.ovBirthRule: DAlpha 65 is outside -64 to 64"},
        {"TexFrameEnd -1", "r.ovBirthRule: TexFrameEnd -1 is outside 0 to 64"},
        {"Damp 1 Gravity 30 DAlpha -64 Height -10000", ""},
        // The fill 0xCDCDCDCD, which the bank's 32-bit toggles cannot bind, and values that
        // its toggles (the low five bits) turn into it; a bit that no toggle flips keeps
        // the value clear of it.
        {"BirthFlags -842150451", "r.ovBirthRule: BirthFlags -842150451 (0xCDCDCDCD)"},
        {"BirthFlags -842150435", "r.ovBirthRule: BirthFlags -842150435 (0xCDCDCDDD)"},
        {"BirthFlags -842150464", "r.ovBirthRule: BirthFlags -842150464 (0xCDCDCDC0)"},
        {"BirthFlags -842150419", ""},
        {"BirthFlags 19", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Fields);
        // Every case overwrites the same file, so each Load sees only its own fields.
        WriteWholeFile(m_Scratch.Path("tune\\effects\\r.ovBirthRule"),
                       std::string("type: a\novBirthRule {\n  ") + c.m_Fields + "\n}\n");
        ovBirthRule rule;
        rule.SetName("r");
        FillAll(rule);
        // A second filled rule to compare against, since a refused load must leave the loaded
        // rule's 30 fields unchanged.
        ovBirthRule before;
        FillAll(before);
        // Taking the console output here means the text taken after Load holds only this case's
        // messages.
        m_Console.Take();
        bool loads = *c.m_Message == 0;
        EXPECT_EQ(loads, rule.Load());
        if (!loads) {
            EXPECT_NE(m_Console.Take().find(c.m_Message), std::string::npos);
            EXPECT_EQ(TextFields(rule), TextFields(before));
            EXPECT_EQ(TreeOnlyFields(rule), TreeOnlyFields(before));
        }
    }
}

// Keeps the sliders it makes by title, so that a test can step them as a user would.
struct SliderBank : bkBank {
    void GetConfig(bool*, int*, int*, int*, int*) override {}
    void SetConfig(bool, int, int, int, int) override {}
    // Overriding one AddSlider would hide the base class's other overloads, so the using
    // declaration brings them back. A second slider with the same title replaces the first in the
    // map.
    bkSlider* AddSlider(const char* title, bkSliderValue* value, datCallback cb) override {
        bkSlider* slider = bkBank::AddSlider(title, value, cb);
        m_Sliders[title] = slider;
        return slider;
    }
    using bkBank::AddSlider;

    std::map<std::string, bkSlider*> m_Sliders;
};

// A colour byte of 205 is a colour like any other, whether the file gave it or the rule's own
// slider stepped onto it: the rule's bank opens over it.
TEST_F(BirthRuleFiles, ColourBytesOf205OpenTheBank) {
    // One integer over the four bytes: 205 each.
    WriteWholeFile(m_Scratch.Path("tune\\effects\\r.ovBirthRule"),
                   "type: a\novBirthRule {\n  Color -842150451\n}\n");
    ovBirthRule rule;
    rule.SetName("r");
    ASSERT_TRUE(rule.Load());
    for (uint8_t byte : rule.Color) {
        EXPECT_EQ(205, byte);
    }
    SliderBank loaded;
    // Opening widgets over bytes of 205 must not fail; no slider is stepped here.
    rule.AddWidgets(&loaded);

    // Stepping from 204 lands on 205 (one step adds 1). A new bank opened on 205 must step on to
    // 206, so 205 is an ordinary value both ways.
    rule.Color[0] = 204;
    SliderBank before;
    rule.AddWidgets(&before);
    before.m_Sliders.at("Red")->GetValue()->Increment();
    EXPECT_EQ(205, rule.Color[0]);
    SliderBank reopened;
    rule.AddWidgets(&reopened);
    reopened.m_Sliders.at("Red")->GetValue()->Increment();
    EXPECT_EQ(206, rule.Color[0]);
}

// Values that six decimals would lose or round to zero are written so that they read back.
TEST_F(BirthRuleFiles, TinyAndLongValuesReadBackExactly) {
    ovBirthRule written;
    written.SetName("fine");
    FillAll(written);
    // With six decimals, 1e-7 would print as 0.000000 and 1234.56789f would lose digits. 1e-45f
    // rounds to the smallest positive float, a subnormal.
    written.Mass = 1e-7f;
    written.LifeVar = 0.123456789f;
    written.Position.x = 1234.56789f;
    written.DRadius = 1e-30f;
    written.Damp = 1e-45f;
    auto expectSame = [](const ovBirthRule& a, const ovBirthRule& b) {
        // Compared directly as well, because TextFields' "%g" keeps only six significant digits
        // and could hide a difference.
        EXPECT_EQ(a.Mass, b.Mass);
        EXPECT_EQ(a.LifeVar, b.LifeVar);
        EXPECT_EQ(a.Position.x, b.Position.x);
        EXPECT_EQ(a.DRadius, b.DRadius);
        EXPECT_EQ(a.Damp, b.Damp);
        EXPECT_EQ(TextFields(a), TextFields(b));
        EXPECT_EQ(TreeOnlyFields(a), TreeOnlyFields(b));
    };
    ASSERT_TRUE(written.Save());
    ovBirthRule loaded;
    loaded.SetName("fine");
    ASSERT_TRUE(loaded.Load());
    expectSame(written, loaded);

    ovBirthRule read;
    FillAll(read);
    // LifeVar and Damp are not in the text block, so they are copied over. That lets expectSame
    // compare everything else.
    read.LifeVar = written.LifeVar;
    read.Damp = written.Damp;
    ReadBlock(read, WriteBlock(written, 2) + "\nnext");
    expectSame(written, read);
}

TEST(BirthRule, StartsWithItsDefaults) {
    ovBirthRule r;
    // Defaults include Life, Mass and Radius of 1 and Gravity -9.8; the tree-only fields default
    // to Damp and Intensity of 1 and an all-255 colour.
    EXPECT_EQ(TextFields(r), "0 0 0|0 0 0|0 0 0|0 0 0|1 1 0 1 0 0 0 0 0|0 0 0 0 0|0 0 -9.8|0 0 0");
    EXPECT_EQ(TreeOnlyFields(r), "0 1 0 0 1 255 255 255 255");
    EXPECT_STREQ(r.ClassName(), "ovBirthRule");
    EXPECT_STREQ(r.Directory(), "tune/effects");
}

// Spawning draws from the side stream only: the sequence everyone else sees is the same with
// and without a burst between.
TEST(BirthRule, BurstsLeaveTheMainRandomSequenceAlone) {
    ovBirthRule rule;
    FillAll(rule);
    ovParticles system;
    system.Init(16, 2, 2, 4, nullptr);
    system.SetBirthRule(&rule);
    int plain[8], withBurst[8];
    // RandomReset restarts the main sequence, so both runs of eight draws start from the same
    // point.
    RandomReset();
    for (int& r : plain) {
        r = RandomNext();
    }
    RandomReset();
    for (int i = 0; i < 8; ++i) {
        if (i == 3) {
            system.Blast(10, false);
        }
        withBurst[i] = RandomNext();
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(plain[i], withBurst[i]) << i;
    }
    // And the side stream goes on: the next burst is not a copy of the last.
    system.Blast(1, false);
    // Velocity x is drawn from the side stream. Equal values in neighbouring particles would show
    // the stream starting over at each burst.
    EXPECT_NE(system.Particle(10).m_Velocity.x, system.Particle(9).m_Velocity.x);
}

// The side stream as the generator makes it, from its state at program start.
struct SideStream {
    uint32_t m_Seed = 0;
    int Next() {
        // 214013 and 2531011 are the well-known multiplier and increment of the MSVC rand
        // generator, and the result keeps 15 bits, 0 to 32767. From seed 0, the first Next gives
        // 2531011 >> 16 = 38.
        m_Seed = m_Seed * 214013u + 2531011u;
        return int((m_Seed >> 16) & 0x7FFF);
    }
    // 3.0517578e-5 is 1/32768, so Float lies in [0, 1). Varied therefore stays within half the
    // variation on either side; a draw of 16384 returns the value unchanged.
    float Float() { return float(Next()) * 3.0517578e-5f; }
    float Varied(float value, float variation) { return value + (Float() - 0.5f) * variation; }
};

int Mismatch(const char* field, double got, double expected) {
    if (got == expected) {
        return 0;
    }
    // "%.9g" prints enough digits to tell any two floats apart.
    printf("%s: %.9g, expected %.9g\n", field, got, expected);
    return 1;
}

// A fresh process, so that the side stream is where the generator starts it.
TEST_CHILD(SpawnDrawOrder) {
    ovBirthRule r;
    FillAll(r);
    SideStream side;
    int wrong = 0;
    // Both passes draw from one side stream, the second continuing where the first stopped. Each
    // expected value is drawn in the order Spawn must draw it.
    for (bool cycling : {false, true}) {
        r.BirthFlags = cycling ? ovBirthRule::CycleFrames : 0;
        ParticleRecord p;
        ParticleSprite s;
        r.Spawn(p, s);
        wrong += Mismatch("velocity x", p.m_Velocity.x, side.Varied(-4, 7));
        wrong += Mismatch("velocity y", p.m_Velocity.y, side.Varied(5, 8));
        wrong += Mismatch("velocity z", p.m_Velocity.z, side.Varied(-6, 9));
        wrong += Mismatch("inverse mass", p.m_InvMass, 1.0f / side.Varied(2.5f, 0.5f));
        wrong += Mismatch("life", p.m_Life, side.Varied(1.5f, 0.75f));
        wrong += Mismatch("drag", p.m_Drag, side.Varied(0.375f, 0.03125f));
        wrong += Mismatch("damping", p.m_Damp, side.Varied(0.875f, 0.25f));
        // With CycleFrames the frame is TexFrameStart and no draw is made, so every later expected
        // value shifts by one draw. Otherwise the frame spans TexFrameStart to TexFrameEnd: a draw
        // of 38 gives 1 + 38 % 3 = 3.
        wrong += Mismatch("frame", s.m_Frame, cycling ? 1 : 1 + side.Next() % 3);
        wrong += Mismatch("radius", s.m_Radius, side.Varied(3.25f, 0.0625f));
        wrong += Mismatch("position x", s.m_Position.x, side.Varied(1, 0.5f));
        wrong += Mismatch("position y", s.m_Position.y, side.Varied(2, 0.25f));
        wrong += Mismatch("position z", s.m_Position.z, side.Varied(3, 0.125f));
        wrong += Mismatch("radius change", p.m_DRadius, side.Varied(0.015625f, 0.5f));
        // The varied value is truncated toward zero as an int, then narrowed to eight bits.
        wrong += Mismatch("alpha change", p.m_DAlpha, int8_t(int(side.Varied(-12, 6))));
        wrong += Mismatch("rotation change", p.m_DRotation, int8_t(int(side.Varied(9, 4))));
        wrong += Mismatch("flags", s.m_Flags, r.BirthFlags);
        wrong += Mismatch("first frame", p.m_FirstFrame, 1);
        wrong += Mismatch("last frame", p.m_LastFrame, 3);
        wrong += Mismatch("rotation", s.m_Rotation, 0);
        wrong += Mismatch("colour", s.m_Color, 0xFA0A141Eu);
        wrong += Mismatch("alpha", p.m_Alpha, 250);
        wrong += Mismatch("gravity", p.m_Gravity, -3.5f);
        wrong += Mismatch("ground", s.m_GroundHeight, -2.75f);
    }
    printf("%d wrong\n", wrong);
    // A nonzero exit, together with the printed count, lets the parent test see the failure and
    // its details.
    return wrong ? 2 : 0;
}

TEST(BirthRule, SpawnDrawsEachValueFromTheSideStreamInItsOrder) {
    ChildResult result = RunChild("SpawnDrawOrder");
    EXPECT_EQ(result.m_ExitCode, 0) << result.m_Output;
    EXPECT_NE(result.m_Output.find("0 wrong"), std::string::npos) << result.m_Output;
}

void RedHook(ParticleRecord& p, ParticleSprite& s) {
    p.m_Red = 1;
    s.m_Radius = 42.0f;
}

TEST(BirthRule, MassesOfZeroOrLessFallWithoutDragAndTheHookHasTheLastWord) {
    ovBirthRule r;
    ParticleRecord p;
    ParticleSprite s;
    // A mass of zero or below gives an inverse mass of 0 rather than a division by it.
    for (float mass : {0.0f, -1.0f}) {
        r.Mass = mass;
        r.Spawn(p, s);
        EXPECT_EQ(p.m_InvMass, 0.0f) << mass;
    }
    // The hook runs after Spawn sets the radius, so its 42 is what remains.
    r.m_SpawnHook = RedHook;
    r.Spawn(p, s);
    EXPECT_EQ(p.m_Red, 1);
    EXPECT_EQ(s.m_Radius, 42.0f);
}

}  // namespace
