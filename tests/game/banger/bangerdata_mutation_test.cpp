// Damaged banger tuning files, text and binary: each loads into a sound record, is refused
// with the reader's message, or ends the program with the tokenizer's or the reader's fatal
// text; none faults, hangs or reads past its file. A record that loads opens its bank and
// reads back the same after it is saved.
#include "banger/bangerdata.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "data/asset.h"
#include "phbound/bound.h"
#include "tests/game/banger/tuning.h"
#include "tests/support/child.h"
#include "tests/support/mutation.h"
#include "tests/support/scratch.h"

namespace {

const int Mutants = 1000;

const ScratchDir& TuningRoot() {
    static ScratchDir scratch;
    static bool made = false;
    if (!made) {
        tuning::MakeFolders(scratch.Root(), "tune\\banger\\m");
        datAssetManager::SetPath(scratch.Root().c_str());
        made = true;
    }
    return scratch;
}

// A box record, a record that stops after YRadius without the glow count, a hotdog, and
// the binary form of the first and the last.
const std::vector<std::string>& Seeds() {
    static std::vector<std::string> seeds;
    if (seeds.empty()) {
        Tuning box;
        box.CollisionPrim = 1;
        Tuning cut;
        cut.Tail = false;
        cut.NumGlowsLine = false;
        cut.Glows = {{0.0f, 1.0f, 0.0f}};
        Tuning hotdog;
        hotdog.CollisionPrim = 2;
        seeds = {TuningText(box), TuningText(cut), TuningText(hotdog),
                 TuningBinary(box, TuningRoot().Path("seed1.bin")),
                 TuningBinary(hotdog, TuningRoot().Path("seed2.bin"))};
    }
    return seeds;
}

// Values at and just past the ends of what the bank and the tables take, non-finite and
// tiny ones, and the bank's fill pattern and its neighbours; each says whether the record
// must load.
struct EdgeCase {
    void (*m_Set)(Tuning&);
    bool m_Loads;
};

const EdgeCase Edges[] = {
    {[](Tuning& t) { t.TexNumber = 10; }, true},
    {[](Tuning& t) { t.TexNumber = -3; }, true},
    {[](Tuning& t) { t.NumParts = 99; }, true},
    {[](Tuning& t) { t.NumParts = 100; }, false},
    {[](Tuning& t) { t.NumParts = 32767; }, false},
    {[](Tuning& t) { t.Mass = 1e-7f; }, true},
    {[](Tuning& t) { t.Mass = FLT_MIN; }, true},
    {[](Tuning& t) { t.Mass = 1e-40f; }, false},
    {[](Tuning& t) { t.Mass = FLT_MAX; }, true},
    {[](Tuning& t) { t.Size.x = 150.0f; }, true},
    {[](Tuning& t) { t.Size.y = std::nextafter(150.0f, FLT_MAX); }, false},
    {[](Tuning& t) { t.Size.z = -1e-30f; }, false},
    {[](Tuning& t) { t.Elasticity = 5.0f; }, true},
    {[](Tuning& t) { t.Elasticity = std::nextafter(5.0f, FLT_MAX); }, false},
    {[](Tuning& t) { t.Friction = -1e-30f; }, false},
    {[](Tuning& t) { t.Friction = 1e-30f; }, true},
    {[](Tuning& t) { t.ImpulseLimit2 = -1e-30f; }, false},
    {[](Tuning& t) { t.ImpulseLimit2 = FLT_MAX; }, true},
    {[](Tuning& t) { t.YRadius = 100.0f; }, true},
    {[](Tuning& t) { t.YRadius = std::nextafter(100.0f, FLT_MAX); }, false},
    {[](Tuning& t) { t.ColliderId = 10000; }, true},
    {[](Tuning& t) { t.ColliderId = 10001; }, false},
    {[](Tuning& t) { t.ColliderId = -10001; }, false},
    {[](Tuning& t) { t.CG.x = 1e-38f; }, true},
    {[](Tuning& t) { t.Glows[0].y = 0.123456789f; }, true},
    {[](Tuning& t) { t.InitialBlast = 100; }, true},
    {[](Tuning& t) { t.InitialBlast = 101; }, false},
    {[](Tuning& t) { t.InitialBlast = -1; }, false},
    {[](Tuning& t) { t.CollisionType = 205; }, true},
    {[](Tuning& t) { t.BillFlags = int(0xCDCDCDCDu); }, false},
    {[](Tuning& t) { t.BillFlags = int(0xCDCDCD4Du); }, false},
    {[](Tuning& t) { t.BillFlags = int(0xCDCDCDCCu); }, true},
};
const int EdgeCount = int(sizeof(Edges) / sizeof(Edges[0]));

// The edge cases in text and in binary; the test files' text has six decimals, so only the
// binary form is sure to hold the value.
std::string EdgeFile(int edge) {
    Tuning t;
    t.CollisionPrim = 1;
    Edges[edge / 2].m_Set(t);
    return edge % 2 ? TuningBinary(t, TuningRoot().Path("edge.bin")) : TuningText(t);
}

struct PlainBank : bkBank {
    void GetConfig(bool*, int*, int*, int*, int*) override {}
    void SetConfig(bool, int, int, int, int) override {}
};

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

template <typename T>
bool Same(const T& a, const T& b) {
    return memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameRecord(const qvBangerData& a, const qvBangerData& b) {
    bool same = a.AudioId == b.AudioId && Same(a.Size, b.Size) && Same(a.CG, b.CG) &&
                a.NumGlows == b.NumGlows && Same(a.Mass, b.Mass) &&
                Same(a.Elasticity, b.Elasticity) && Same(a.Friction, b.Friction) &&
                Same(a.ImpulseLimit2, b.ImpulseLimit2) && a.SpinAxis == b.SpinAxis &&
                a.Flash == b.Flash && a.NumParts == b.NumParts &&
                Same<ovBirthValues>(a.BirthRule, b.BirthRule) && a.TexNumber == b.TexNumber &&
                a.BillFlags == b.BillFlags && Same(a.YRadius, b.YRadius) &&
                a.ColliderId == b.ColliderId && a.CollisionPrim == b.CollisionPrim &&
                a.CollisionType == b.CollisionType;
    for (int i = 0; same && i < a.NumGlows; ++i) {
        same = Same(a.GlowOffset[i], b.GlowOffset[i]);
    }
    return same;
}

// The random mutants, then the edge cases.
bool ReadMutant(int index, std::string& why) {
    const ScratchDir& root = TuningRoot();
    bool edge = index >= Mutants;
    WriteTuning(root.Root(), "m", edge ? EdgeFile(index - Mutants) : Mutant(Seeds(), index));
    qvBangerDataManager manager;
    qvBangerData* d = manager.GetData(manager.Lookup("m"));
    bool raw = edge && (index - Mutants) % 2 == 1;
    if (raw && (d != nullptr) != Edges[(index - Mutants) / 2].m_Loads) {
        why = d ? "edge case taken" : "edge case refused";
        return false;
    }
    if (!d) {
        return true;
    }
    qvBangerData again;
    again.SetName("m");
    if (!d->Save() || !again.Load() || !SameRecord(*d, again)) {
        why = "the saved record reads back otherwise";
        return false;
    }
    PlainBank bank;
    d->AddWidgets(&bank);
    bool good = d->NumGlows >= 0 && d->Mass > 0.0f && std::isfinite(d->Mass) &&
                Finite(d->Size) && Finite(d->CG) && std::isfinite(d->YRadius);
    for (int i = 0; good && i < d->NumGlows; ++i) {
        good = Finite(d->GlowOffset[i]);
    }
    if (phBound* bound = d->GetBound()) {
        good = good && bound->GetNumMaterials() == 1 && Finite(bound->BoxMin) &&
               Finite(bound->BoxMax);
    }
    if (!good) {
        why = "unsound record";
    }
    return good;
}

}  // namespace

TEST_CHILD(MutateBangerData) { return RunMutantsInChild(Mutants + 2 * EdgeCount, ReadMutant); }

TEST(BangerDataMutation, DamagedFilesLoadSoundlyOrEndWithAKnownMessage) {
    RunMutation("MutateBangerData", Mutants + 2 * EdgeCount,
                {"Expected integer.", "Expected float.", "Expected Vector3.", "Expected '",
                 "unknown version string",
                 "is outside", "YRadius != 0.0f"},
                4);
}
