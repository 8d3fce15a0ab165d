// A birth rule's bank and the ranges of its sliders, which a rule read from a file must keep
// to: a slider cannot be made over a value outside its range, nor a toggle over the fill.
#include "effects/birthrule.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "data/printer.h"
#include "vector/filevalue.h"

namespace {

// The kind chooses both which ovValueInRange overload checks the value and which AddSlider
// overload binds it.
enum SliderKind { SliderVector, SliderFloat, SliderInt, SliderByte };

// One entry serves both the range check and the widget, so the two cannot disagree. m_Min and
// m_Max are floats for every kind and are cast at use: -64.0f binds an int slider at -64. m_Field
// is the name the error shows, and all four colour bytes share "Color".
struct RuleSlider {
    const char* m_Title;
    const char* m_Field;
    SliderKind m_Kind;
    void* m_Value;
    float m_Min;
    float m_Max;
    float m_Step;
};

// The bank's order.
std::vector<RuleSlider> ListSliders(ovBirthValues& r) {
    // Built afresh for each call from the rule passed, so every m_Value points into that rule.
    // Narrowing a range here also refuses files that hold values the old range allowed.
    return {
        {"Position", "Position", SliderVector, &r.Position, -10000.0f, 10000.0f, 0.1f},
        {"Position Var", "PositionVar", SliderVector, &r.PositionVar, 0.0f, 10000.0f, 0.1f},
        {"Velocity", "Velocity", SliderVector, &r.Velocity, -10000.0f, 10000.0f, 0.1f},
        {"Velocity Var", "VelocityVar", SliderVector, &r.VelocityVar, 0.0f, 10000.0f, 0.1f},
        {"Life", "Life", SliderFloat, &r.Life, 0.0f, 10000.0f, 0.1f},
        {"Life Var", "LifeVar", SliderFloat, &r.LifeVar, 0.0f, 10000.0f, 0.1f},
        {"Mass", "Mass", SliderFloat, &r.Mass, 0.0f, 10000.0f, 0.01f},
        {"Mass Var", "MassVar", SliderFloat, &r.MassVar, 0.0f, 10000.0f, 0.01f},
        {"Radius", "Radius", SliderFloat, &r.Radius, 0.0f, 10000.0f, 0.01f},
        {"Radius Var", "RadiusVar", SliderFloat, &r.RadiusVar, 0.0f, 10000.0f, 0.01f},
        {"DRadius", "DRadius", SliderFloat, &r.DRadius, 0.0f, 10.0f, 0.001f},
        {"DRadius Var", "DRadiusVar", SliderFloat, &r.DRadiusVar, 0.0f, 10.0f, 0.001f},
        {"DAlpha", "DAlpha", SliderInt, &r.DAlpha, -64, 64, 1.0f},
        {"DAlpha Var", "DAlphaVar", SliderInt, &r.DAlphaVar, 0, 64, 1.0f},
        {"DRotation", "DRotation", SliderInt, &r.DRotation, -64, 64, 1.0f},
        {"DRotation Var", "DRotationVar", SliderInt, &r.DRotationVar, 0, 64, 1.0f},
        {"Drag", "Drag", SliderFloat, &r.Drag, 0.0f, 10000.0f, 0.01f},
        {"Drag Var", "DragVar", SliderFloat, &r.DragVar, 0.0f, 10000.0f, 0.01f},
        {"Damp", "Damp", SliderFloat, &r.Damp, 0.0f, 1.0f, 0.01f},
        {"Damp Var", "DampVar", SliderFloat, &r.DampVar, 0.0f, 1.0f, 0.01f},
        {"Initial Blast", "InitialBlast", SliderInt, &r.InitialBlast, 0, 100, 1.0f},
        {"SpewRate", "SpewRate", SliderFloat, &r.SpewRate, 0.0f, 1000.0f, 0.1f},
        {"SpewTimeLimit", "SpewTimeLimit", SliderFloat, &r.SpewTimeLimit, 0.0f, 15.0f, 1.0f},
        {"Gravity", "Gravity", SliderFloat, &r.Gravity, -30.0f, 30.0f, 0.1f},
        {"Height", "Height", SliderFloat, &r.Height, -10000.0f, 10000.0f, 0.1f},
        {"Red", "Color", SliderByte, &r.Color[0], 0, 255, 1.0f},
        {"Green", "Color", SliderByte, &r.Color[1], 0, 255, 1.0f},
        {"Blue", "Color", SliderByte, &r.Color[2], 0, 255, 1.0f},
        {"Alpha", "Color", SliderByte, &r.Color[3], 0, 255, 1.0f},
        {"Intensity", "Intensity", SliderFloat, &r.Intensity, 0.0f, 1.0f, 0.1f},
        {"TexFrameStart", "TexFrameStart", SliderInt, &r.TexFrameStart, 0, 64, 1.0f},
        {"TexFrameEnd", "TexFrameEnd", SliderInt, &r.TexFrameEnd, 0, 64, 1.0f},
    };
}

// One toggle over the bits of m_Mask in BirthFlags.
struct FlagToggle {
    const char* m_Title;
    uint32_t m_Mask;
};

// The toggles over BirthFlags, in the bank's order.
const FlagToggle FlagToggles[] = {
    {"Stationary", ovBirthRule::Stationary}, {"Bounces", ovBirthRule::Bounces},
    {"Splashes", ovBirthRule::Splashes},     {"CycleFrames", ovBirthRule::CycleFrames},
    {"Shadow", ovBirthRule::Shadow},
};

// A byte slider needs no check, since every uint8_t already lies within 0 to 255.
bool SliderInRange(const char* file, const RuleSlider& s) {
    switch (s.m_Kind) {
    case SliderVector:
        return ovValueInRange(file, s.m_Field, *static_cast<const Vector3*>(s.m_Value), s.m_Min,
                              s.m_Max);
    case SliderFloat:
        return ovValueInRange(file, s.m_Field, *static_cast<const float*>(s.m_Value), s.m_Min,
                              s.m_Max);
    case SliderInt:
        return ovValueInRange(file, s.m_Field, *static_cast<const int32_t*>(s.m_Value),
                              int(s.m_Min), int(s.m_Max));
    case SliderByte:
        break;
    }
    return true;
}

}  // namespace

