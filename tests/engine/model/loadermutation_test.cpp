// Damaged shader tables and geometry items: each is refused with its message, read whole, or
// ended by the loaders' own format checks.
#include "model/package.h"
#include "model/shader.h"
#include "model/static.h"

#include "data/asset.h"
#include "gfx/pipeline.h"
#include "tests/engine/model/modelfixture.h"
#include "tests/support/child.h"
#include "tests/support/console.h"
#include "tests/support/mutation.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each run reads this many damaged packages in one child process.
const int Mutants = 1000;

// Two seed packages: an unpacked shader table with a three-packet geometry item, and a packed
// table with an index-only item.
std::vector<std::string> Seeds() {
    std::string unpacked = UnpackedShaderSeed();
    std::string packed = PackedShaderSeed();
    std::string geometry = GeometryItem({0, 1, 1});
    // An index-only item: 0x82 gives two packets in format 0x142, with one-byte shader indices 1
    // then 0.
    std::string indexOnly = U32(0x82) + U32(0x142) + std::string{1, 0};
    return {"PKG3" + PackageItem("shaders", unpacked) + PackageItem("geometry", geometry),
            "PKG3" + PackageItem("shaders", packed) + PackageItem("geometry", indexOnly)};
}

// Reads the package as a model loader does: the shader table, then the geometry, each vertex
// measured as the level measures its sets.
bool CheckLoaders(int index, std::string& why) {
    // The seeds and the scratch root are made once and shared by every mutant in the child.
    static const std::vector<std::string> seeds = Seeds();
    static ScratchDir scratch;
    datAssetManager::SetPath(scratch.Root().c_str());
    // The damaged package for this index overwrites the last one under the same name.
    WriteWholeFile(scratch.Path("m.pkg"), Mutant(seeds, index));
    ConsoleCapture console;
    {
        // The package is scoped so it closes before the console is read.
        modPackage package;
        if (package.Open("", "m")) {
            int variants = 0;
            int perVariant = 0;
            modShader** table = nullptr;
            if (Stream* stream = package.OpenFile("shaders")) {
                table = modShader::LoadShaders(stream, &variants, &perVariant, false);
                package.CloseFile();
            }
            float radius = 0.0f;
            std::unique_ptr<modStatic> model(modStatic::LoadMeasured("geometry", radius));
            // FreeShaders runs even when no table was read; variants and perVariant are then both
            // 0.
            modShader::FreeShaders(table, variants, perVariant);
            // The seeds hold at most three one-triangle packets, so any more means damage was read
            // as geometry.
            if (model && model->m_Packets && model->GetTriangleCount() > 3) {
                why = "more triangles than the seeds hold";
                return false;
            }
        }
    }
    std::string stray;
    // Any line not starting with one of these messages comes back in stray and fails the mutant.
    if (!OnlyAllowedLines(console.Take(),
                          {"Bad magic.", "modPackage:", "Cannot open file",
                           "Error: modShader::LoadShaders: damaged shader table",
                           "Error: modStatic::Load: damaged geometry"},
                          &stray)) {
        why = "unexpected message: " + stray;
        return false;
    }
    return true;
}

}  // namespace

TEST_CHILD(MutateLoaders) { return RunMutantsInChild(Mutants, CheckLoaders); }

TEST(LoaderMutation, DamagedItemsAreRefused) {
    // Mutants that end in one of these fatal messages count as stopped by the loaders' own checks,
    // not as failures.
    RunMutation("MutateLoaders", Mutants,
                {"modPackage: missing file magic, previous reader didn't consume all data.",
                 "Assert(len <= sizeof(m_NextItem)) failed in [model/package",
                 "Assert(count == 1) failed in [model/static",
                 "Assert(primType == drawTri) failed in [model/static",
                 "Assert(idxCount < 65536) failed in [model/static",
                 "Assert(package) failed in [model/static"},
                4);
}
