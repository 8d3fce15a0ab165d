// Damaged light maps, light-map definitions and TIFF images: each colours the rooms or is
// refused with the colours unchanged, and libtiff's complaints come through the printer.
#include "cityedit/lightmap.h"

#include "data/floatstate.h"
#include "vector/vector2.h"

#include "tests/game/cityedit/tifffixture.h"
#include "tests/support/child.h"
#include "tests/support/console.h"
#include "tests/support/mutation.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// This many mutants are run for each of the three kinds of input.
const int Mutants = 1100;
// This is the bit of the saved floating-point control word that masks invalid operations;
// CheckTiff fails any mutant after which it is set.
const unsigned short InvalidMaskBit = 0x1;
// Every colour slot starts as this sentinel, so a write by a load, even a partial one, can be
// seen.
const uint32_t Unset = 0x12345678;
// These are the fragments handed to OnlyAllowedMessages with each mutant's console output.
const std::vector<std::string> Allowed = {"Error: ", "Warning: ", "' alpha = "};

// One scratch directory, made on first use, is shared by every check in the process.
ScratchDir& Scratch() {
    static ScratchDir scratch;
    return scratch;
}

// The city is built on first use and never deleted, so it outlives the other statics. Room 0's
// slot is the one Sound expects to stay Unset.
const CentroidCity& City() {
    static CentroidCity* city = new CentroidCity({{1, 1}, {9, 2}, {5, 8}});
    return *city;
}

// The pixels come from x and y; for example, (2, 1) gives 80<<16 | 30<<8 | 3 = 0x501E03, with a
// top byte of zero. The written file is read back to serve as a seed.
std::string TiffSeed(int width, int height, const TiffLayout& layout) {
    std::string path = Scratch().Path("seed.tif");
    WriteTiff(path, width, height,
              [](int x, int y) { return uint32_t(x * 40 << 16 | y * 30 << 8 | (x ^ y)); }, layout);
    return ReadWholeFile(path);
}

// The colours are all Unset after a refusal; after a success the rooms hold opaque colours.
bool Sound(bool ok, const std::vector<uint32_t>& colours, std::string& why) {
    for (size_t i = 0; i < colours.size(); ++i) {
        // On success, room 0 must stay Unset and every other slot must have an alpha byte of 0xFF.
        // On a refusal, every slot must still be Unset.
        bool expected = !ok || i == 0 ? colours[i] == Unset : (colours[i] >> 24) == 0xFF;
        if (!expected) {
            why = ok ? "a room without an opaque colour" : "a refusal that changed a colour";
            return false;
        }
    }
    return true;
}

bool CheckLightMap(int index, std::string& why) {
    static const std::vector<std::string> seeds = {
        std::string("LMP0\x04\0\0\0", 8) + std::string(16, '\xFF'),
        std::string("LMP0\x04\0\0\0", 8) + "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10"};
    // Mutant picks and damages one of the two seeds by index, and the result overwrites the same
    // file on every call.
    WriteWholeFile(Scratch().Path("m.lmap"), Mutant(seeds, index));
    ConsoleCapture console;
    std::vector<uint32_t> colours(4, Unset);
    bool ok = LoadLightMap(Scratch().Path("m.lmap").c_str(), City().m_City, colours.data());
    // A light map that loads is accepted with whatever colours it gives; only a refusal is held to
    // all four slots staying Unset.
    bool sound = ok || colours == std::vector<uint32_t>(4, Unset);
    if (!sound) {
        why = "a refused light map changed a colour";
    }
    return OnlyAllowedMessages(console.Take(), Allowed, why) && sound;
}

bool CheckDefinition(int index, std::string& why) {
    // The image is written once, and its quoted path is placed in both seeds, so every definition
    // names an existing 2×2 file.
    static std::string image = [] {
        std::string path = Scratch().Path("d.tif");
        WriteTiff(path, 2, 2, Quadrants);
        return path;
    }();
    static const std::vector<std::string> seeds = {
        "\"" + image + "\" 0 0 10 10\n",
        "\"" + image + "\" ; area\n -5.5 -2.25\n 12.75 1e3\n"};
    WriteWholeFile(Scratch().Path("m.ldef"), Mutant(seeds, index));
    ConsoleCapture console;
    std::vector<uint32_t> colours(4, Unset);
    bool ok = ImportLightMapDefinition(Scratch().Path("m.ldef").c_str(), City().m_City,
                                       colours.data());
    return Sound(ok, colours, why) && OnlyAllowedMessages(console.Take(), Allowed, why);
}

