// Damaged birth rules, as the text block that banger files embed and as parameter-tree files
// in text and binary: each is read and refused, or ends the program with the tokenizer's
// message; none faults, hangs or reads past its file. A rule that is taken opens its bank and
// reads back the same after it is written.
#include "effects/birthrule.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "data/asset.h"
#include "data/parser.h"
#include "data/stream.h"
#include "data/token.h"
#include "tests/support/child.h"
#include "tests/support/mutation.h"
#include "tests/support/scratch.h"

namespace {

const int Mutants = 1000;

// Blocks as WriteText gives them, unindented and indented.
const char* const Seeds[] = {
    "BirthRule {\n"
    "Position 1.500000\t-2.000000\t9999.500000 \n"
    "PositionVar 0.000000\t0.000000\t0.000000 \n"
    "Velocity 0.000000\t5.000000\t0.000000 \n"
    "VelocityVar 1.000000\t1.000000\t1.000000 \n"
    "Life 1.000000 \n"
    "Mass 1.000000 \n"
    "MassVar 1.000000 \n"
    "Radius 1.000000 \n"
    "RadiusVar 1.000000 \n"
    "Drag 1.000000 \n"
    "DragVar 1.000000 \n"
    "DRadius 1.000000 \n"
    "DRadiusVar 1.000000 \n"
    "DAlpha 3 \n"
    "DAlphaVar 3 \n"
    "DRotation 3 \n"
    "DRotationVar 3 \n"
    "InitialBlast 3 \n"
    "SpewRate 2.500000 \n"
    "SpewTimeLimit 0.000000 \n"
    "Gravity -9.800000 \n"
    "TexFrameStart 0 \n"
    "TexFrameEnd 3 \n"
    "BirthFlags 19 \n"
    "}",
    "BirthRule {\n"
    "    Position 1.500000\t-2.000000\t9999.500000 \n"
    "    PositionVar 0.000000\t0.000000\t0.000000 \n"
    "    Velocity 0.000000\t5.000000\t0.000000 \n"
    "    VelocityVar 1.000000\t1.000000\t1.000000 \n"
    "    Life 1.000000 \n"
    "    Mass 1.000000 \n"
    "    MassVar 1.000000 \n"
    "    Radius 1.000000 \n"
    "    RadiusVar 1.000000 \n"
    "    Drag 1.000000 \n"
    "    DragVar 1.000000 \n"
    "    DRadius 1.000000 \n"
    "    DRadiusVar 1.000000 \n"
    "    DAlpha 3 \n"
    "    DAlphaVar 3 \n"
    "    DRotation 3 \n"
    "    DRotationVar 3 \n"
    "    InitialBlast 3 \n"
    "    SpewRate 2.500000 \n"
    "    SpewTimeLimit 0.000000 \n"
    "    Gravity -9.800000 \n"
    "    TexFrameStart 0 \n"
    "    TexFrameEnd 3 \n"
    "    BirthFlags 19 \n"
    "    }"};

// Every slider's range, as the bank shows it; a value is an integer when the range says so.
struct FieldRange {
    const char* m_Name;
    int m_Count;  // 3 for a vector
    double m_Min;
    double m_Max;
    bool m_Integer;
};

const FieldRange Ranges[] = {
    {"Position", 3, -10000, 10000, false},  {"PositionVar", 3, 0, 10000, false},
    {"Velocity", 3, -10000, 10000, false},  {"VelocityVar", 3, 0, 10000, false},
    {"Life", 1, 0, 10000, false},           {"LifeVar", 1, 0, 10000, false},
    {"Mass", 1, 0, 10000, false},           {"MassVar", 1, 0, 10000, false},
    {"Radius", 1, 0, 10000, false},         {"RadiusVar", 1, 0, 10000, false},
    {"Drag", 1, 0, 10000, false},           {"DragVar", 1, 0, 10000, false},
    {"Damp", 1, 0, 1, false},               {"DampVar", 1, 0, 1, false},
    {"DRadius", 1, 0, 10, false},           {"DRadiusVar", 1, 0, 10, false},
    {"DAlpha", 1, -64, 64, true},           {"DAlphaVar", 1, 0, 64, true},
    {"DRotation", 1, -64, 64, true},        {"DRotationVar", 1, 0, 64, true},
    {"InitialBlast", 1, 0, 100, true},      {"SpewRate", 1, 0, 1000, false},
    {"SpewTimeLimit", 1, 0, 15, false},     {"Gravity", 1, -30, 30, false},
    {"TexFrameStart", 1, 0, 64, true},      {"TexFrameEnd", 1, 0, 64, true},
    {"Height", 1, -10000, 10000, false},    {"Intensity", 1, 0, 1, false},
};

// Per field: each end and just past it, and for floats the non-finite and the tiny values.
struct EdgeValue {
    const char* m_Field;
    int m_Count;
    std::string m_Text;
    bool m_Inside;
};

std::string Number(double value, bool integer) {
    char text[48];
    snprintf(text, sizeof(text), integer ? "%.0f" : "%.9g", value);
    return text;
}

const std::vector<EdgeValue>& EdgeValues() {
    static std::vector<EdgeValue> edges;
    if (edges.empty()) {
        for (const FieldRange& r : Ranges) {
            double below = r.m_Integer ? r.m_Min - 1 : std::nextafter(float(r.m_Min), -FLT_MAX);
            double above = r.m_Integer ? r.m_Max + 1 : std::nextafter(float(r.m_Max), FLT_MAX);
            edges.push_back({r.m_Name, r.m_Count, Number(r.m_Min, r.m_Integer), true});
            edges.push_back({r.m_Name, r.m_Count, Number(r.m_Max, r.m_Integer), true});
            edges.push_back({r.m_Name, r.m_Count, Number(below, r.m_Integer), false});
            edges.push_back({r.m_Name, r.m_Count, Number(above, r.m_Integer), false});
            if (!r.m_Integer) {
                for (const char* outside : {"1e39", "-1e39", "3.5e38"}) {
                    edges.push_back({r.m_Name, r.m_Count, outside, false});
                }
                double tiny[] = {1e-7, 1.17549435e-38, 1e-45};
                for (double t : tiny) {
                    edges.push_back({r.m_Name, r.m_Count, Number(r.m_Min + t, false), true});
                }
            }
        }
        // The bank's fill pattern over the flags, as it is and one toggle from it, beside a
        // bit that no toggle flips; and over the four colour bytes, which take it.
        edges.push_back({"BirthFlags", 1, "-842150451", false});
        edges.push_back({"BirthFlags", 1, "-842150435", false});
        edges.push_back({"BirthFlags", 1, "-842150419", true});
        edges.push_back({"Color", 1, "-842150451", true});
    }
    return edges;
}

std::string EdgeFile(const EdgeValue& e) {
    std::string values = e.m_Text;
    for (int i = 1; i < e.m_Count; ++i) {
        values = "0 " + values;
    }
    return "type: a\novBirthRule {\n  " + std::string(e.m_Field) + " " + values + "\n}\n";
}

const ScratchDir& Scratch() {
    static ScratchDir scratch;
    static bool made = false;
    if (!made) {
        CreateDirectoryA(scratch.Path("tune").c_str(), nullptr);
        CreateDirectoryA(scratch.Path("tune\\effects").c_str(), nullptr);
        datAssetManager::SetPath(scratch.Root().c_str());
        made = true;
    }
    return scratch;
}

struct PlainBank : bkBank {
    void GetConfig(bool*, int*, int*, int*, int*) override {}
    void SetConfig(bool, int, int, int, int) override {}
};

bool SameValues(ovBirthRule& a, ovBirthRule& b) {
    return memcmp(static_cast<ovBirthValues*>(&a), static_cast<ovBirthValues*>(&b),
                  sizeof(ovBirthValues)) == 0;
}

// The bank opens over the values, and the block written from them reads back the same.
bool TakenRuleIsSound(ovBirthRule& rule, std::string& why) {
    std::string path = Scratch().Path("again.txt");
    Stream* out = StreamCreate(path.c_str());
    TokenReader writer(path.c_str(), out);
    rule.WriteText(&writer, 2);
    StreamClose(out);
    Stream* in = StreamOpen(path.c_str());
    TokenReader reader(path.c_str(), in);
    // The fields the block leaves out keep their values.
    ovBirthRule again;
    static_cast<ovBirthValues&>(again) = rule;
    again.ReadText(&reader);
    StreamClose(in);
    if (!SameValues(rule, again)) {
        why = "the written block reads back otherwise";
        return false;
    }
    PlainBank bank;
    rule.AddWidgets(&bank);
    return true;
}

bool ReadBlockMutant(int index, std::string& why) {
    static const std::vector<std::string> seeds(std::begin(Seeds), std::end(Seeds));
    std::string path = Scratch().Path("rule.txt");
    WriteWholeFile(path, Mutant(seeds, index));
    Stream* stream = StreamOpen(path.c_str());
    if (!stream) {
        return true;
    }
    TokenReader reader(path.c_str(), stream);
    ovBirthRule rule;
    rule.ReadText(&reader);
    StreamClose(stream);
    return !rule.ValuesInRange("rule.txt") || TakenRuleIsSound(rule, why);
}

// A full rule saved by the parameter tree, in text and binary.
const std::vector<std::string>& TreeSeeds() {
    static std::vector<std::string> seeds;
    if (seeds.empty()) {
        // The rule is saved into the scratch asset root, which must stand first.
        const ScratchDir& scratch = Scratch();
        ovBirthRule rule;
        rule.SetName("seed");
        rule.Position = Vector3(1.5f, -2.0f, 9999.5f);
        rule.LifeVar = 0.25f;
        rule.Damp = 0.5f;
        rule.Height = -3.0f;
        rule.Intensity = 0.75f;
        rule.DAlpha = -5;
        rule.TexFrameEnd = 3;
        rule.BirthFlags = 0x13;
        for (bool binary : {false, true}) {
            datParser parser(rule.ClassName());
            rule.DeclareFields(parser);
            parser.Save(rule.Directory(), "seed", rule.ClassName(), binary);
            seeds.push_back(ReadWholeFile(scratch.Path("tune\\effects\\seed.ovBirthRule")));
        }
    }
    return seeds;
}

// The random mutants, then every field at and just past each end of its range.
bool LoadTreeMutant(int index, std::string& why) {
    const std::vector<EdgeValue>& edges = EdgeValues();
    for (const std::string& seed : TreeSeeds()) {
        if (seed.empty()) {
            why = "a seed rule was not saved";
            return false;
        }
    }
    bool edge = index >= Mutants;
    std::string file = edge ? EdgeFile(edges[index - Mutants]) : Mutant(TreeSeeds(), index);
    WriteWholeFile(Scratch().Path("tune\\effects\\m.ovBirthRule"), file);
    ovBirthRule rule;
    rule.SetName("m");
    bool loaded = rule.Load();
    if (edge && loaded != edges[index - Mutants].m_Inside) {
        why = std::string(loaded ? "taken: " : "refused: ") + file;
        return false;
    }
    if (!loaded) {
        return true;
    }
    ovBirthRule again;
    again.SetName("m");
    if (!rule.Save() || !again.Load() || !SameValues(rule, again)) {
        why = "the saved rule reads back otherwise: " + file;
        return false;
    }
    return TakenRuleIsSound(rule, why);
}

}  // namespace

TEST_CHILD(MutateBirthText) { return RunMutantsInChild(Mutants, ReadBlockMutant); }

TEST(BirthTextMutation, DamagedBlocksReadOrEndWithTheTokenizersMessage) {
    RunMutation("MutateBirthText", Mutants, {"Expected integer.", "Expected float."}, 4);
}

TEST_CHILD(MutateBirthTree) {
    return RunMutantsInChild(Mutants + int(EdgeValues().size()), LoadTreeMutant);
}

TEST(BirthTextMutation, DamagedTreesLoadSoundlyOrEndWithTheTokenizersMessage) {
    RunMutation("MutateBirthTree", Mutants + int(EdgeValues().size()),
                {"Expected integer.", "Expected float.", "Expected Vector3.",
                 "unknown version string"},
                4);
}
