#ifndef BANK_TOGGLE_H
#define BANK_TOGGLE_H

#include <cstdint>

#include "bank/widget.h"
#include "data/callback.h"

// A check box over a boolean byte or word, or over the bits of a mask in a byte, 16-bit or
// 32-bit word. It reads and writes only the variable's own width. A 32-bit variable must not
// hold the debug fill 0xCDCDCDCD; at 8 and 16 bits the fill is an ordinary value.
class bkToggle : public virtual bkWidget {
public:
    enum Kind { BYTE_BOOL, U32_BOOL, BYTE_MASK, U16_MASK, U32_MASK };

    // Whether a 32-bit variable holding value is the fill, or becomes it when toggles flip
    // some of the mask bits: readers of values that a bank binds refuse such values.
    static bool ReachesFill(uint32_t value, uint32_t mask);

    bkToggle(uint8_t* value, datCallback cb);
    bkToggle(uint32_t* value, datCallback cb);
    bkToggle(uint8_t* value, uint8_t mask, datCallback cb);
    bkToggle(uint16_t* value, uint16_t mask, datCallback cb);
    bkToggle(uint32_t* value, uint32_t mask, datCallback cb);

    // Booleans store their negation; masks flip only the mask bits.
    void Toggle();
    // Non-zero when set: the boolean itself, or the variable's mask bits.
    uint32_t GetState() const;

protected:
    Kind m_Kind;
    void* m_Value;
    uint32_t m_Mask;
    datCallback m_Callback;
};

#endif
