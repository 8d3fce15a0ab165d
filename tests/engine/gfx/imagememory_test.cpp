// Images that find no memory part way through: no image at all and nothing kept, and a reader
// that refuses its file by name.
#include "gfx/image.h"
#include "gfx/imagefile.h"

#include "tests/engine/gfx/imagebuild.h"

#include "data/asset.h"
#include "tests/support/console.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <new>
#include <string>

namespace {

// Every allocation through new is counted while it lives. When armed, one fails: the n-th from
// now (sFailIn, counting from 0), or every one of a size (sFailSize).
int sFailIn = -1;
size_t sFailSize = 0;
long sLive = 0;

void* Allocate(size_t size) {
    bool fail = (sFailIn >= 0 && sFailIn-- == 0) || (sFailSize && size == sFailSize);
    void* block = fail ? nullptr : malloc(size ? size : 1);
    sLive += block != nullptr;
    return block;
}

void* AllocateOrThrow(size_t size) {
    void* block = Allocate(size);
    if (!block) {
        throw std::bad_alloc();
    }
    return block;
}

void Free(void* block) {
    if (block) {
        --sLive;
        free(block);
    }
}

}  // namespace

void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, size_t) noexcept { Free(block); }
void operator delete[](void* block, size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }

// Each allocation of a chain in turn finds no memory: the top level's record, pixels or
// palette, or any of a lower level's. The chain is then no image, and all it had taken is
// given back; once every allocation succeeds the chain is whole.
TEST(ImageMemory, AChainShortOfMemoryAnywhereIsNoImage) {
    struct Case {
        int m_Format;
        int m_PaletteFormat;
        int m_MipCount;
        int m_Levels;
    };
    const Case cases[] = {
        {gfxImage::rif8888, gfxImage::NoPalette, 3, 4},
        {gfxImage::rif8, gfxImage::PaletteRGBA, 2, 3},
        {gfxImage::rif4, gfxImage::Palette555, 0, 1},
    };
    for (const Case& c : cases) {
        bool whole = false;
        for (int failAt = 0; !whole && failAt < 64; ++failAt) {
            SCOPED_TRACE("format " + std::to_string(c.m_Format) + ", allocation " +
                         std::to_string(failAt));
            long live = sLive;
            sFailIn = failAt;
            gfxImage* image =
                gfxImage::Create(16, 16, c.m_Format, c.m_PaletteFormat, c.m_MipCount);
            whole = sFailIn >= 0;
            sFailIn = -1;
            if (whole) {
                ASSERT_NE(image, nullptr);
                EXPECT_EQ(image->LevelCount(), c.m_Levels);
                gfxReleaseImage(image);
            } else {
                EXPECT_EQ(image, nullptr);
            }
            EXPECT_EQ(sLive, live);
        }
        EXPECT_TRUE(whole);
    }
}

// A file whose pixels, or whose lower level's, find no memory is refused by name.
TEST(ImageMemory, AReaderRefusesAnImageWithoutMemory) {
    ScratchDir scratch;
    datAssetManager::SetPath(scratch.Root().c_str());
    CreateDirectoryA(scratch.Path("texture").c_str(), nullptr);
    Bytes square = TgaHeader(64, 64, 24, 0x20);
    square.resize(square.size() + 64 * 64 * 3, 200);
    ASSERT_TRUE(WriteWholeFile(scratch.Path("texture\\s.tga"),
                               std::string(square.begin(), square.end())));
    // The pixels of a level hold its rows and one byte more.
    for (size_t pixels : {64 * 64 * 3 + 1, 16 * 16 * 3 + 1}) {
        SCOPED_TRACE(pixels);
        ConsoleCapture console;
        sFailSize = pixels;
        gfxImage* image = gfxLoadTga("s", true);
        sFailSize = 0;
        EXPECT_EQ(image, nullptr);
        gfxReleaseImage(image);
        EXPECT_NE(console.Take().find("Error: Image 's': no memory for 64 x 64 pixels."),
                  std::string::npos);
    }
    datAssetManager::SetPath("");
}
