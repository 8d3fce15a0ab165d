// The instance base: the instance heap and its walk, variants, bounds lent to sets without
// one, the choice of level of detail and drawing.

#include "level/inst.h"

#include <cstring>
#include <new>

#include "bank/bank.h"
#include "data/assert.h"
#include "data/printer.h"
#include "gfx/rstate.h"
#include "gfx/viewport.h"
#include "model/static.h"
#include "phbound/boundbox.h"
#include "rgl/rgl.h"

// Created by the first Allocate and freed only by DestroyAll; sm_HeapTop is the offset of the next
// free byte, and ForEachHeapInstance treats every byte below it as instances packed back to back.
uint8_t* lvlInstance::sm_Heap = nullptr;
uint32_t lvlInstance::sm_HeapTop = 0;
// Rises with each Allocate and falls when a heap instance's destructor runs, so it counts live
// heap instances; loose instances never touch it.
int lvlInstance::sm_HeapCount = 0;

uint8_t lvlInstance::sm_DrawSpheres = 0;
uint8_t lvlInstance::sm_EnableNoClip = 0;
uint8_t lvlInstance::sm_FacingTests = 0;
// ChooseLOD tests these largest first against the distance to the sphere's near surface, so with
// these values a distance of 150 gives level 2 and one of 30 gives level 4.
float lvlInstance::sm_VeryLowThreshold = 200.0f;
float lvlInstance::sm_LowThreshold = 100.0f;
float lvlInstance::sm_MediumThreshold = 40.0f;

namespace {

// Heap allocations keep pointer alignment for the instances' vtables and links.
const uint32_t HeapAlignment = sizeof(void*);

// Rounds up with a mask. With 8-byte pointers, 13 becomes 16 and 16 stays 16. ForEachHeapInstance
// rounds SizeOf the same way, so each step lands on the next instance's start.
uint32_t RoundToHeap(size_t size) {
    return uint32_t((size + HeapAlignment - 1) & ~size_t(HeapAlignment - 1));
}

// The two boxes alternate. The box lent by one GetBound call keeps its size while the next call
// resizes the other one. The third call takes the first box again.
phBoundBox* sSharedBoxes[2] = {nullptr, nullptr};
int sNextSharedBox = 0;

const uint32_t InsideColour = 0xFF00FF00;
const uint32_t CrossingColour = 0xFFFF0000;

}  // namespace

lvlInstance::lvlInstance() = default;

lvlInstance::~lvlInstance() {
    // Only an instance inside the heap's bytes was counted by Allocate, so only such an instance
    // lowers the count.
    if (IsInHeap(this)) {
        --sm_HeapCount;
    }
}

bool lvlInstance::IsInHeap(const void* p) {
    const uint8_t* byte = static_cast<const uint8_t*>(p);
    // Before the first Allocate, or after DestroyAll, sm_Heap is null and no address counts as in
    // the heap.
    return sm_Heap && byte >= sm_Heap && byte < sm_Heap + InstanceHeapSize;
}

// A bump allocator. Nothing is given back one at a time; space returns only when DestroyAll frees
// the whole heap.
void* lvlInstance::Allocate(size_t size) {
    uint32_t rounded = RoundToHeap(size);
    if (!sm_Heap) {
        // With nothrow, a failed allocation reaches FatalQuit with its size instead of throwing.
        sm_Heap = new (std::nothrow) uint8_t[InstanceHeapSize];
        if (!sm_Heap) {
            FatalQuit("lvlInstance::Allocate: no memory for the instance heap (%u bytes)",
                      unsigned(InstanceHeapSize));
        }
        sm_HeapTop = 0;
    }
    // The first test keeps a huge size from slipping past the rounded test, since RoundToHeap cuts
    // its result to 32 bits.
    AssertText(size <= InstanceHeapSize && sm_HeapTop + rounded <= InstanceHeapSize,
               "sm_HeapTop + size <= InstanceHeapSize");
    void* p = sm_Heap + sm_HeapTop;
    sm_HeapTop += rounded;
    ++sm_HeapCount;
    return p;
}

// Steps by each instance's own SizeOf. Create allocates sizeof the most derived class, so every
// class must report that same size, or the next step lands inside an object.
void lvlInstance::ForEachHeapInstance(void (*func)(lvlInstance& instance, void* context),
                                      void* context) {
    uint32_t offset = 0;
    while (sm_Heap && offset < sm_HeapTop) {
        lvlInstance* instance = reinterpret_cast<lvlInstance*>(sm_Heap + offset);
        uint32_t size = RoundToHeap(instance->SizeOf());
        Assert(size > 0 && offset + size <= sm_HeapTop);
        func(*instance, context);
        offset += size;
    }
}

void lvlInstance::DestroyAll() {
    // The destructors run while the bytes are still intact. Each one lowers sm_HeapCount through
    // IsInHeap.
    ForEachHeapInstance([](lvlInstance& instance, void*) { instance.~lvlInstance(); }, nullptr);
    if (sm_Heap) {
        // Only the used bytes, up to sm_HeapTop, are filled before the heap is freed.
        memset(sm_Heap, 0xFD, sm_HeapTop);
        delete[] sm_Heap;
    }
    sm_Heap = nullptr;
    sm_HeapTop = 0;
    sm_HeapCount = 0;
    // The sets go with the instances whose m_GeomIndex refers to them.
    ForgetGeomSets();
}

// Boxes that already exist are kept. Every call restarts the alternation at the first box.
void lvlInstance::CreateSharedBounds() {
    for (phBoundBox*& box : sSharedBoxes) {
        if (!box) {
            box = new phBoundBox(Vector3(1.0f, 1.0f, 1.0f));
        }
    }
    sNextSharedBox = 0;
}

