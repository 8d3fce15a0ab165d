#ifndef EFFECTS_BIRTHRULE_H
#define EFFECTS_BIRTHRULE_H

#include <cstdint>

#include "effects/particle.h"
#include "node/node.h"
#include "vector/vector3.h"

class TokenReader;

// A value read from a file that its slider and its users can take: finite and within min to
// max. Otherwise the error names the file, the field and the range.
bool ovValueInRange(const char* file, const char* field, float value, double min, double max);
bool ovValueInRange(const char* file, const char* field, int value, int min, int max);
// Each component so.
bool ovValueInRange(const char* file, const char* field, const Vector3& value, double min,
                    double max);
// A 32-bit value that a bank binds with toggles over the given bits: refused, with the file,
// the field and the value, when it holds the debug fill, or would once those bits flipped.
bool ovFlagsBindable(const char* file, const char* field, uint32_t value, uint32_t toggled);

// The tuning values of a birth rule, apart from its node, so that a refused load can put the
// earlier values back. Each value with a "Var" partner is varied by (r - 0.5) times that
// partner, r uniform in [0, 1).
struct ovBirthValues {
    Vector3 Position{0, 0, 0}, PositionVar{0, 0, 0};
    Vector3 Velocity{0, 0, 0}, VelocityVar{0, 0, 0};
    float Life = 1.0f, LifeVar = 0.0f;
    float Mass = 1.0f, MassVar = 0.0f;
    float Radius = 1.0f, RadiusVar = 0.0f;
    float DRadius = 0.0f, DRadiusVar = 0.0f;
    float Drag = 0.0f, DragVar = 0.0f;
    float Damp = 1.0f, DampVar = 0.0f;
    float SpewRate = 0.0f;
    float SpewTimeLimit = 0.0f;  // seconds of spewing after a reset; 0 spews for ever
    float Gravity = -9.8f;
    float Height = 0.0f;  // the ground that particles bounce or splash on
    float Intensity = 1.0f;
    uint8_t Color[4] = {255, 255, 255, 255};  // red, green, blue, alpha
    int32_t DAlpha = 0, DAlphaVar = 0;
    int32_t DRotation = 0, DRotationVar = 0;
    int32_t TexFrameStart = 0, TexFrameEnd = 0;
    int32_t InitialBlast = 0;
    int32_t BirthFlags = 0;
};

// The tunable description of one kind of particle burst: where particles start, how fast,
// how long they live, their size, colour and texture frames.
class ovBirthRule : public ovNode, public ovBirthValues {
public:
    // BirthFlags bits.
    static constexpr uint32_t Stationary = 0x1;
    static constexpr uint32_t Bounces = 0x2;
    static constexpr uint32_t CycleFrames = 0x4;
    static constexpr uint32_t Splashes = 0x8;
    static constexpr uint32_t Shadow = 0x10;

    typedef void (*SpawnHook)(ParticleRecord& particle, ParticleSprite& sprite);

    ovBirthRule();

    // Fills one particle from the side stream of the random generator, so that the sequence
    // the rest of the game draws is not disturbed.
    void Spawn(ParticleRecord& particle, ParticleSprite& sprite);

    // The text block that banger tuning files embed: 24 of the fields, one a line, each line
    // indented by that many blanks. The reader takes the values by position.
    void WriteText(TokenReader* writer, int indent);
    void ReadText(TokenReader* reader);

    // Every value within its slider's range, and flags that the bank's toggles can bind;
    // otherwise false after the first one that is not is named, with the file. A rule read
    // from a file is checked before anything shows or writes it.
    bool ValuesInRange(const char* file);

    // A file with a value outside its range is refused and leaves the rule as it was.
    bool Load() override;
    void DeclareFields(datParser& parser) override;
    void AddWidgets(bkBank* bank) override;
    const char* ClassName() override { return "ovBirthRule"; }
    const char* Directory() override { return "tune/effects"; }

    SpawnHook m_SpawnHook;
};

#endif
