// The tuning record of a kind of breakable prop: its defaults and its file, text or binary.
#include "banger/bangerdata.h"

#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "data/asset.h"
#include "data/printer.h"
#include "data/stream.h"
#include "data/token.h"
#include "data/versionedtoken.h"
#include "phbound/bound.h"

namespace {

const char TextHeader[] = "type: a";
const char BinaryHeader[] = "type: b";

// A count or code that must fit its member; anything else is a damaged file.
int GetIntIn(TokenReader* reader, const char* what, int min, int max) {
    int value = reader->GetInt();
    if (value < min || value > max) {
        FatalQuit("%s(%d): %s %d is outside %d to %d.", reader->GetFileName(), reader->GetLine(),
                  what, value, min, max);
    }
    return value;
}

}  // namespace

qvBangerData::qvBangerData() = default;

qvBangerData::~qvBangerData() = default;

bool qvBangerData::Load() {
    Stream* stream = datAssetManager::Open(Directory(), FileName(), ClassName(), true);
    if (!stream) {
        return false;
    }
    // Read aside: a record loaded again from its bank keeps its values when the file is refused.
    // What the file may leave out stays as the record has it.
    qvBangerData read;
    read.ColliderId = ColliderId;
    read.CollisionPrim = CollisionPrim;
    read.CollisionType = CollisionType;
    static_cast<ovBirthValues&>(read.BirthRule) = BirthRule;
    VersionedTokenReader versioned;
    read.ReadFields(versioned.BeginRead(FileName(), stream, TextHeader, BinaryHeader));
    StreamClose(stream);
    std::string file = std::string(FileName()) + "." + ClassName();
    if (!read.ValuesUsable(file.c_str()) || !read.BirthRule.ValuesInRange(file.c_str())) {
        return false;
    }
    static_cast<ovBirthValues&>(BirthRule) = read.BirthRule;
    static_cast<qvBangerValues&>(*this) = std::move(read);
    // A record read again from its bank keeps its bound; the surface follows the file.
    CopyMaterial();
    return true;
}

// The binary form holds the same tokens: the class name, the brace, the skipped labels, the
// optional labels and the birth rule's labels as strings ended by a zero byte, the values raw;
// the labels read with Match (AudioId, Size, CG, GlowOffset) are not stored.
void qvBangerData::ReadFields(TokenReader* reader) {
    reader->SkipToken();
    reader->SkipToken();
    AudioId = reader->MatchInt("AudioId");
    reader->MatchVector3("Size", Size);
    reader->MatchVector3("CG", CG);
    int glows = 1;
    if (reader->CheckToken("NumGlows", true)) {
        glows = GetIntIn(reader, "NumGlows", 0, INT16_MAX);
    }
    NumGlows = int16_t(glows);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GlowOffset.reset(new Vector3[glows]);
    for (int i = 0; i < glows; ++i) {
        GlowOffset[i].Set(nan, nan, nan);
    }
    for (int i = 0; i < glows; ++i) {
        reader->MatchVector3("GlowOffset", GlowOffset[i]);
    }
    // From Mass on the labels are skipped unread: the order is fixed.
    float* floats[] = {&Mass, &Elasticity, &Friction, &ImpulseLimit2};
    for (float* value : floats) {
        reader->SkipToken();
        *value = reader->GetFloat();
    }
    reader->SkipToken();
    SpinAxis = int16_t(GetIntIn(reader, "SpinAxis", INT16_MIN, INT16_MAX));
    reader->SkipToken();
    Flash = int16_t(GetIntIn(reader, "Flash", INT16_MIN, INT16_MAX));
    reader->SkipToken();
    NumParts = int16_t(GetIntIn(reader, "NumParts", 0, INT16_MAX));
    BirthRule.ReadText(reader);
    reader->SkipToken();
    TexNumber = reader->GetInt();
    reader->SkipToken();
    BillFlags = uint32_t(reader->GetInt());
    reader->SkipToken();
    YRadius = reader->GetFloat();
    if (reader->CheckToken("ColliderId", true)) {
        ColliderId = reader->GetInt();
    }
    if (reader->CheckToken("CollisionPrim", true)) {
        CollisionPrim = uint8_t(GetIntIn(reader, "CollisionPrim", 0, UINT8_MAX));
    }
    if (reader->CheckToken("CollisionType", true)) {
        CollisionType = uint8_t(GetIntIn(reader, "CollisionType", 0, UINT8_MAX));
    }
}

