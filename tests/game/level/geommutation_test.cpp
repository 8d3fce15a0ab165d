// Damaged geometry packages read as the level reads its instances' sets: each is refused where
// it is read, or its sets load with every packet naming a shader of the package's table.

#include "level/inst.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/asset.h"
#include "model/package.h"
#include "model/shader.h"
#include "model/static.h"
#include "tests/engine/model/modelfixture.h"
#include "tests/support/child.h"
#include "tests/support/console.h"
#include "tests/support/mutation.h"
#include "tests/support/scratch.h"

namespace {

// The same count goes to the child that runs the mutants and to the parent that checks them, so
// both cover the same indices.
const int Mutants = 1000;

// Three seeds for the mutator: high and medium models over the unpacked shader table, a high model
// alone over the packed table, and a high model whose packets name shaders at and past the end of
// the table.
std::vector<std::string> Seeds() {
    std::string unpacked = UnpackedShaderSeed();
    std::string packed = PackedShaderSeed();
    // Packets that name shaders at and past the end of their table.
    std::string pastTable = GeometryItem({1, 3, 0});
    return {"PKG3" + PackageItem("m_H", GeometryItem({0, 1, 1})) +
                PackageItem("m_M", GeometryItem({1})) + PackageItem("shaders", unpacked),
            "PKG3" + PackageItem("m_H", GeometryItem({0})) + PackageItem("shaders", packed),
            "PKG3" + PackageItem("m_H", pastTable) + PackageItem("shaders", unpacked)};
}

// The table's shaders per variant, read apart from the level; 0 without a table.
int ShadersPerVariant() {
    modPackage package;
    if (!package.Open("geometry", "m")) {
        return 0;
    }
    int variants = 0;
    int perVariant = 0;
    // Takes the messages of this second reading, so they stay out of the console that CheckSets
    // checks.
    ConsoleCapture quiet;
    // Each level-of-detail item is read and dropped before the shaders item is opened, so the
    // package is read in the order the seeds lay its items out.
    for (const char* item : {"m_H", "m_M", "m_L", "m_VL"}) {
        delete modStatic::Load(item);
    }
    if (Stream* stream = package.OpenFile("shaders")) {
        modShader::FreeShaders(modShader::LoadShaders(stream, &variants, &perVariant, true),
                               variants, perVariant);
        package.CloseFile();
    }
    // Without a variant the limit is 0, but CheckSets then looks at no packet, because its loop
    // needs a variant count above 0.
    return variants > 0 ? perVariant : 0;
}

// Writes mutant number index as geometry\m.pkg and loads it as an optional set. It fails when a
// kept set has a packet whose shader index reaches the table's per-variant count (with 1 per
// variant, index 1 fails), or when the console says anything outside the allowed prefixes; why
// gets the reason.
bool CheckSets(int index, std::string& why) {
    // These are static, so the seeds are built and the scratch folder made once per child process,
    // and every mutant reuses them.
    static const std::vector<std::string> seeds = Seeds();
    static ScratchDir scratch;
    datAssetManager::SetPath(scratch.Root().c_str());
    CreateDirectoryA(scratch.Path("geometry").c_str(), nullptr);
    WriteWholeFile(scratch.Path("geometry\\m.pkg"), Mutant(seeds, index));
    ConsoleCapture console;
    int set = lvlInstance::BeginGeom("m", "m", lvlInstance::GEOM_OPTIONAL);
    lvlInstance::EndGeom();
    // A null set means the package was refused, and then only the messages decide.
    if (const lvlGeomSet* loaded = lvlInstance::GetGeomSetAt(set)) {
        int perVariant = ShadersPerVariant();
        for (const modStatic* model : loaded->m_Models) {
            for (int i = 0; model && loaded->m_VariantCount > 0 && i < model->m_PacketCount;
                 ++i) {
                if (model->m_ShaderIndices[i] >= perVariant) {
                    why = "a set was kept whose packet names a shader past the table";
                    return false;
                }
            }
        }
    }
    // Empties the set table so the next mutant's package is read afresh and not served from a kept
    // set.
    lvlInstance::DestroyAll();
    return OnlyAllowedMessages(console.Take(),
                               {"Bad magic.", "modPackage:", "Cannot open file",
                                "Error: modShader::LoadShaders: damaged shader table",
                                "Error: modStatic::Load: damaged geometry",
                                "Error: modStatic: package 'm' is malformed: packet ",
                                "m: Missing medium and low LOD's"},
                               why);
}

}  // namespace

TEST_CHILD(MutateGeomSets) { return RunMutantsInChild(Mutants, CheckSets); }

// A mutant may also end the child, but only with one of these messages.
TEST(GeomSetMutation, DamagedPackagesAreRefusedWhereTheLevelReadsThem) {
    RunMutation("MutateGeomSets", Mutants,
                {"modPackage: missing file magic, previous reader didn't consume all data.",
                 "Assert(len <= sizeof(m_NextItem)) failed in [model/package",
                 "Assert(count == 1) failed in [model/static",
                 "Assert(primType == drawTri) failed in [model/static",
                 "Assert(idxCount < 65536) failed in [model/static",
                 "Assert(package) failed in [model/static",
                 "EndGeom: Missing shaders, or unread geometry in package",
                 "EndGeom: Malformed geometry in package 'm'",
                 "Assert(variants < 256) failed in [level/instgeom",
                 "Assert(perVariant < 256) failed in [level/instgeom"},
                4);
}
