// The geometry sets of the instances: loaded package by package from "geometry", each package
// once, with their shader tables, bounds and the cross-references of attached props.

#include "level/inst.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/asset.h"
#include "data/assert.h"
#include "data/hash.h"
#include "data/options.h"
#include "data/printer.h"
#include "model/itemread.h"
#include "model/package.h"
#include "model/shader.h"
#include "model/static.h"
#include "phbound/boundbox.h"
#include "phbound/boundgeometry.h"
#include "phbound/boundterrain.h"

// Sets occupy indices 1..sm_GeomSetCount; index 0 is never filled and stands for "no set".
int lvlInstance::sm_GeomSetCount = 0;

namespace {

const char* const NoSetName = "(none)";
// In slot order: High, Medium, Low, VeryLow.
const char* const LodSuffixes[4] = {"_H", "_M", "_L", "_VL"};
// Each block is 4 + count × 80 bytes: the count, then its records.
const uint32_t XrefRecordSize = 80;

lvlGeomSet sSets[lvlInstance::MaxGeomSets];
std::string sSetNames[lvlInstance::MaxGeomSets];
// Maps a package name to its main set's index. A package that failed to open maps to 0, so a
// missing name is tried only once.
HashTable sSetIndices(lvlInstance::HashSlots);
// Holds a block's position in sXrefBlocks plus one, so a stored 0 would mean none.
HashTable sXrefIndices(lvlInstance::HashSlots);
std::vector<std::vector<uint8_t>> sXrefBlocks;

// A package's shader tables, shared by every set loaded from it and freed with the sets.
struct ShaderTable {
    modShader** m_Variants;
    int m_VariantCount;
    int m_PerVariant;
};
std::vector<ShaderTable> sShaderTables;

// The package being loaded (PKG) and the first set loaded from it.
std::unique_ptr<modPackage> sPackage;
std::string sPackageName;
// EndGeom gives the package's shader table to every set from this index up to sm_GeomSetCount.
int sPackageFirstSet = 0;

// The box of a placement matrix: rows a, b and c are its edges, d its centre.
phBound* BoxFromMatrix(const Matrix34& m) {
    phBoundBox* box = new phBoundBox(Vector3(m.a.Mag(), m.b.Mag(), m.c.Mag()));
    box->SetCentroidOffset(m.d);
    return box;
}

// "<set>_bound": a box from the matrix file of that name in "geometry", else the geometry
// bound of that name in "bound".
phBound* LoadSetBound(const char* setName) {
    std::string name = std::string(setName) + "_bound";
    Matrix34 matrix;
    // A matrix file wins over a "bnd" geometry bound of the same set.
    if (modLoadMatrix(matrix, setName, "bound")) {
        return BoxFromMatrix(matrix);
    }
    if (datAssetManager::Exists("bound", name.c_str(), "bnd")) {
        std::unique_ptr<phBoundGeometry> geometry(new phBoundGeometry);
        if (geometry->Load(name.c_str())) {
            return geometry.release();
        }
    }
    // No bound is found in either form, and loading stops.
    FatalQuit("Object %s needs a bound called %s", setName, name.c_str());
}

}  // namespace

bool lvlInstance::IsGeomOpen() {
    return sPackage != nullptr;
}

lvlGeomSet* lvlInstance::GetGeomSetAt(int index) {
    return index > 0 && index <= sm_GeomSetCount ? &sSets[index] : nullptr;
}

const char* lvlInstance::GetGeomNameAt(int index) {
    return index > 0 && index <= sm_GeomSetCount ? sSetNames[index].c_str() : NoSetName;
}

int lvlInstance::BeginGeom(const char* name, const char* setName, int flags) {
    // One package at a time; EndGeom must close the last one first.
    AssertText(!sPackage, "!PKG");
    uintptr_t known = 0;
    // For a known name, the setName and flags of this call are ignored.
    if (sSetIndices.Lookup(name, known)) {
        return int(known);
    }
    std::unique_ptr<modPackage> package(new modPackage);
    if (!package->Open("geometry", name)) {
        sSetIndices.Insert(name, 0);
        return 0;
    }
    sPackage = std::move(package);
    sPackageName = name;
    sPackageFirstSet = sm_GeomSetCount + 1;
    int index = LoadGeom(setName, flags);
    sSetIndices.Insert(name, uintptr_t(index));
    return index;
}

int lvlInstance::LoadGeom(const char* setName, int flags) {
    AssertText(sPackage, "PKG");
    // sSets has MaxGeomSets entries, so the new index may reach MaxGeomSets - 1 at most.
    AssertText(sm_GeomSetCount + 1 < MaxGeomSets, "GeomSetCount < MaxGeomSets");
    int index = ++sm_GeomSetCount;
    lvlGeomSet& set = sSets[index];
    // Clears anything left in the slot before the models are read.
    set = lvlGeomSet{};
    sSetNames[index] = setName;
    bool any = false;
    for (int lod = 0; lod < 4; ++lod) {
        std::string item = std::string(setName) + LodSuffixes[lod];
        float radius = 0.0f;
        set.m_Models[lod] = modStatic::LoadMeasured(item.c_str(), radius);
        if (set.m_Models[lod]) {
            // The set's radius is the largest over its levels; models measured at 4.0 and 5.5 give
            // 5.5.
            set.m_Radius = std::max(set.m_Radius, radius);
            any = true;
        }
    }
    // Warns only when the high model is present and both the medium and the low models are absent.
    if (set.m_Models[lvlGeomSet::High] && !set.m_Models[lvlGeomSet::Medium] &&
        !set.m_Models[lvlGeomSet::Low]) {
        PrintWarning("%s: Missing medium and low LOD's", setName);
    }
    if (flags & GEOM_BOUND) {
        set.m_Bound = LoadSetBound(setName);
    }
    // GEOM_OPTIONAL lets a set with no model through. Its bound is still loaded when GEOM_BOUND is
    // given.
    if (!any && !(flags & GEOM_OPTIONAL)) {
        FatalQuit("%s: Required object totally missing", setName);
    }
    // The loading flags (1, 4, 32) stay below the 0x80 that facade instances add later.
    set.m_Flags = uint8_t(flags);
    return index;
}