bool CheckTiff(int index, std::string& why) {
    static const std::vector<std::string> seeds = [] {
        // The three generated seeds differ in layout: the default, two rows per strip, and two
        // rows per strip with PackBits and bottom-up rows added.
        TiffLayout strips;
        strips.m_RowsPerStrip = 2;
        TiffLayout packed = strips;
        packed.m_PackBits = true;
        packed.m_BottomUp = true;
        // Each float's bits are copied into a 32-bit value so it can be written as a tag value;
        // doubleBits does the same for 64-bit doubles.
        auto floats = [](std::vector<float> values) {
            std::string bytes;
            for (float v : values) {
                uint32_t bits;
                memcpy(&bits, &v, 4);
                bytes += TiffU32(bits);
            }
            return bytes;
        };
        auto doubleBits = [](double v) {
            uint64_t bits;
            memcpy(&bits, &v, 8);
            return TiffU64(bits);
        };
        const TiffEntry noSubsampling = {530, 3, 2, TiffU16(1) + TiffU16(1)};
        // Float tags that the decoding computes with, sound and already damaged, and sizes
        // that a few bytes declare.
        return std::vector<std::string>{
            TiffSeed(5, 4, TiffLayout()), TiffSeed(6, 5, strips), TiffSeed(7, 6, packed),
            HandTiff(8, {{318, 11, 2, floats({0.3127f, 0.329f})}}),
            HandTiff(6, {noSubsampling, {529, 11, 3, floats({0.299f, 0.587f, 0.114f})},
                         {532, 11, 6, floats({0, 255, 128, 255, 128, 255})}}),
            HandTiff(6, {noSubsampling, {532, 12, 6, std::string(6, '\0') + TiffU16(0x7FF0) +
                                                       doubleBits(6.8e38) + std::string(32, '\x7F')}}),
            HandTiff(8, {{318, 11, 2, TiffU32(0x7F800001) + TiffU32(0x7F800001)}}),
            HandTiff(6, {noSubsampling, {529, 11, 3, floats({0.299f, 0.587f, 0.114f})},
                         {532, 12, 6, TiffU64(0x7FF0000000000001ull) + std::string(40, '\x40')}}),
            HandTiff(2, {{340, 12, 1, doubleBits(0)}, {341, 12, 1, doubleBits(255)},
                         {37439, 12, 1, doubleBits(100)}}),
            HandTiff(2, {}, 16384, 16384), HandTiff(2, {}, 3, 65535)};
    }();
    std::string path = Scratch().Path("m.tif");
    WriteWholeFile(path, Mutant(seeds, index));
    ConsoleCapture console;
    std::vector<uint32_t> colours(4, Unset);
    bool ok = ColorRoomsFromImage(path.c_str(), City().m_City, Vector2(0, 0), Vector2(10, 10),
                                  colours.data());
    // The control word is read after the reader returns, so a mutant that leaves invalid
    // operations masked fails even when the colours are sound.
    if (SaveFloatState().m_ControlWord & InvalidMaskBit) {
        why = "the reader left invalid operations masked";
        return false;
    }
    return Sound(ok, colours, why) && OnlyAllowedMessages(console.Take(), Allowed, why);
}

}  // namespace

// Each child test runs every mutant of one kind through its check, inside the child process that
// RunMutantsInChild sets up.
TEST_CHILD(MutateLightMaps) { return RunMutantsInChild(Mutants, CheckLightMap); }
TEST_CHILD(MutateLightMapDefinitions) { return RunMutantsInChild(Mutants, CheckDefinition); }
TEST_CHILD(MutateTiffImages) { return RunMutantsInChild(Mutants, CheckTiff); }

TEST(LightMapMutation, DamagedLightMapsLoadWholeOrAreRefused) {
    RunMutation("MutateLightMaps", Mutants, {});
}

TEST(LightMapMutation, DamagedDefinitionsColourOrAreRefused) {
    RunMutation("MutateLightMapDefinitions", Mutants, {"m.ldef(", "Expected float."}, 4);
}

TEST(LightMapMutation, DamagedTiffImagesColourOrAreRefused) {
    RunMutation("MutateTiffImages", Mutants, {}, 2);
}