void lvlInstance::ReleaseSharedBounds() {
    for (phBoundBox*& box : sSharedBoxes) {
        delete box;
        box = nullptr;
    }
}

// Set 0 means none. GetGeomSetAt also gives null for an index past the loaded count.
const lvlGeomSet* lvlInstance::GetGeomSet() const {
    return m_GeomIndex ? GetGeomSetAt(m_GeomIndex) : nullptr;
}

const char* lvlInstance::GetGeomName() const {
    return GetGeomNameAt(m_GeomIndex);
}

// By default every camera sees the front, so PassesFacing never rejects a base instance.
bool lvlInstance::Faces(const Vector3&) const {
    return true;
}

bool lvlInstance::Init(const char* name, const Matrix34& matrix, int flag) {
    // A name loaded before returns its cached index without reading the package, and a missing
    // package gives 0. With no package open, EndGeom returns at once.
    m_GeomIndex = uint16_t(BeginGeom(name, name, flag ? GEOM_BOUND : 0));
    EndGeom();
    SetMatrix(matrix);
    return m_GeomIndex != 0;
}

// With 3 variants, v = 7 keeps variant 1 and returns 2. A negative v keeps 0 and returns 0.
int lvlInstance::SetVariant(int v) {
    const lvlGeomSet* set = GetGeomSet();
    int count = set ? set->m_VariantCount : 0;
    if (count == 0 || v < 0) {
        m_Variant = 0;
        return 0;
    }
    m_Variant = uint8_t(v % count);
    return v / count;
}

phBound* lvlInstance::GetBound(int) {
    const lvlGeomSet* set = GetGeomSet();
    if (!set) {
        PrintError("m_GeomIndex == 0 in lvlInstance::GetBound()");
        return nullptr;
    }
    if (set->m_Bound) {
        return set->m_Bound;
    }
    // The box is a cube of twice the set's radius; a radius of 5 gives sides of 10. Before
    // CreateSharedBounds, or after ReleaseSharedBounds, the slot is null and null is returned.
    phBoundBox* box = sSharedBoxes[sNextSharedBox];
    sNextSharedBox ^= 1;
    if (box) {
        float side = 2.0f * set->m_Radius;
        box->SetSize(Vector3(side, side, side));
    }
    return box;
}

int lvlInstance::ChooseLOD(const gfxViewport& viewport) {
    const lvlGeomSet* set = GetGeomSet();
    const Vector3& position = GetPosition();
    float radius = set ? set->m_Radius : 0.0f;
    float depth = 0.0f;
    // A result of 0 culls. A result of 1 gets the inside colour and has clipping switched off. Any
    // other result is drawn as crossing.
    int visibility = viewport.TestSphere(position.x, position.y, position.z, radius, &depth);
    if (!set) {
        // Without a set the radius is 0 and the point is treated as crossing, so only the depth
        // can cull it.
        visibility = 2;
    }
    if (visibility == 0 || depth > FarLimit) {
        return 0;
    }
    if (sm_DrawSpheres) {
        rglLoadBillboard(position);
        rglColor(visibility == 1 ? InsideColour : CrossingColour);
        rglDrawWireSphere(radius, 6);
        rglLoadIdentity();
    }
    if (sm_EnableNoClip) {
        gfxSetStateByte(gfxCurrentState.m_Clipping, visibility == 1 ? 0 : 1);
    }
    // The distance to the sphere's near side. A depth of 250 with a radius of 20 gives 230, which
    // is above 200, so level 1.
    float d = depth - radius;
    if (d > sm_VeryLowThreshold) {
        return 1;
    }
    if (d > sm_LowThreshold) {
        return 2;
    }
    if (d > sm_MediumThreshold) {
        return 3;
    }
    return 4;
}

void lvlInstance::DrawSetModel(int set, int slot, const Matrix34& matrix) const {
    const lvlGeomSet* geom = set ? GetGeomSetAt(set) : nullptr;
    // Set 0, a slot outside 0..3 or an empty slot draws nothing.
    if (!geom || slot < 0 || slot > 3 || !geom->m_Models[slot]) {
        return;
    }
    const modShader* shaders =
        geom->m_Shaders && m_Variant < geom->m_VariantCount ? geom->m_Shaders[m_Variant] : nullptr;
    rglLoadMatrix(matrix);
    geom->m_Models[slot]->Draw(shaders);
    rglLoadIdentity();
}

Vector3 lvlInstance::CameraPosition() {
    return Vector3(gfxCamera.d.x, gfxCamera.d.y, gfxCamera.d.z);
}

void lvlInstance::Draw(int lod) {
    if (lod <= 0 || !PassesFacing(CameraPosition())) {
        return;
    }
    Matrix34 scratch;
    // GetMatrix may build the matrix into scratch, so scratch lives until the draw is done.
    DrawSetModel(m_GeomIndex, ModelSlot(lod), GetMatrix(scratch));
}

void lvlInstance::AddWidgets(bkBank* bank) {
    bank->AddToggle("Draw Inst Spheres", &sm_DrawSpheres);
    bank->AddToggle("Enable No Clip", &sm_EnableNoClip);
    bank->AddSlider("Inst VLOW Thresh", &sm_VeryLowThreshold, 0.0f, 2000.0f, 10.0f);
    bank->AddSlider("Inst LOW Thresh", &sm_LowThreshold, 0.0f, 2000.0f, 10.0f);
    bank->AddSlider("Inst MED Thresh", &sm_MediumThreshold, 0.0f, 2000.0f, 10.0f);
}

float lvlInstance::GetRadius() const {
    const lvlGeomSet* set = GetGeomSet();
    return set ? set->m_Radius : 0.0f;
}