// The bits are looked at first: a signalling NaN traps even in a comparison while invalid
// operations are unmasked.
bool ovValueInRange(const char* file, const char* field, float value, double min, double max) {
    bool finite = IsFiniteValue(value);
    if (finite && value >= min && value <= max) {
        return true;
    }
    // A NaN or infinity is never formatted. "%.9g" prints enough digits to tell the float apart:
    // 10000.001 is read as 10000.0009765625 and shows as 10000.001, where six digits would print
    // 10000 and seem in range.
    char text[32] = "(not finite)";
    if (finite) {
        snprintf(text, sizeof(text), "%.9g", value);
    }
    PrintError("%s: %s %s is outside %g to %g", file, field, text, min, max);
    return false;
}

// Ints cannot trap or be non-finite, so a plain comparison suffices.
bool ovValueInRange(const char* file, const char* field, int value, int min, int max) {
    if (value >= min && value <= max) {
        return true;
    }
    PrintError("%s: %s %d is outside %d to %d", file, field, value, min, max);
    return false;
}

// Stops at the first component out of range, so a vector prints at most one error.
bool ovValueInRange(const char* file, const char* field, const Vector3& value, double min,
                    double max) {
    return ovValueInRange(file, field, value.x, min, max) &&
           ovValueInRange(file, field, value.y, min, max) &&
           ovValueInRange(file, field, value.z, min, max);
}

// True unless bkToggle::ReachesFill finds that the value, or the value with some of the toggled
// bits flipped, reaches the fill pattern.
bool ovFlagsBindable(const char* file, const char* field, uint32_t value, uint32_t toggled) {
    if (!bkToggle::ReachesFill(value, toggled)) {
        return true;
    }
    PrintError("%s: %s %d (0x%08X) is or toggles to the bank's fill pattern 0xCDCDCDCD", file,
               field, int(value), value);
    return false;
}

// Sliders are checked in the bank's order and the first failure ends the check, so only one error
// is printed.
bool ovBirthRule::ValuesInRange(const char* file) {
    for (const RuleSlider& s : ListSliders(*this)) {
        if (!SliderInRange(file, s)) {
            return false;
        }
    }
    // With the five toggles, toggled is 0x1 | 0x2 | 0x8 | 0x4 | 0x10 = 0x1F.
    uint32_t toggled = 0;
    for (const FlagToggle& t : FlagToggles) {
        toggled |= t.m_Mask;
    }
    return ovFlagsBindable(file, "BirthFlags", uint32_t(BirthFlags), toggled);
}

// The values are copied before parsing, because both a failed parse and a value out of range must
// leave the rule as it was. The file named in errors is the rule's file name followed by
// ".ovBirthRule".
bool ovBirthRule::Load() {
    ovBirthValues before = *this;
    std::string file = std::string(FileName()) + "." + ClassName();
    if (ovNode::Load() && ValuesInRange(file.c_str())) {
        return true;
    }
    // Assigns only the ovBirthValues part, so the node's own state is left as ovNode::Load left
    // it.
    static_cast<ovBirthValues&>(*this) = before;
    return false;
}

void ovBirthRule::AddWidgets(bkBank* bank) {
    ovNode::AddWidgets(bank);
    // Uses the same list as ValuesInRange, so each slider bound here has had its value checked on
    // load.
    for (const RuleSlider& s : ListSliders(*this)) {
        switch (s.m_Kind) {
        case SliderVector:
            bank->AddVectorSlider(s.m_Title, static_cast<Vector3*>(s.m_Value), s.m_Min, s.m_Max,
                                  s.m_Step);
            break;
        case SliderFloat:
            bank->AddSlider(s.m_Title, static_cast<float*>(s.m_Value), s.m_Min, s.m_Max,
                            s.m_Step);
            break;
        case SliderInt:
            bank->AddSlider(s.m_Title, static_cast<int32_t*>(s.m_Value), int32_t(s.m_Min),
                            int32_t(s.m_Max), s.m_Step);
            break;
        case SliderByte:
            bank->AddSlider(s.m_Title, static_cast<uint8_t*>(s.m_Value), uint8_t(s.m_Min),
                            uint8_t(s.m_Max), s.m_Step);
            break;
        }
    }
    // BirthFlags is an int32_t; the toggles bind its bits as a uint32_t, and each toggle flips
    // only its own mask.
    uint32_t* flags = reinterpret_cast<uint32_t*>(&BirthFlags);
    for (const FlagToggle& t : FlagToggles) {
        bank->AddToggle(t.m_Title, flags, t.m_Mask);
    }
}
