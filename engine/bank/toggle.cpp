/*
 * Binds a check box's state to a caller's variable in one of five shapes, chosen by the
 * constructor used: a boolean byte or 32-bit word, or a mask within a byte, 16-bit or 32-bit word.
 * Toggle and GetState cast the stored pointer back according to m_Kind.
 */
#include "bank/toggle.h"

#include "data/assert.h"

bkToggle::bkToggle(uint8_t* value, datCallback cb)
    : m_Kind(BYTE_BOOL), m_Value(value), m_Mask(0), m_Callback(cb) {
    Assert(value);
}

bkToggle::bkToggle(uint32_t* value, datCallback cb)
    : m_Kind(U32_BOOL), m_Value(value), m_Mask(0), m_Callback(cb) {
    Assert(value);
    Assert(*value != 0xCDCDCDCD);
}

bkToggle::bkToggle(uint8_t* value, uint8_t mask, datCallback cb)
    : m_Kind(BYTE_MASK), m_Value(value), m_Mask(mask), m_Callback(cb) {
    Assert(value);
}

bkToggle::bkToggle(uint16_t* value, uint16_t mask, datCallback cb)
    : m_Kind(U16_MASK), m_Value(value), m_Mask(mask), m_Callback(cb) {
    Assert(value);
}

bkToggle::bkToggle(uint32_t* value, uint32_t mask, datCallback cb)
    : m_Kind(U32_MASK), m_Value(value), m_Mask(mask), m_Callback(cb) {
    Assert(value);
    Assert(*value != 0xCDCDCDCD);
}

bool bkToggle::ReachesFill(uint32_t value, uint32_t mask) {
    // Setting the mask bits on both sides ignores exactly the bits that toggles can change. With
    // mask 0x02, the value 0xCDCDCDCF reaches the fill, because flipping bit 1 gives 0xCDCDCDCD.
    return (value | mask) == (0xCDCDCDCDu | mask);
}

void bkToggle::Toggle() {
    uint8_t* byte = static_cast<uint8_t*>(m_Value);
    uint16_t* half = static_cast<uint16_t*>(m_Value);
    uint32_t* word = static_cast<uint32_t*>(m_Value);
    switch (m_Kind) {
    case BYTE_BOOL:
        *byte = !*byte;
        break;
    case U32_BOOL:
        *word = !*word;
        break;
    case BYTE_MASK:
        *byte ^= uint8_t(m_Mask);
        break;
    case U16_MASK:
        *half ^= uint16_t(m_Mask);
        break;
    case U32_MASK:
        *word ^= m_Mask;
        break;
    }
}

uint32_t bkToggle::GetState() const {
    const uint8_t* byte = static_cast<const uint8_t*>(m_Value);
    const uint16_t* half = static_cast<const uint16_t*>(m_Value);
    const uint32_t* word = static_cast<const uint32_t*>(m_Value);
    switch (m_Kind) {
    case BYTE_BOOL:
        return *byte;
    case U32_BOOL:
        return *word;
    case BYTE_MASK:
        // Only the mask bits are returned, so mask 0x04 over 0x07 gives 4, not 1.
        return *byte & m_Mask;
    case U16_MASK:
        return *half & m_Mask;
    case U32_MASK:
        return *word & m_Mask;
    }
    // Reached only for a kind outside the enum.
    return 0;
}
