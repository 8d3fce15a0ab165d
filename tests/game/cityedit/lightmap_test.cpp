// Light maps, light-map definitions and the colouring of rooms from TIFF images.
#include "cityedit/lightmap.h"

#include "cityedit/tiffimage.h"
#include "gfx/image.h"
#include "gfx/imageread.h"
#include "vector/vector2.h"

#include "tests/game/cityedit/tifffixture.h"
#include "tests/support/console.h"
#include "tests/support/scratch.h"
#include "tests/support/unmasked.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// A marker no light-map call is expected to write: entries that still hold it after a call were
// left untouched, which is how the tests tell a refused load or import from one that wrote
// something.
const uint32_t Unset = 0x12345678;

// Packs each word as four bytes, least significant first, which is the order the light map file is
// checked against: 0x01020304 becomes the bytes 04 03 02 01, so three words give twelve bytes.
std::string Bytes(const std::vector<uint32_t>& words) {
    std::string bytes;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i) {
            // The char conversion keeps only the low byte of the shifted word, so i = 0 to 3 walks
            // the word from its lowest byte to its highest.
            bytes += char(w >> (8 * i));
        }
    }
    return bytes;
}

// Each test gets a scratch folder for its files, a capture of what is printed to the console, and
// a city whose two centroids give three rooms, entry 0 included. That count of 3 is the one the
// saved headers carry.
class LightMaps : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return m_Scratch.Path(name); }

    // Loads the file's bytes into colours that start as Unset; returns what was printed.
    std::string Load(const std::string& bytes, std::vector<uint32_t>& colours, bool* ok = nullptr) {
        // The input always goes to the same name, so each call replaces the previous input, and
        // expected messages can build their path from Path("in.lmap").
        WriteWholeFile(Path("in.lmap"), bytes);
        // Every entry, sized by the city's room count, starts as Unset, so a refused load shows as
        // a vector that is still all Unset.
        colours.assign(m_City.m_City.m_RoomCount, Unset);
        bool loaded = LoadLightMap(Path("in.lmap").c_str(), m_City.m_City, colours.data());
        if (ok) {
            *ok = loaded;
        }
        // Hands back the console text of this load; the tests compare it with the empty string to
        // show that a successful load printed nothing.
        return m_Console.Take();
    }

    ScratchDir m_Scratch;
    ConsoleCapture m_Console;
    // Centroids (2, 2) and (7, 8) give rooms 1 and 2; room 0 has no centroid of its own.
    CentroidCity m_City{{{2, 2}, {7, 8}}};
};

}  // namespace

