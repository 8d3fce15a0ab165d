// The size rule and component offsets of the vertex formats.
#include "gfx/vertexformat.h"

namespace {

// Indexed by the format's low four bits; a zero entry means the vertices have no position.
const uint8_t PositionBytes[16] = {0, 0, 12, 0, 16, 0, 16, 0, 20, 0, 24, 0, 28, 0, 32, 0};

}  // namespace

bool gfxVertexHasPosition(uint32_t format) {
    return PositionBytes[format & 15] != 0;
}

uint32_t gfxVertexSize(uint32_t format) {
    // Position bytes plus each optional part: format 0x352 gives 12 + 12 + 4 + 8 + 8 = 44.
    uint32_t size = PositionBytes[format & 15];
    size += (format & 0x10) ? 12 : 0;
    size += (format & 0x40) ? 4 : 0;
    size += (format & 0x80) ? 4 : 0;
    size += (format & 0x100) ? 8 : 0;
    size += (format & 0x200) ? 8 : 0;
    return size;
}

uint32_t gfxVertexOffset(uint32_t format, uint32_t component) {
    uint32_t normal = 12;
    // Each part follows the ones before it: with 0x352 the diffuse is at 24, the first pair at 28
    // and the second at 36.
    uint32_t diffuse = (format & 0x10) ? 24 : 12;
    uint32_t firstPair = diffuse + ((format & 0x40) ? 4 : 0);
    switch (component) {
    case 2:
        return 0;
    case 0x10:
        return normal;
    case 0x40:
        return diffuse;
    case 0x100:
        return firstPair;
    default:
        return firstPair + 8;
    }
}