void lvlInstance::EndGeom() {
    if (!sPackage) {
        return;
    }
    Stream* stream = sPackage->OpenFile("shaders");
    int variants = 0;
    int perVariant = 0;
    modShader** shaders =
        stream ? modShader::LoadShaders(stream, &variants, &perVariant, true) : nullptr;
    if (!shaders) {
        FatalQuit("EndGeom: Missing shaders, or unread geometry in package");
    }
    sPackage->CloseFile();
    // Kept so that ForgetGeomSets frees each table once, though many sets share it.
    sShaderTables.push_back({shaders, variants, perVariant});
    Assert(variants < 256);
    Assert(perVariant < 256);

    if (Stream* xrefs = sPackage->OpenFile("xrefs")) {
        modItemReader reader(xrefs);
        uint32_t count = reader.U32();
        // Fits checks that count records remain. The count is copied in front, so callers of
        // GetXrefs read it first.
        if (reader.Fits(count, XrefRecordSize)) {
            std::vector<uint8_t> block(4 + size_t(count) * XrefRecordSize);
            memcpy(block.data(), &count, 4);
            reader.Bytes(block.data() + 4, count * XrefRecordSize);
            sXrefBlocks.push_back(std::move(block));
            // After the push, the size is the new block's position plus one.
            sXrefIndices.Insert(sPackageName.c_str(), sXrefBlocks.size());
        } else {
            PrintError("EndGeom: %u x-refs do not fit in package '%s'", count,
                       sPackageName.c_str());
        }
        sPackage->CloseFile();
    }
    // Only the sets of this package get its table and variant count; sets from earlier packages
    // keep theirs.
    for (int i = sPackageFirstSet; i <= sm_GeomSetCount; ++i) {
        for (const modStatic* model : sSets[i].m_Models) {
            // A packet naming a shader past the table would draw with memory beyond it; a set
            // of no variant draws without shaders.
            if (model && variants > 0 &&
                !model->CheckShaderIndices(sPackageName.c_str(), shaders, perVariant)) {
                FatalQuit("EndGeom: Malformed geometry in package '%s'", sPackageName.c_str());
            }
        }
        sSets[i].m_Shaders = shaders;
        // The asserts above are what keep the count within a byte.
        sSets[i].m_VariantCount = uint8_t(variants);
    }
    sPackage->Close();
    sPackage.reset();
}

const uint8_t* lvlInstance::GetXrefs(const char* name, uint32_t& bytes) {
    uintptr_t number = 0;
    // An unknown name, and every name after ForgetGeomSets, gives null and 0 bytes.
    if (!sXrefIndices.Lookup(name, number) || number == 0 || number > sXrefBlocks.size()) {
        bytes = 0;
        return nullptr;
    }
    const std::vector<uint8_t>& block = sXrefBlocks[number - 1];
    bytes = uint32_t(block.size());
    return block.data();
}

phBoundTerrain* lvlInstance::NewTerrain() const {
    return new phBoundTerrain;
}

void lvlInstance::LoadBound(const char* name) {
    lvlGeomSet* set = GetGeomSetAt(m_GeomIndex);
    // A set that already has a bound, such as one loaded with GEOM_BOUND, is left as it is.
    if (!set || set->m_Bound) {
        return;
    }
    std::string boundName = std::string(name) + "_bound";
    const char* bound = boundName.c_str();
    // A terrain is preferred unless the "noterrain" option is given. A malformed terrain does not
    // fall back to a "bnd" file.
    if (!HasOption("noterrain") && datAssetManager::Exists("bound", bound, "ter")) {
        // The class's NewTerrain picks the terrain kind, so compact instances get their own.
        std::unique_ptr<phBoundTerrain> terrain(NewTerrain());
        if (terrain->Load(bound)) {
            set->m_Bound = terrain.release();
        } else {
            PrintError("Malformed terrain :%s", bound);
        }
        return;
    }
    // A set without bound files collides through the shared boxes of GetBound.
    if (!datAssetManager::Exists("bound", bound, "bnd")) {
        return;
    }
    std::unique_ptr<phBoundGeometry> geometry(new phBoundGeometry);
    if (geometry->Load(bound)) {
        set->m_Bound = geometry.release();
    } else {
        PrintError("Malformed bound :%s", bound);
    }
}

void lvlInstance::ForgetGeomSets() {
    // Drops any package left open without EndGeom.
    sPackage.reset();
    for (int i = 1; i <= sm_GeomSetCount; ++i) {
        for (modStatic*& model : sSets[i].m_Models) {
            delete model;
        }
        delete sSets[i].m_Bound;
        sSets[i] = lvlGeomSet{};
        sSetNames[i].clear();
    }
    for (const ShaderTable& table : sShaderTables) {
        // Each table once: the sets only point into these.
        modShader::FreeShaders(table.m_Variants, table.m_VariantCount, table.m_PerVariant);
    }
    sShaderTables.clear();
    sXrefBlocks.clear();
    sSetIndices.Kill();
    sXrefIndices.Kill();
    // The next BeginGeom starts again at index 1, and every name is loaded anew because both hash
    // tables were emptied.
    sm_GeomSetCount = 0;
}
