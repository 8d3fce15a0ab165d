/*
 * Drives bkSliderValueT over float and six integer widths, checking the bound variable after each
 * step, clamp, rounding and text parse, the text it formats, the changes it reports and the
 * assertions its constructor raises. Table cases go through RunAnyType, which picks the type from
 * Case::type, into RunCase. RunCase builds the slider over a guarded variable, applies the steps
 * in order and compares the variable as a double after each one. Fatal cases run in child
 * processes chosen by ChildCase.
 */
#include "bank/slider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "tests/support/child.h"

namespace {

// The variable sits between guard bytes, so that any access beyond its width shows.
template <typename Type>
struct Guarded {
    unsigned char before[8];
    Type value;
    unsigned char after[8];

    explicit Guarded(Type v) : value(v) {
        memset(before, 0xAB, sizeof(before));
        memset(after, 0xAB, sizeof(after));
    }
    bool Intact() const {
        for (int i = 0; i < 8; ++i) {
            if (before[i] != 0xAB || after[i] != 0xAB) {
                return false;
            }
        }
        return true;
    }
};

enum Op { INC, DEC, ADD, TEXT };

struct Step {
    Op op;
    float amount;
    const char* text;
    double expected;
};

struct Case {
    const char* name;
    int type;  // 0 f32, 1 u8, 2 i8, 3 u16, 4 i16, 5 u32, 6 i32
    double start;
    double min;
    double max;
    float delta;
    double afterConstruction;
    std::vector<Step> steps;
};

// The start value is converted to Type before the slider sees it, so a case's numbers must fit
// that type; each failure names the case and, for steps, the step index from 0.
template <typename Type>
void RunCase(const Case& c) {
    Guarded<Type> g(Type(c.start));
    bkSliderValueT<Type> slider(c.delta, &g.value, Type(c.min), Type(c.max));
    EXPECT_EQ(double(g.value), c.afterConstruction) << c.name;
    int index = 0;
    for (const Step& s : c.steps) {
        switch (s.op) {
        case INC:
            slider.Increment();
            break;
        case DEC:
            slider.Decrement();
            break;
        case ADD:
            slider.Add(s.amount);
            break;
        case TEXT:
            slider.SetFromText(s.text);
            break;
        }
        EXPECT_EQ(double(g.value), s.expected) << c.name << ", step " << index;
        ++index;
    }
    // The guards are checked once, after all steps, so a stray write at any step fails the case.
    EXPECT_TRUE(g.Intact()) << c.name;
}

void RunAnyType(const Case& c) {
    switch (c.type) {
    case 0: RunCase<float>(c); break;
    case 1: RunCase<uint8_t>(c); break;
    case 2: RunCase<int8_t>(c); break;
    case 3: RunCase<uint16_t>(c); break;
    case 4: RunCase<int16_t>(c); break;
    case 5: RunCase<uint32_t>(c); break;
    case 6: RunCase<int32_t>(c); break;
    }
}

// Parses and adds clamp instead of wrapping: "70000" on an i16 in -50..50 gives 50, "-5" on a u32
// gives 0, and -70000 added to a u16 gives 0, while "3999999999" arrives exact. Text that is no
// number still ends in range: "abc" in 5..9 at 5, "nan" at 0, "-inf" at the minimum -1. A
// one-value range 7..7 with delta 0 leaves 50 untouched, yet 200 in 0..100 is clamped even with
// delta 0.
TEST(SliderValue, StepsClampsRoundsAndParses) {
    // Steps keep a fraction and show it rounded half away from zero: i8 half steps down from 0
    // give -0.5, -1.0, -1.5, shown as -1, -1, -2; i32 quarter steps give 0.25 through 1.5, shown
    // as 0, 1, 1, 1, 1, 2. Floats near 3e9 are 256 apart, so stepping a u32 from 3000000000 to
    // exactly 3000000001 needs more precision than a float holds.
    const Case cases[] = {
        {"u8 at its maximum", 1, 255, 0, 255, 1, 255, {{INC, 0, "", 255}}},
        {"i8 half steps round away from zero", 2, 0, -10, 10, 0.5f, 0,
         {{DEC, 0, "", -1}, {DEC, 0, "", -1}, {DEC, 0, "", -2}}},
        {"quarter steps on an integer", 6, 0, -100, 100, 0.25f, 0,
         {{INC, 0, "", 0}, {INC, 0, "", 1}, {INC, 0, "", 1}, {INC, 0, "", 1}, {INC, 0, "", 1},
          {INC, 0, "", 2}}},
        {"text without digits", 6, 7, 5, 9, 1, 7, {{TEXT, 0, "abc", 5}}},
        {"text beyond the range", 4, 0, -50, 50, 1, 0,
         {{TEXT, 0, "70000", 50}, {TEXT, 0, "-9", -9}}},
        {"negative text on unsigned", 5, 3, 0, 4000000000.0, 1, 3,
         {{TEXT, 0, "-5", 0}, {TEXT, 0, "3999999999", 3999999999.0}}},
        {"u16 steps and adds clamp", 3, 65530, 0, 65535, 4, 65530,
         {{INC, 0, "", 65534}, {INC, 0, "", 65535}, {ADD, -70000, "", 0}}},
        {"float steps clamp", 0, 0.5, 0, 1, 0.25f, 0.5,
         {{INC, 0, "", 0.75}, {INC, 0, "", 1}, {INC, 0, "", 1}, {ADD, -3, "", 0},
          {TEXT, 0, "0.125", 0.125}}},
        {"float text that is not a number", 0, 0.5, -1, 1, 0.25f, 0.5,
         {{TEXT, 0, "nan", 0}, {TEXT, 0, "0.5", 0.5}, {TEXT, 0, "-inf", -1}}},
        {"read-out outside a range of one value", 6, 50, 7, 7, 0, 50, {}},
        {"construction clamps", 1, 200, 0, 100, 0, 100, {}},
        {"u32 above 2^31", 5, 3000000000.0, 0, 4294967295.0, 1, 3000000000.0,
         {{INC, 0, "", 3000000001.0}}},
    };
    for (const Case& c : cases) {
        RunAnyType(c);
    }
}

// A kept fraction does not outlive the program's own write: 5 steps to 5.5, shown as 6, and once
// the program stores 40 the next step starts from 40.
TEST(SliderValue, StepsFromAVariableTheProgramChanged) {
    int32_t value = 5;
    bkSliderValueT<int32_t> slider(0.5f, &value, 0, 100);
    slider.Increment();
    EXPECT_EQ(value, 6);  // 5.5 rounds up
    value = 40;
    slider.Increment();
    EXPECT_EQ(value, 41);  // 40.5, not 6
}

// After SetValuePtr the slider reads and writes only the new variable, so the first one keeps 3.
TEST(SliderValue, RebindingStepsFromTheNewVariable) {
    int16_t first = 3;
    int16_t second = 20;
    bkSliderValueT<int16_t> slider(1, &first, 0, 30);
    slider.SetValuePtr(&second);
    slider.Increment();
    EXPECT_EQ(second, 21);
    EXPECT_EQ(first, 3);
}

// Floats show at most three decimals, with trailing zeros dropped but one digit kept after the
// point, so 2.0 shows "2.0" and 0.0005 rounds to "0.001"; integers show every digit.
TEST(SliderValue, FormatsEachType) {
    char text[bkSliderValue::TEXT_SIZE];
    float f = 1.25f;
    bkSliderValueT<float> fs(0.1f, &f, -10, 10);
    struct FloatCase {
        float value;
        const char* shown;
    } floats[] = {
        {1.25f, "1.25"}, {2.0f, "2.0"}, {-3.5f, "-3.5"}, {0.0005f, "0.001"}, {7.125f, "7.125"},
    };
    for (const FloatCase& c : floats) {
        f = c.value;
        fs.Format(text);
        EXPECT_STREQ(text, c.shown);
    }

    uint32_t u = 4000000000u;
    bkSliderValueT<uint32_t> us(1, &u, 0, 4294967295u);
    us.Format(text);
    EXPECT_STREQ(text, "4000000000");

    int8_t i = -7;
    bkSliderValueT<int8_t> is(1, &i, -10, 10);
    is.Format(text);
    EXPECT_STREQ(text, "-7");
}

// UpdateText compares with what the slider itself last showed, not with the caller's buffer: it
// gives true and "9" at first, false while 9 stays, and true and "4" after the program stores 4.
// SetFromText returns whether the value changed and also counts as shown, so the UpdateText after
// "6" is false.
TEST(SliderValue, ReportsChangesAgainstWhatWasShown) {
    char text[bkSliderValue::TEXT_SIZE] = "";
    int32_t value = 9;
    bkSliderValueT<int32_t> slider(1, &value, 0, 9);
    EXPECT_TRUE(slider.UpdateText(text));
    EXPECT_STREQ(text, "9");
    EXPECT_FALSE(slider.UpdateText(text));
    value = 4;
    EXPECT_TRUE(slider.UpdateText(text));
    EXPECT_STREQ(text, "4");
    EXPECT_FALSE(slider.SetFromText("4"));
    EXPECT_TRUE(slider.SetFromText("6"));
    EXPECT_FALSE(slider.UpdateText(text));

    // Even a float too large for a step of 1 shows at the first update.
    float big = 3.0e9f;
    bkSliderValueT<float> bs(0, &big, 0, 4.0e9f);
    EXPECT_TRUE(bs.UpdateText(text));
}

// SetRange rounds an integer slider's bounds away from zero, -4.6 to -5 and 2.5 to 3, and a
// negative minimum makes it signed. A u8 still stops at 255 whatever the range, and stays unsigned
// with a negative minimum.
TEST(SliderValue, SignAndRange) {
    int32_t a = 0;
    bkSliderValueT<int32_t> positive(1, &a, 0, 10);
    EXPECT_FALSE(positive.IsSigned());
    EXPECT_FALSE(positive.IsFloat());
    positive.SetRange(-4.6f, 2.5f);
    EXPECT_TRUE(positive.IsSigned());
    a = 2;
    positive.Increment();
    EXPECT_EQ(a, 3);  // the maximum 2.5 became 3
    positive.Increment();
    EXPECT_EQ(a, 3);
    positive.SetFromText("-100");
    EXPECT_EQ(a, -5);

    uint8_t b = 0;
    bkSliderValueT<uint8_t> byte(1, &b, 0, 10);
    byte.SetRange(-20, 1000);
    EXPECT_FALSE(byte.IsSigned());
    byte.SetFromText("999");
    EXPECT_EQ(b, 255);

    float f = 0;
    bkSliderValueT<float> fs(1, &f, -1, 1);
    EXPECT_TRUE(fs.IsFloat());
    EXPECT_TRUE(fs.IsSigned());
}

// Each case builds one slider that must stop in an assertion: 11 outside 0..10 with a nonzero
// delta, then the 32-bit fill held as a u32, as an i32, and as a float whose bits are copied in
// with memcpy.
TEST_CHILD(SliderConstruction) {
    int32_t outOfRange = 11;
    uint32_t filledWord = 0xCDCDCDCD;
    int32_t filledInt = int32_t(filledWord);
    float filledFloat;
    memcpy(&filledFloat, &filledWord, sizeof(filledFloat));
    switch (ChildCase()) {
    case 0:
        bkSliderValueT<int32_t>(1, &outOfRange, 0, 10);
        break;
    case 1:
        bkSliderValueT<uint32_t>(0, &filledWord, 0, 0);
        break;
    case 2:
        bkSliderValueT<int32_t>(0, &filledInt, 0, 0);
        break;
    case 3:
        bkSliderValueT<float>(0, &filledFloat, 0, 0);
        break;
    }
    return 0;
}

// Each entry names the child, the start of the assertion message it must print and its case. The
// float check compares bits as unsigned, which is why case 3 copies the word's bits rather than
// converting it.
TEST(SliderValue, ConstructionAssertions) {
    ExpectFatalChildren({
        {"SliderConstruction",
         "Assert(!delta || *Value >= Min && *Value <= Max) failed in [bank/slider", "case=0"},
        {"SliderConstruction",
         "Assert(*(Type*)Value != (Type)0xCDCDCDCD) failed in [bank/slider", "case=1"},
        {"SliderConstruction",
         "Assert(*(Type*)Value != (Type)0xCDCDCDCD) failed in [bank/slider", "case=2"},
        {"SliderConstruction",
         "Assert(*(unsigned*)Value != 0xCDCDCDCD) failed in [bank/slider", "case=3"},
    });
}

// At 8 and 16 bits the fill is an ordinary value, one that the slider itself may store: a
// slider stepped onto it, and a new slider over it, work as on any other value.
template <typename Type>
void ExpectFillTaken(Type fill) {
    // Starts one below the fill so that Increment over the full range of Type lands on it. The
    // second slider is built over the fill, must not assert, shows the fill as text on its first
    // UpdateText and steps it to fill + 1.
    Guarded<Type> g(Type(fill - 1));
    bkSliderValueT<Type> stepped(1, &g.value, std::numeric_limits<Type>::min(),
                                 std::numeric_limits<Type>::max());
    stepped.Increment();
    ASSERT_EQ(g.value, fill);
    bkSliderValueT<Type> reopened(1, &g.value, std::numeric_limits<Type>::min(),
                                  std::numeric_limits<Type>::max());
    char text[bkSliderValue::TEXT_SIZE];
    EXPECT_TRUE(reopened.UpdateText(text));
    EXPECT_EQ(std::to_string(fill), text);
    reopened.Increment();
    EXPECT_EQ(g.value, Type(fill + 1));
    EXPECT_TRUE(g.Intact());
}

TEST(SliderValue, NarrowTypesTakeTheFillAsAValue) {
    ExpectFillTaken<uint8_t>(0xCD);
    ExpectFillTaken<int8_t>(int8_t(0xCD));
    ExpectFillTaken<uint16_t>(0xCDCD);
    ExpectFillTaken<int16_t>(int16_t(0xCDCD));
}

}  // namespace