// The file is the four-byte magic, then the room count 3 as a little-endian word, then one word
// per room: 4 + 4 + 3 × 4 = 20 bytes. Entry 0 is written and read back like the others.
TEST_F(LightMaps, SaveWritesTheHeaderAndEveryColourAndLoadsThemBack) {
    std::vector<uint32_t> colours = {0x01020304, 0xFFAABBCC, 0x80000001};
    ASSERT_TRUE(SaveLightMap(Path("a.lmap").c_str(), m_City.m_City, colours.data()));
    std::string file = ReadWholeFile(Path("a.lmap"));
    EXPECT_EQ(file.size(), 20u);
    EXPECT_EQ(file, std::string("LMP0\x03\0\0\0", 8) + Bytes(colours));

    std::vector<uint32_t> loaded;
    bool ok = false;
    EXPECT_EQ(Load(file, loaded, &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(loaded, colours);  // entry 0 included
}

// Each case breaks one check the loader makes. These are the magic, the room count against the
// city's three rooms, and the count read unsigned (0xFFFFFFFF prints as 4294967295, not -1). The
// last two are the length against 8 + 4 × count and the eight-byte minimum for magic and count.
// Every refusal prints its reason, returns false and leaves all three colours Unset.
TEST_F(LightMaps, FilesThatAreNotThisCitysLightMapChangeNothing) {
    const std::string header = std::string("LMP0\x03\0\0\0", 8);
    const std::string three = Bytes({1, 2, 3});
    struct Case {
        const char* m_Label;
        std::string m_Bytes;
        std::string m_Message;
    };
    const std::string name = Path("in.lmap");
    // In "one colour short" the file holds the header, two whole colours and three bytes of the
    // third: 8 + 8 + 3 = 19 bytes against the 20 needed.
    const Case cases[] = {
        {"old magic", "LMP1" + header.substr(4) + three, "Error: File '" + name + "' is old version.\n"},
        {"another room count", "LMP0" + Bytes({4, 1, 2, 3, 4}),
         "Error: File '" + name + "' has 4 rooms, current city has 3, cannot load.\n"},
        {"a count past 2^31", "LMP0" + Bytes({0xFFFFFFFF, 1, 2, 3}),
         "Error: File '" + name + "' has 4294967295 rooms, current city has 3, cannot load.\n"},
        {"one colour short", header + three.substr(0, 8) + "\x01\x02\x03",
         "Error: File '" + name + "' is cut short: 19 bytes, a light map of 3 rooms needs 20.\n"},
        {"no count", "LMP0\x03",
         "Error: File '" + name + "' is cut short: 5 bytes, a light map needs at least 8.\n"},
        {"empty", "", "Error: File '" + name + "' is cut short: 0 bytes, a light map needs at least 8.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Label);
        std::vector<uint32_t> colours;
        // ok starts true, so the EXPECT_FALSE below shows that the loader itself reported false.
        bool ok = true;
        EXPECT_EQ(Load(c.m_Bytes, colours, &ok), c.m_Message);
        EXPECT_FALSE(ok);
        EXPECT_EQ(colours, std::vector<uint32_t>(3, Unset));
    }
}

// Files that cannot be opened or created are reported with the verb of the call (load, save or
// import) and the full path. A save into a folder that does not exist cannot create its file. None
// of the three calls changes the colours.
TEST_F(LightMaps, MissingAndUnwritableFilesAreReported) {
    std::vector<uint32_t> colours(3, Unset);
    std::string missing = Path("none.lmap");
    EXPECT_FALSE(LoadLightMap(missing.c_str(), m_City.m_City, colours.data()));
    EXPECT_EQ(m_Console.Take(), "Error: Could not load '" + missing + "'\n");
    std::string nowhere = Path("no folder\\a.lmap");
    EXPECT_FALSE(SaveLightMap(nowhere.c_str(), m_City.m_City, colours.data()));
    EXPECT_EQ(m_Console.Take(), "Error: Could not save '" + nowhere + "'\n");
    EXPECT_FALSE(ImportLightMapDefinition(Path("none.ldef").c_str(), m_City.m_City, colours.data()));
    EXPECT_EQ(m_Console.Take(), "Error: Could not import '" + Path("none.ldef") + "'\n");
    EXPECT_EQ(colours, std::vector<uint32_t>(3, Unset));
}

// Rooms 1 and 2 become opaque white, while entry 0 keeps whatever it held.
TEST_F(LightMaps, ResetWhitensEveryRoomButEntryZero) {
    std::vector<uint32_t> colours(3, Unset);
    ResetLighting(m_City.m_City, colours.data());
    EXPECT_EQ(colours, (std::vector<uint32_t>{Unset, 0xFFFFFFFF, 0xFFFFFFFF}));
}

namespace {

// Each test gets a scratch folder and a console capture. Colour keeps the colouring call's result
// in m_Ok, so a test can check success after comparing colours.
class ImageColours : public ::testing::Test {
protected:
    // Colours of the rooms of the city after colouring from the image over (0, 0) to (10, 10).
    std::vector<uint32_t> Colour(const std::string& image, const CentroidCity& city,
                                 Vector2 minimum = Vector2(0, 0), Vector2 maximum = Vector2(10, 10)) {
        // As in LightMaps::Load, every room starts Unset, so rooms the call leaves alone stay
        // visible in the result.
        std::vector<uint32_t> colours(city.m_City.m_RoomCount, Unset);
        m_Ok = ColorRoomsFromImage(image.c_str(), city.m_City, minimum, maximum, colours.data());
        return colours;
    }

    ScratchDir m_Scratch;
    ConsoleCapture m_Console;
    bool m_Ok = false;
};

}  // namespace

// The 2 × 2 image spans 10 world units each way, 5 per pixel, with columns along x and rows
// counted down from the top as z falls. (2, 2) reads column 0 of the bottom row and (7, 8) reads
// column 1 of the top row. (-5, 50) clamps to column 0 of the top row, and (12, -3) to column 1 of
// the bottom row. (5, 5), on both middle lines, reads column 1 of the top row, as (7, 8) does.
TEST_F(ImageColours, TheQuadrantsColourRoomsByCentroidWithEdgesClamped) {
    std::string image = m_Scratch.Path("q.tif");
    ASSERT_TRUE(WriteTiff(image, 2, 2, Quadrants));
    // The last two exactly on the area's maximum edges: they take the last column and row.
    CentroidCity city({{2, 2}, {7, 8}, {-5, 50}, {12, -3}, {5, 5}, {10, 2}, {2, 10}});
    EXPECT_EQ(Colour(image, city),
              (std::vector<uint32_t>{Unset, 0xFFFF0000, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00,
                                     0xFFFFFFFF, 0xFF00FF00, 0xFF0000FF}));
    EXPECT_TRUE(m_Ok);
    EXPECT_EQ(m_Console.Take(), "File '" + image + "' alpha = 0\n");
}

// Bottom-up row order, several strips and compression all give the same picture; a large
// image is read whole.
TEST_F(ImageColours, StripsRowOrderAndSizeDoNotChangeThePixelRule) {
    // Each pixel's colour records where it is: red is the column, green the row from the top, and
    // blue their sum, each cut to eight bits. A wrong row order or strip offset therefore reads
    // back as a wrong colour.
    auto gradient = [](int x, int fromTop) {
        return uint32_t((x & 0xFF) << 16 | (fromTop & 0xFF) << 8 | ((x + fromTop) & 0xFF));
    };
    struct Case {
        const char* m_Label;
        int m_Size;
        TiffLayout m_Layout;
    };
    // The layouts build on each other: bottom-up reverses the row order of the three-row strips,
    // and packbits adds compression on top of that.
    TiffLayout strips;
    strips.m_RowsPerStrip = 3;
    TiffLayout bottomUp = strips;
    bottomUp.m_BottomUp = true;
    TiffLayout packed = bottomUp;
    packed.m_PackBits = true;
    TiffLayout large;
    // 2048 rows in strips of 64 make 32 strips.
    large.m_RowsPerStrip = 64;
    const Case cases[] = {
        {"one strip", 10, TiffLayout()},
        {"strips of 3 rows", 10, strips},
        {"bottom-up", 10, bottomUp},
        {"packbits", 10, packed},
        {"2048 x 2048", 2048, large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Label);
        std::string image = m_Scratch.Path("g.tif");
        ASSERT_TRUE(WriteTiff(image, c.m_Size, c.m_Size, gradient, c.m_Layout));
        // Centroids in the middle of pixels (column, row from the top).
        std::vector<std::pair<int, int>> pixels = {
            {0, 0}, {c.m_Size - 1, 0}, {0, c.m_Size - 1}, {c.m_Size / 2, c.m_Size / 3}};
        std::vector<std::pair<float, float>> centroids;
        std::vector<uint32_t> expected = {Unset};
        // Each pixel covers 10 / size world units: 1 for the 10-pixel images and about 0.0049 for
        // 2048.
        float pixel = 10.0f / float(c.m_Size);
        for (auto p : pixels) {
            // z grows upward while rows count from the top, so row r sits at z = (size − 1 − r +
            // 0.5) × pixel. For size 10, row 0 gives z = 9.5 and row 9 gives z = 0.5.
            float z = (float(c.m_Size - 1 - p.second) + 0.5f) * pixel;
            centroids.push_back({(float(p.first) + 0.5f) * pixel, z});
            // The colour read back is the pixel's colour with alpha forced to 0xFF.
            expected.push_back(0xFF000000 | gradient(p.first, p.second));
        }
        CentroidCity city(centroids);
        EXPECT_EQ(Colour(image, city), expected);
        EXPECT_TRUE(m_Ok);
    }
}

// Each case must be refused before any room is written: an image with alpha, or an area with no
// width or depth or with a non-finite corner. So must an image one pixel wider than MaxTiffSide,
// an unreadable file and a missing file. For the last two only the "Error: " prefix is fixed.
TEST_F(ImageColours, ImagesAndAreasThatCannotColourChangeNothing) {
    std::string rgba = m_Scratch.Path("rgba.tif");
    TiffLayout alpha;
    alpha.m_Samples = 4;
    // Four samples per pixel give an RGB image with alpha.
    ASSERT_TRUE(WriteTiff(rgba, 2, 2, Quadrants, alpha));
    std::string rgb = m_Scratch.Path("rgb.tif");
    ASSERT_TRUE(WriteTiff(rgb, 2, 2, Quadrants));
    std::string wide = m_Scratch.Path("wide.tif");
    // 8193 × 1 pixels is one past the side limit, yet far under the 16777216-pixel total.
    ASSERT_TRUE(WriteTiff(wide, MaxTiffSide + 1, 1, [](int, int) { return 0u; }));
    std::string junk = m_Scratch.Path("junk.tif");
    WriteWholeFile(junk, "II*\0junk, not an image");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* m_Label;
        std::string m_Image;
        Vector2 m_Min;
        Vector2 m_Max;
        std::string m_Message;  // the start of what is printed
    };
    const Case cases[] = {
        {"alpha", rgba, {0, 0}, {10, 10},
         "File '" + rgba + "' alpha = 1\nError: Image must be in 24bit format\n"},
        {"x without extent", rgb, {3, 0}, {3, 10}, "Error: The image '" + rgb + "' is laid over no area"},
        {"z without extent", rgb, {0, 4}, {10, 4}, "Error: The image '" + rgb + "' is laid over no area"},
        {"NaN", rgb, {nan, 0}, {10, 10}, "Error: The image '" + rgb + "' is laid over no area"},
        {"infinity", rgb, {0, 0}, {10, inf}, "Error: The image '" + rgb + "' is laid over no area"},
        {"wider than the limit", wide, {0, 0}, {10, 10},
         "File '" + wide + "' alpha = 0\nError: File '" + wide +
             "' is 8193 x 1 pixels; images of at most 8192 pixels a side and 16777216 pixels in "
             "all are read.\n"},
        {"not a TIFF", junk, {0, 0}, {10, 10}, "Error: "},
        {"missing", m_Scratch.Path("none.tif"), {0, 0}, {10, 10}, "Error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Label);
        // One room at (2, 2), inside every area used here, so any colouring would change entry 1.
        CentroidCity city({{2, 2}});
        EXPECT_EQ(Colour(c.m_Image, city, c.m_Min, c.m_Max), (std::vector<uint32_t>{Unset, Unset}));
        EXPECT_FALSE(m_Ok);
        std::string text = m_Console.Take();
        // Only as many characters as the expected text holds are compared, and the full output is
        // shown on failure.
        EXPECT_EQ(text.substr(0, c.m_Message.size()), c.m_Message) << text;
        // libtiff's own messages reach the printer, never a box of its own.
        EXPECT_EQ(text.find("Warning: TIFF"), std::string::npos);
    }
}

// A few bytes can declare any size: sizes past the bounds are refused by their size alone, and
// the largest images within them are read, with or without alpha.
TEST_F(ImageColours, DeclaredSizesPastTheBoundsAreRefused) {
    struct Case {
        uint32_t m_Width;
        uint32_t m_Height;
    };
    const Case cases[] = {{16384, 16384}, {1, 65535}, {3, 100000}, {8193, 1}, {4097, 4096},
                          {65536, 65536}};
    std::string image = m_Scratch.Path("huge.tif");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_Width) + " x " + std::to_string(c.m_Height));
        ASSERT_TRUE(WriteWholeFile(image, HandTiff(2, {}, c.m_Width, c.m_Height)));
        // A refused image comes back as a null pointer. Its message is searched for anywhere in
        // the output, since other text may come before it.
        EXPECT_EQ(LoadTiffImage(image.c_str()), nullptr);
        std::string expected = "Error: File '" + image + "' is " + std::to_string(c.m_Width) +
                               " x " + std::to_string(c.m_Height) +
                               " pixels; images of at most 8192 pixels a side and 16777216 "
                               "pixels in all are read.\n";
        std::string text = m_Console.Take();
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
    TiffLayout alpha;
    alpha.m_Samples = 4;
    struct Largest {
        int m_Width;
        int m_Height;
        TiffLayout m_Layout;
        int m_Format;
    };
    // These are the largest images that pass: 8192 on one side with 2 on the other, with and
    // without alpha, and 4096 × 4096, exactly 16777216 pixels. Three samples load as rif888 and
    // four as rif8888.
    const Largest largest[] = {{MaxTiffSide, 2, TiffLayout(), gfxImage::rif888},
                               {MaxTiffSide, 2, alpha, gfxImage::rif8888},
                               {2, MaxTiffSide, TiffLayout(), gfxImage::rif888},
                               {4096, 4096, TiffLayout(), gfxImage::rif888}};
    for (const Largest& l : largest) {
        SCOPED_TRACE(std::to_string(l.m_Width) + " x " + std::to_string(l.m_Height));
        ASSERT_TRUE(
            WriteTiff(image, l.m_Width, l.m_Height, [](int, int) { return 0x102030u; }, l.m_Layout));
        gfxImageRef loaded(LoadTiffImage(image.c_str()));
        // On failure the console text shows why the load returned null.
        ASSERT_NE(loaded, nullptr) << m_Console.Take();
        EXPECT_EQ(loaded->m_XRes, l.m_Width);
        EXPECT_EQ(loaded->m_YRes, l.m_Height);
        EXPECT_EQ(loaded->m_Format, l.m_Format);
        // Discards what this load printed before the next case.
        m_Console.Take();
    }
}

// Float tags holding a signalling NaN or a value past a float's range, in the photometric
// interpretations that compute with them, read as the editor reads: invalid operations trap.
TEST_F(ImageColours, DamagedFloatTagsDoNotTrap) {
    const std::string snan32 = TiffU32(0x7F800001);
    const std::string snan64 = TiffU64(0x7FF0000000000001ull);
    // 6.8e38 is past the largest float, about 3.4e38, so narrowing it to float overflows.
    const std::string huge64 = TiffU64(0x47FFF933C78CDFADull);  // 6.8e38
    const uint16_t rgb = 2, ycbcr = 6, cielab = 8;
    // Sets both YCbCr subsampling factors to 1.
    const TiffEntry noSubsampling = {530, 3, 2, TiffU16(1) + TiffU16(1)};
    struct Case {
        const char* m_Label;
        uint16_t m_Photometric;
        std::vector<TiffEntry> m_Entries;
    };
    // Each entry gives the tag, the field type, the count and the raw little-endian values. Type
    // 11 holds 32-bit floats and type 12 holds 64-bit doubles, so each value string is count × 4
    // or count × 8 bytes long.
    const Case cases[] = {
        {"white point NaN", cielab, {{318, 11, 2, snan32 + snan32}}},
        {"white point huge", cielab, {{318, 12, 2, huge64 + huge64}}},
        {"YCbCr coefficients NaN", ycbcr, {noSubsampling, {529, 11, 3, snan32 + snan32 + snan32}}},
        {"YCbCr coefficients huge", ycbcr, {noSubsampling, {529, 12, 3, huge64 + huge64 + huge64}}},
        {"reference black and white NaN", ycbcr,
         {noSubsampling, {532, 11, 6, snan32 + snan32 + snan32 + snan32 + snan32 + snan32}}},
        {"reference black and white huge", ycbcr,
         {noSubsampling, {532, 12, 6, huge64 + huge64 + huge64 + huge64 + huge64 + huge64}}},
        {"smallest sample NaN", rgb, {{340, 12, 1, snan64}}},
        {"largest sample huge", rgb, {{341, 12, 1, huge64}}},
        {"largest sample NaN as a float", rgb, {{341, 11, 1, snan32}}},
        {"nits NaN", rgb, {{37439, 12, 1, snan64}}},
        {"nits huge", rgb, {{37439, 12, 1, huge64}}},
    };
    std::string plain = m_Scratch.Path("plain.tif");
    ASSERT_TRUE(WriteWholeFile(plain, HandTiff(rgb, {})));
    // A plain hand-built image with no damaged tags colours the room 0xFF808080, which shows that
    // the file form itself is readable.
    EXPECT_EQ(Colour(plain, CentroidCity({{2, 2}})), (std::vector<uint32_t>{Unset, 0xFF808080}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Label);
        std::string image = m_Scratch.Path("tags.tif");
        ASSERT_TRUE(WriteWholeFile(image, HandTiff(c.m_Photometric, c.m_Entries)));
        CentroidCity city({{2, 2}});
        std::vector<uint32_t> colours;
        FloatState after;
        {
            // Invalid operations trap only inside this scope. The float state is saved before the
            // guard's destructor runs, so what is checked is exactly what the reader left behind.
            InvalidUnmasked trapping;
            colours = Colour(image, city);
            after = SaveFloatState();
        }
        m_Console.Take();
        // The reader may either refuse the file or colour the room; a coloured room must come back
        // opaque, and either way no trap may fire.
        EXPECT_TRUE(m_Ok ? colours[1] >> 24 == 0xFF : colours[1] == Unset);
        // The reader leaves the caller's exceptions as they were.
        EXPECT_EQ(after.m_ControlWord & 1, 0);
        EXPECT_EQ(after.m_Mxcsr & 0x80, 0u);
    }
}

// A definition gives the image path in quotes, with the rest of the line after ';' ignored. Then
// come the area's minimum and maximum as x z pairs, with spaces and line breaks free between the
// numbers. The second definition gives a zero-width area (x from 5 to 5): the import fails, and
// the colours from the first import stay.
TEST_F(ImageColours, ADefinitionNamesTheImageAndItsArea) {
    std::string image = m_Scratch.Path("q.tif");
    ASSERT_TRUE(WriteTiff(image, 2, 2, Quadrants));
    std::string definition = m_Scratch.Path("city.ldef");
    WriteWholeFile(definition, "\"" + image + "\"  ; the image\n 0 0\n 10.0 10 \n");
    CentroidCity city({{2, 2}, {7, 8}});
    std::vector<uint32_t> colours(3, Unset);
    EXPECT_TRUE(ImportLightMapDefinition(definition.c_str(), city.m_City, colours.data()));
    EXPECT_EQ(colours, (std::vector<uint32_t>{Unset, 0xFFFF0000, 0xFFFFFFFF}));
    m_Console.Take();

    WriteWholeFile(definition, "\"" + image + "\" 5 0 5 10\n");
    EXPECT_FALSE(ImportLightMapDefinition(definition.c_str(), city.m_City, colours.data()));
    EXPECT_EQ(colours, (std::vector<uint32_t>{Unset, 0xFFFF0000, 0xFFFFFFFF}));
    EXPECT_NE(m_Console.Take().find("is laid over no area"), std::string::npos);
}
