// What reading a TIFF costs: a file of a few bytes can declare strips and tiles of gigabytes,
// which must be refused before libtiff allocates them. Each file is read in a child, whose
// peak working set is its own.
#include "cityedit/tiffimage.h"

#include "gfx/image.h"
#include "gfx/imageread.h"

#include "tests/game/cityedit/tifffixture.h"
#include "tests/support/child.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const uint32_t Side = 4096;
const uint16_t PackBits = 32773;
// The raster of the largest image read, and what reading a file may take: a few times that,
// or, for a file refused before decoding, hardly anything.
const size_t RasterMiB = size_t(MaxTiffPixels) * 4 >> 20;
const size_t ReadMiB = 4 * RasterMiB;
const size_t RefusedMiB = 16;

// A 4096 x 4096 RGB image of samples of the bits given, as many a pixel as given, in PackBits:
// one strip or one tile of the whole image, holding the codes given.
std::string PackBitsTiff(uint16_t samples, uint16_t bits, bool tiled, const std::string& codes) {
    std::vector<TiffEntry> entries = {
        {256, 4, 1, TiffU32(Side)},     {257, 4, 1, TiffU32(Side)},
        {258, 3, 1, TiffU16(bits)},     {259, 3, 1, TiffU16(PackBits)},
        {262, 3, 1, TiffU16(2)},        {277, 3, 1, TiffU16(samples)},
        {284, 3, 1, TiffU16(1)},
    };
    if (tiled) {
        entries.push_back({322, 4, 1, TiffU32(Side)});
        entries.push_back({323, 4, 1, TiffU32(Side)});
        entries.push_back({324, 4, 1, TiffU32(8)});
        entries.push_back({325, 4, 1, TiffU32(uint32_t(codes.size()))});
    } else {
        entries.push_back({273, 4, 1, TiffU32(8)});
        entries.push_back({278, 4, 1, TiffU32(Side)});
        entries.push_back({279, 4, 1, TiffU32(uint32_t(codes.size()))});
    }
    return TiffFile(entries, codes);
}

// Codes that give bytes 0, in runs of 128.
std::string Zeros(size_t bytes) {
    std::string codes;
    for (size_t i = 0; i < bytes / 128; ++i) {
        codes += std::string("\x81\0", 2);
    }
    return codes;
}

// Codes that give nothing.
std::string NoOps(size_t count) { return std::string(count, '\x80'); }

struct Crafted {
    const char* m_Label;
    std::string m_Bytes;
    bool m_Read;
    size_t m_MaxGrowthMiB;
    std::string m_Refusal;  // the message after the file's name; empty for none
};

const std::vector<Crafted>& CraftedTiffs() {
    static const std::vector<Crafted> crafted = {
        {"one strip of four 16-bit samples a pixel, the largest buffer read",
         PackBitsTiff(4, 16, false, Zeros(size_t(MaxTiffBufferBytes))), true, ReadMiB, ""},
        {"one strip of 200 samples a pixel", PackBitsTiff(200, 8, false, NoOps(16)), false,
         RefusedMiB,
         "' needs 3355443200 bytes for each of its strips (200 samples of 8 bits a pixel); "
         "strips and tiles of at most 134217728 bytes are read.\n"},
        // libtiff itself refuses a tile of far fewer codes than its size; this one has enough.
        {"one tile of 40 samples a pixel", PackBitsTiff(40, 8, true, NoOps(1 << 20)), false,
         RefusedMiB,
         "' needs 671088640 bytes for each of its tiles (40 samples of 8 bits a pixel); "
         "strips and tiles of at most 134217728 bytes are read.\n"},
    };
    return crafted;
}

size_t PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

}  // namespace

// Reads the crafted file of its case; tells whether it was read and how far the peak grew.
TEST_CHILD(ReadCraftedTiff) {
    ScratchDir scratch;
    std::string path = scratch.Path("crafted.tif");
    WriteWholeFile(path, CraftedTiffs()[size_t(ChildCase())].m_Bytes);
    size_t before = PeakWorkingSet();
    gfxImageRef image(LoadTiffImage(path.c_str()));
    printf("read %d, peak grew by %zu MiB\n", image ? 1 : 0, (PeakWorkingSet() - before) >> 20);
    return 0;
}

// Refused, the files that declare more than the bound take no more than a few MiB to read,
// where decoding them whole would take 640 MiB to 3.2 GiB; the largest buffer within the bound
// is read, with the raster and the image, in a few times the image's size.
TEST(TiffImageMemory, StripsAndTilesPastTheBoundAreRefusedBeforeTheyAreAllocated) {
    for (size_t i = 0; i < CraftedTiffs().size(); ++i) {
        const Crafted& c = CraftedTiffs()[i];
        SCOPED_TRACE(c.m_Label);
        ChildResult result = RunChild("ReadCraftedTiff", "case=" + std::to_string(i));
        ASSERT_EQ(result.m_ExitCode, 0) << result.m_Output;
        const std::string read = std::string("read ") + (c.m_Read ? "1" : "0") + ", peak grew by ";
        size_t at = result.m_Output.find(read);
        ASSERT_NE(at, std::string::npos) << result.m_Output;
        EXPECT_LT(std::stoul(result.m_Output.substr(at + read.size())), c.m_MaxGrowthMiB)
            << result.m_Output;
        if (!c.m_Refusal.empty()) {
            EXPECT_NE(result.m_Output.find("crafted.tif" + c.m_Refusal), std::string::npos)
                << result.m_Output;
        }
    }
}
