// The ".bmp" reader: uncompressed 8 and 24-bit bitmaps with either information header.
#include "gfx/imagebytes.h"
#include "gfx/imagefile.h"
#include "gfx/imageread.h"

#include "data/printer.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Reads an uncompressed 8 or 24-bit bitmap into a gfxImage, checking each header field against the
// file's size before the image is allocated. The 14-byte file header gives the magic and the pixel
// offset. The header after it is a core or an info header, told apart by its stored size, and
// gives width, height, depth and compression. Rows are read bottom first into an image whose width
// is rounded up to even, with blue and red swapped for 24-bit data and an 8-bit palette turned
// into RGBA entries. Error paths release the image through gfxImageRef; only the final line hands
// it out.
const int FileHeaderSize = 14;
const int InfoHeaderSize = 40;
const int CoreHeaderSize = 12;
const uint16_t Magic = 0x4D42;

}  // namespace

gfxImage* gfxLoadBmp(const char* name, bool wantMips) {
    gfxImageFile file(name, "bmp");
    if (!file.IsOpen()) {
        return nullptr;
    }
    unsigned char head[FileHeaderSize];
    unsigned char info[InfoHeaderSize] = {};
    if (!file.Read(head, FileHeaderSize)) {
        PrintError("Bitmap '%s' is cut short.", name);
        return nullptr;
    }
    if (DecodeU16(head) != Magic) {
        PrintError("Bitmap '%s' isn't a valid bitmap: %x != %x.", name, DecodeU16(head), Magic);
        return nullptr;
    }
    uint32_t pixelOffset = DecodeU32(head + 10);
    // A core header is shorter than the 40 bytes asked for; it still has to be whole.
    int got = (int)std::min<int64_t>(InfoHeaderSize, file.Left());
    // got never exceeds Left, so this read is not what rejects a short file; the size test below
    // judges got instead.
    file.Read(info, got);
    uint32_t headerSize = DecodeU32(info);
    bool core = headerSize == CoreHeaderSize;
    // A core header passes with 12 bytes read; any other must have all 40 read and claim at least
    // 40. For example, headerSize 40 with only 30 bytes left fails the first test.
    if ((core ? CoreHeaderSize : InfoHeaderSize) > got || (!core && headerSize < InfoHeaderSize)) {
        PrintError("Bitmap '%s' is cut short.", name);
        return nullptr;
    }
    // Core headers hold 16-bit sizes at offsets 4 and 6; info headers hold 32-bit ones at 4 and 8.
    // That is why depth sits at 10 or 14.
    int64_t fileWidth = core ? DecodeU16(info + 4) : (int64_t)DecodeU32(info + 4);
    int64_t height = core ? DecodeU16(info + 6) : (int64_t)DecodeU32(info + 8);
    int bits = DecodeU16(info + (core ? 10 : 14));
    uint32_t compression = core ? 0 : DecodeU32(info + 16);
    if (bits != 8 && bits != 24) {
        PrintError("Bitmap '%s' isn't 8bpp or 24bpp", name);
        return nullptr;
    }
    if (compression != 0) {
        PrintError("Don't support compression on bitmap '%s'", name);
        return nullptr;
    }
    // Textures want even widths.
    int64_t width = fileWidth + (fileWidth & 1);
    int format = bits == 8 ? gfxImage::rif8 : gfxImage::rif888;
    // The 0xFFFF tests run before the int casts, so a huge 32-bit value cannot wrap into a size
    // Fits accepts. A fileWidth of 65535 rounds to 65536 and is refused.
    if (width > 0xFFFF || height > 0xFFFF || !gfxImage::Fits((int)width, (int)height, format)) {
        PrintError("Bitmap '%s' has a bad size %lld x %lld.", name, (long long)fileWidth,
                   (long long)height);
        return nullptr;
    }
    // File rows are padded to whole 4-byte words.
    int fileStride = (int)((fileWidth * bits + 31) / 32 * 4);
    std::vector<unsigned char> palette;
    if (bits == 8) {
        // The palette follows the header, whichever size it has; a count of colours used
        // shortens it.
        uint32_t used = core ? 0 : DecodeU32(info + 32);
        // 0, or a count of 256 or more, means a full palette of 256 entries.
        int entries = used > 0 && used < 256 ? (int)used : 256;
        int entrySize = core ? 3 : 4;
        palette.resize((size_t)entries * entrySize);
        // The palette starts right after the header, at 14 + headerSize. The size test keeps that
        // value in int range before the cast.
        if (headerSize > (uint32_t)file.Size() || !file.Seek(FileHeaderSize + (int)headerSize) ||
            !file.Read(palette.data(), (int)palette.size())) {
            PrintError("Bitmap '%s' is cut short.", name);
            return nullptr;
        }
    }
    // pixelOffset is bounded by the file size before its cast, and every row must still be in the
    // file before the image exists.
    if (pixelOffset > (uint32_t)file.Size() || !file.Seek((int)pixelOffset) ||
        (int64_t)fileStride * height > file.Left()) {
        PrintError("Bitmap '%s' is cut short.", name);
        return nullptr;
    }
    gfxImageRef image = gfxCreateReadImage(name, (int)width, (int)height, format,
                                           bits == 8 ? gfxImage::PaletteRGBA : 0, 0);
    if (!image) {
        return nullptr;
    }
    if (bits == 8) {
        int entrySize = core ? 3 : 4;
        int entries = (int)palette.size() / entrySize;
        // Entries past the file's count become opaque black. The min() keeps entry pointing inside
        // the palette even for those, and each entry's blue-green-red order is turned into
        // red-green-blue.
        for (int i = 0; i < 256; ++i) {
            unsigned char* out = image->m_Palette + 4 * i;
            const unsigned char* entry = palette.data() + entrySize * std::min(i, entries - 1);
            out[0] = i < entries ? entry[2] : 0;
            out[1] = i < entries ? entry[1] : 0;
            out[2] = i < entries ? entry[0] : 0;
            out[3] = 255;
        }
    }
    // The padding of a file row becomes the extra column of an odd width where it fits; the
    // rest of a row stays black.
    std::vector<unsigned char> row(fileStride);
    // Example: width 5 at 24 bits gives fileStride 16 and an image stride of 18 for width 6. Copy
    // is 16, so column 5 gets one padding byte and its last two bytes stay 0.
    int copy = std::min<int>(fileStride, image->m_Stride);
    // Bitmaps store the bottom row first, so the first file row fills image row height - 1.
    for (int y = (int)height - 1; y >= 0; --y) {
        file.Read(row.data(), fileStride);
        unsigned char* out = image->Row(y);
        memset(out, 0, image->m_Stride);
        memcpy(out, row.data(), copy);
        if (bits == 24) {
            // Only whole triples are swapped. With copy 16 the loop stops after x = 12, leaving
            // the padding byte at 15 untouched.
            for (int x = 0; x + 2 < copy; x += 3) {
                std::swap(out[x], out[x + 2]);
            }
        }
    }
    if (wantMips) {
        image->GenerateMipmaps();
    }
    // The caller receives the only reference, with a count of 1.
    return image.release();
}
