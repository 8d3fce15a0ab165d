// A birth rule's parameter tree and the spawning of one particle from it.
#include "effects/birthrule.h"

#include <algorithm>
#include <cfloat>

#include "data/parser.h"
#include "gfx/pipeline.h"
#include "vector/random.h"

namespace {

// Lives are cut on a software rendering device, which draws far fewer particles in time.
const float SoftwareLifeScale = 0.333f;

float Varied(float value, float variation) {
    return value + (RandomFloat() - 0.5f) * variation;
}

Vector3 Varied(const Vector3& value, const Vector3& variation) {
    float x = Varied(value.x, variation.x);
    float y = Varied(value.y, variation.y);
    float z = Varied(value.z, variation.z);
    return Vector3(x, y, z);
}

}  // namespace

ovBirthRule::ovBirthRule() : m_SpawnHook(nullptr) {}

// The draws come in a fixed order: velocity x, y, z, mass, life, drag, damping, the frame
// (unless cycling), radius, position x, y, z, radius change, alpha change, rotation change.
void ovBirthRule::Spawn(ParticleRecord& p, ParticleSprite& s) {
    RandomSave();
    s.m_Flags = uint8_t(BirthFlags);
    p.m_Velocity = Varied(Velocity, VelocityVar);
    // A mass of zero or less would give an infinite or negative inverse and NaN velocities;
    // such a particle is moved by gravity alone. The tiniest masses keep a finite inverse.
    float mass = Varied(Mass, MassVar);
    p.m_InvMass = mass > 0.0f ? std::min(1.0f / mass, FLT_MAX) : 0.0f;
    p.m_Life = Varied(Life, LifeVar);
    if (gfxUseSoftware) {
        p.m_Life *= SoftwareLifeScale;
    }
    p.m_Drag = Varied(Drag, DragVar);
    p.m_Damp = Varied(Damp, DampVar);

    p.m_FirstFrame = uint8_t(TexFrameStart);
    p.m_LastFrame = uint8_t(TexFrameEnd);
    // An end before the start gives the start frame, where the modulus would be zero or less.
    int64_t span = int64_t(TexFrameEnd) - TexFrameStart + 1;
    if ((BirthFlags & CycleFrames) || span <= 0) {
        s.m_Frame = uint8_t(TexFrameStart);
    } else {
        s.m_Frame = uint8_t(TexFrameStart + int64_t(RandomNext()) % span);
    }

    s.m_Radius = Varied(Radius, RadiusVar);
    s.m_Position = Varied(Position, PositionVar);
    p.m_Red = Color[0];
    p.m_Green = Color[1];
    p.m_Blue = Color[2];
    p.m_Alpha = Color[3];
    s.m_Color = uint32_t(Color[3]) << 24 | uint32_t(Color[0]) << 16 | uint32_t(Color[1]) << 8 |
                Color[2];
    p.m_Gravity = Gravity;
    p.m_DRadius = Varied(DRadius, DRadiusVar);
    p.m_DAlpha = int8_t(int(Varied(float(DAlpha), float(DAlphaVar))));
    s.m_Rotation = 0;
    p.m_DRotation = int8_t(int(Varied(float(DRotation), float(DRotationVar))));
    s.m_GroundHeight = Height;
    s.m_Unused = 0;
    RandomRestore();
    if (m_SpawnHook) {
        m_SpawnHook(p, s);
    }
}

void ovBirthRule::DeclareFields(datParser& parser) {
    parser.AddItem(datParser::ItemVector3, "Position", &Position);
    parser.AddItem(datParser::ItemVector3, "PositionVar", &PositionVar);
    parser.AddItem(datParser::ItemVector3, "Velocity", &Velocity);
    parser.AddItem(datParser::ItemVector3, "VelocityVar", &VelocityVar);
    struct Field {
        const char* m_Name;
        float* m_Value;
    };
    const Field floats[] = {
        {"Life", &Life},     {"LifeVar", &LifeVar},     {"Mass", &Mass},
        {"MassVar", &MassVar}, {"Radius", &Radius},     {"RadiusVar", &RadiusVar},
        {"Drag", &Drag},     {"DragVar", &DragVar},     {"Damp", &Damp},
        {"DampVar", &DampVar}, {"DRadius", &DRadius},   {"DRadiusVar", &DRadiusVar},
    };
    for (const Field& f : floats) {
        parser.AddItem(datParser::ItemFloat, f.m_Name, f.m_Value);
    }
    parser.AddItem(datParser::ItemInt32, "DAlpha", &DAlpha);
    parser.AddItem(datParser::ItemInt32, "DAlphaVar", &DAlphaVar);
    parser.AddItem(datParser::ItemInt32, "DRotation", &DRotation);
    parser.AddItem(datParser::ItemInt32, "DRotationVar", &DRotationVar);
    parser.AddItem(datParser::ItemInt32, "InitialBlast", &InitialBlast);
    parser.AddItem(datParser::ItemFloat, "SpewRate", &SpewRate);
    parser.AddItem(datParser::ItemFloat, "SpewTimeLimit", &SpewTimeLimit);
    parser.AddItem(datParser::ItemFloat, "Gravity", &Gravity);
    parser.AddItem(datParser::ItemInt32, "TexFrameStart", &TexFrameStart);
    parser.AddItem(datParser::ItemInt32, "TexFrameEnd", &TexFrameEnd);
    parser.AddItem(datParser::ItemInt32, "BirthFlags", &BirthFlags);
    parser.AddItem(datParser::ItemFloat, "Height", &Height);
    parser.AddItem(datParser::ItemFloat, "Intensity", &Intensity);
    // The four colour bytes as one integer.
    parser.AddItem(datParser::ItemInt32, "Color", Color);
}