// What the bound, the rigid body, the level's part tables and the bank can take. A mass below
// the smallest normal float would give an infinite inverse.
bool qvBangerData::ValuesUsable(const char* file) const {
    for (int i = 0; i < NumGlows; ++i) {
        if (!ovValueInRange(file, "GlowOffset", GlowOffset[i], -FLT_MAX, FLT_MAX)) {
            return false;
        }
    }
    return ovValueInRange(file, "CG", CG, -FLT_MAX, FLT_MAX) &&
           ovValueInRange(file, "Size", Size, 0.0f, MAX_SIZE) &&
           ovValueInRange(file, "Mass", Mass, FLT_MIN, FLT_MAX) &&
           ovValueInRange(file, "Elasticity", Elasticity, 0.0f, MAX_SURFACE) &&
           ovValueInRange(file, "Friction", Friction, 0.0f, MAX_SURFACE) &&
           ovValueInRange(file, "ImpulseLimit2", ImpulseLimit2, 0.0f, FLT_MAX) &&
           ovValueInRange(file, "NumParts", NumParts, 0, MAX_PARTS) &&
           ovValueInRange(file, "YRadius", YRadius, 0.0f, MAX_YRADIUS) &&
           ovValueInRange(file, "ColliderId", ColliderId, -MAX_COLLIDER_ID, MAX_COLLIDER_ID) &&
           ovFlagsBindable(file, "BillFlags", BillFlags, DONT_LIGHT);
}

bool qvBangerData::Save() {
    BeforeSave();
    Stream* stream = datAssetManager::CreateReplacing(Directory(), FileName(), ClassName());
    if (!stream) {
        return false;
    }
    VersionedTokenReader versioned;
    WriteFields(versioned.BeginWrite(FileName(), stream, false, TextHeader));
    return StreamClose(stream) >= 0;
}

void qvBangerData::WriteFields(TokenReader* writer) {
    // A saved record reads back as it was.
    writer->SetExactFloats(true);
    writer->Printf("%s {\n", ClassName());
    writer->Printf("  AudioId %d\n", AudioId);
    const struct {
        const char* m_Label;
        const Vector3& m_Value;
    } vectors[] = {{"Size", Size}, {"CG", CG}};
    for (const auto& v : vectors) {
        writer->Printf("  %s ", v.m_Label);
        writer->PutVector3(v.m_Value);
        writer->PutString("\n");
    }
    writer->Printf("  NumGlows %d\n", NumGlows);
    for (int i = 0; i < NumGlows; ++i) {
        writer->PutString("  GlowOffset ");
        writer->PutVector3(GlowOffset[i]);
        writer->PutString("\n");
    }
    const struct {
        const char* m_Label;
        float m_Value;
    } floats[] = {{"Mass", Mass},
                  {"Elasticity", Elasticity},
                  {"Friction", Friction},
                  {"ImpulseLimit2", ImpulseLimit2}};
    for (const auto& f : floats) {
        writer->Printf("  %s ", f.m_Label);
        writer->PutFloat(f.m_Value);
        writer->PutString("\n");
    }
    writer->Printf("  SpinAxis %d\n  Flash %d\n  NumParts %d\n", SpinAxis, Flash, NumParts);
    writer->PutString("  ");
    BirthRule.WriteText(writer, 2);
    writer->Printf("\n  TexNumber %d\n  BillFlags %d\n  YRadius ", TexNumber, int(BillFlags));
    writer->PutFloat(YRadius);
    writer->Printf("\n  ColliderId %d\n  CollisionPrim %d\n  CollisionType %d\n}\n", ColliderId,
                   CollisionPrim, CollisionType);
}
