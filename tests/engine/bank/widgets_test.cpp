/*
 * Checks bkToggle, bkText and bkCombo against variables placed inside a guarded block, so each
 * widget must read and write exactly its own width. MakeToggle picks the constructor for a kind,
 * WidthOf gives the bytes that kind owns, and Guarded::Intact checks every byte outside them.
 * Constructor assertions run in child processes chosen by ChildCase, and the fill value is tried
 * at each width.
 */
#include "bank/toggle.h"
#include "bank/widgets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/child.h"

namespace {

// Room around the variable, so that any access beyond its width shows.
struct Guarded {
    unsigned char bytes[16];

    Guarded() { memset(bytes, 0xAB, sizeof(bytes)); }
    // The variable starts 4 bytes in, leaving 4 guard bytes before it and at least 8 after the
    // widest kind, which is 4 bytes wide.
    void* Value() { return bytes + 4; }
    bool Intact(int width) const {
        for (int i = 0; i < 16; ++i) {
            if ((i < 4 || i >= 4 + width) && bytes[i] != 0xAB) {
                return false;
            }
        }
        return true;
    }
};

int WidthOf(int kind) {
    if (kind == bkToggle::BYTE_BOOL || kind == bkToggle::BYTE_MASK) {
        return 1;
    }
    return kind == bkToggle::U16_MASK ? 2 : 4;
}

// The kind picks the pointer type and so the overload. The mask is cut to 8 or 16 bits for the
// narrow mask kinds and is unused by the bool kinds. Every kind not named, U32_MASK included,
// takes the 32-bit mask form.
bkToggle* MakeToggle(int kind, void* value, uint32_t mask) {
    switch (kind) {
    case bkToggle::BYTE_BOOL:
        return new bkToggle(static_cast<uint8_t*>(value), NullCallback);
    case bkToggle::U32_BOOL:
        return new bkToggle(static_cast<uint32_t*>(value), NullCallback);
    case bkToggle::BYTE_MASK:
        return new bkToggle(static_cast<uint8_t*>(value), uint8_t(mask), NullCallback);
    case bkToggle::U16_MASK:
        return new bkToggle(static_cast<uint16_t*>(value), uint16_t(mask), NullCallback);
    default:
        return new bkToggle(static_cast<uint32_t*>(value), mask, NullCallback);
    }
}

// Bool kinds count any nonzero value as set and write 0 or 1 on a flip, as 5 goes to 0 and 0x10000
// to 0. Mask kinds flip only their own bits, as 0x0303 with mask 0x0100 goes to 0x0203.
TEST(Toggle, FlipsOnlyItsOwnBitsAndWidth) {
    struct Case {
        int kind;
        uint32_t start;
        uint32_t mask;
        bool stateBefore;
        uint32_t after;
        bool stateAfter;
    } cases[] = {
        {bkToggle::BYTE_BOOL, 5, 0, true, 0, false},
        {bkToggle::BYTE_BOOL, 0, 0, false, 1, true},
        {bkToggle::U32_BOOL, 0x10000, 0, true, 0, false},
        {bkToggle::U32_BOOL, 0, 0, false, 1, true},
        {bkToggle::BYTE_MASK, 0x81, 0x80, true, 0x01, false},
        {bkToggle::U16_MASK, 0x0303, 0x0100, true, 0x0203, false},
        {bkToggle::U32_MASK, 0x00010000, 0x80000000, false, 0x80010000, true},
    };
    for (const Case& c : cases) {
        int width = WidthOf(c.kind);
        Guarded g;
        // Copies the first width bytes of start, which hold its low-order bits on a little-endian
        // host; the read after the flip takes them back the same way.
        memcpy(g.Value(), &c.start, width);
        bkToggle* toggle = MakeToggle(c.kind, g.Value(), c.mask);
        EXPECT_EQ(toggle->GetState() != 0, c.stateBefore) << "kind " << c.kind;
        toggle->Toggle();
        uint32_t after = 0;
        memcpy(&after, g.Value(), width);
        EXPECT_EQ(after, c.after) << "kind " << c.kind;
        EXPECT_EQ(toggle->GetState() != 0, c.stateAfter) << "kind " << c.kind;
        EXPECT_TRUE(g.Intact(width)) << "kind " << c.kind;
        delete toggle;
    }
}

TEST_CHILD(ToggleConstruction) {
    // Case 5 binds no variable; cases 1 and 4 are the 32-bit kinds, over the fill.
    int kind = ChildCase();
    if (kind == 5) {
        MakeToggle(bkToggle::U16_MASK, nullptr, 1);
        return 0;
    }
    Guarded g;
    // Fills the kind's width with 0xCD byte by byte before binding.
    memset(g.Value(), 0xCD, WidthOf(kind));
    MakeToggle(kind, g.Value(), 1);
    return 0;
}

TEST(Toggle, ConstructionAssertions) {
    ExpectFatalChildren({
        {"ToggleConstruction", "Assert(value) failed in [bank/toggle", "case=5"},
        {"ToggleConstruction", "Assert(*value != 0xCDCDCDCD) failed in [bank/toggle", "case=1"},
        {"ToggleConstruction", "Assert(*value != 0xCDCDCDCD) failed in [bank/toggle", "case=4"},
    });
}

// At 8 and 16 bits the fill is an ordinary value, one that a mask toggle itself may store: a
// new toggle over it works as over any other value.
TEST(Toggle, NarrowKindsTakeTheFillAsAValue) {
    struct Case {
        int kind;
        uint32_t start;
        uint32_t mask;  // 0: the variable is bound over the fill as it is
    } cases[] = {
        {bkToggle::BYTE_BOOL, 0xCD, 0},
        {bkToggle::BYTE_MASK, 0xCD, 0},
        {bkToggle::BYTE_MASK, 0x4D, 0x80},
        {bkToggle::U16_MASK, 0xCDCD, 0},
        {bkToggle::U16_MASK, 0xCDC9, 0x0004},
    };
    // A nonzero mask starts the variable one bit off the fill and reaches the fill through a
    // toggle: 0x4D ^ 0x80 = 0xCD and 0xCDC9 ^ 0x0004 = 0xCDCD. The fill has bit 0 set, so the new
    // toggle with mask 0x01 reads as on. A flip clears the byte bool to 0 and clears only bit 0
    // for the mask kinds.
    for (const Case& c : cases) {
        int width = WidthOf(c.kind);
        Guarded g;
        memcpy(g.Value(), &c.start, width);
        if (c.mask) {
            bkToggle* setter = MakeToggle(c.kind, g.Value(), c.mask);
            setter->Toggle();
            delete setter;
        }
        uint32_t fill = 0;
        memset(&fill, 0xCD, width);
        uint32_t value = 0;
        memcpy(&value, g.Value(), width);
        EXPECT_EQ(value, fill) << "kind " << c.kind;
        bkToggle* toggle = MakeToggle(c.kind, g.Value(), 0x01);
        EXPECT_NE(toggle->GetState(), 0u) << "kind " << c.kind;
        toggle->Toggle();
        memcpy(&value, g.Value(), width);
        EXPECT_EQ(value, c.kind == bkToggle::BYTE_BOOL ? 0u : fill ^ 0x01) << "kind " << c.kind;
        EXPECT_TRUE(g.Intact(width)) << "kind " << c.kind;
        delete toggle;
    }
}

// A 32-bit variable holding the 16-bit fill is not the 32-bit fill, so the toggle binds, and its
// state is the masked bit, 1.
TEST(Toggle, AcceptsTheFillOfAnotherWidth) {
    uint32_t word = 0xCDCD;
    bkToggle toggle(&word, 0x1u, NullCallback);
    EXPECT_EQ(toggle.GetState(), 1u);
}

// The copy holds at most size - 1 bytes plus a terminator, so eight unterminated bytes give
// "abcdefg". It is taken at construction, so a later change to the caller's array does not show.
TEST(Text, KeepsABoundedCopyOfTheCallersText) {
    char buffer[8];
    memcpy(buffer, "abcdefgh", 8);  // no terminator within the buffer
    bkText text(buffer, 8, NullCallback);
    EXPECT_STREQ(text.GetCopy(), "abcdefg");

    char shortText[8] = "hi";
    bkText other(shortText, 8, NullCallback);
    EXPECT_STREQ(other.GetCopy(), "hi");
    shortText[0] = 'H';
    EXPECT_STREQ(other.GetCopy(), "hi");
}

// The last constructor argument is an offset: the index is value - offset, 3 - 2 = 1 and 7 - 5 =
// 2, and SetIndex stores index + offset, 2 + 2 = 4 and 3 + 5 = 8. The byte combo writes only its
// one byte.
TEST(Combo, ValueIsOffsetPlusIndexAtItsWidth) {
    int32_t value = 3;
    bkCombo combo(&value, 3, 2, NullCallback);
    EXPECT_EQ(combo.GetIndex(), 1);
    combo.SetIndex(2);
    EXPECT_EQ(value, 4);

    Guarded g;
    *static_cast<uint8_t*>(g.Value()) = 7;
    bkCombo byteCombo(static_cast<uint8_t*>(g.Value()), 4, 5, NullCallback);
    EXPECT_EQ(byteCombo.GetIndex(), 2);
    byteCombo.SetIndex(3);
    EXPECT_EQ(*static_cast<uint8_t*>(g.Value()), 8);
    EXPECT_TRUE(g.Intact(1));
}

}  // namespace
