#include "city/psdl.h"
#include "gfx/texture.h"
#include "rgl/tgl.h"

#include "tests/engine/rgl/rglfixture.h"
#include "tests/game/city/streetroom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class RoomDraw : public RglPipeline {
protected:
    void SetUp() override {
        RglPipeline::SetUp();
        gfxInstallTextureAccess();
        tglInit(FVF_VCT1, 64, 120, 0);
        m_Road.m_Surface = reinterpret_cast<IDirectDrawSurface7*>(uintptr_t(0x1001));
        m_Road.m_Flags = 0;
    }
    void TearDown() override {
        tglShutdown();
        RglPipeline::TearDown();
    }
    // The colour of every triangle corner of each draw.
    std::vector<std::vector<uint32_t>> DrawnColours() const {
        std::vector<std::vector<uint32_t>> draws;
        for (const std::vector<uint8_t>& draw : m_Capture.m_DrawnVertices) {
            std::vector<uint32_t> colours;
            for (size_t at = 0; at + 24 <= draw.size(); at += 24) {
                uint32_t colour;
                memcpy(&colour, &draw[at + 12], 4);
                colours.push_back(colour);
            }
            draws.push_back(colours);
        }
        return draws;
    }

    gfxTexture m_Road;
};

}  // namespace

// The road takes the last entry of the texture table, so its sidewalk and low-detail slots
// lie past the end and draw untextured. The sidewalk takes the batch colour current at the
// call; the kerb faces are half the tint, and everything after them is in the tint.
TEST_F(RoomDraw, RoadColoursAndSlotsPastTheTable) {
    const Vector3 points[8] = {{0, 0, 0},  {2, 0, 0},  {8, 0, 0},  {10, 0, 0},
                               {0, 0, 10}, {2, 0, 10}, {8, 0, 10}, {10, 0, 10}};
    lvlPSDL city;
    lvlPSDL::AllocateVertices(8);
    std::copy(points, points + 8, lvlPSDL::sm_Vertices.begin());
    lvlPSDL::AllocateTextures(2);
    lvlPSDL::sm_Textures[1].m_Texture = &m_Road;
    city.AllocateRooms(2);
    const SDLCODE_T words[] = {SDL_TEXTURE, 1, SDL_ROAD | SDL_LAST | 2, 0, 1, 2, 3, 4, 5, 6, 7};
    city.m_Rooms[1].reset(lvlSDL::Create(0, 0));
    city.m_Rooms[1]->SetCodes(words, 11);
    lvlSDL::sm_ViewPoint = Vector3(5, 10, 5);

    tglBegin();
    tglColor(0xFF00FF00);
    city.m_Rooms[1]->DrawRoom(3, 0xFFC08040);
    tglEnd();

    const uint32_t half = 0xFF604020;
    const uint32_t tint = 0xFFC08040;
    // Untextured first (left sidewalk, its kerb, right sidewalk, its kerb), then the two
    // carriageway strips: two triangles each.
    typedef std::vector<uint32_t> Colours;
    Colours untextured;
    for (uint32_t colour : {0xFF00FF00u, half, tint, half}) {
        untextured.insert(untextured.end(), 6, colour);
    }
    std::vector<Colours> expected = {untextured, Colours(12, tint)};
    EXPECT_EQ(DrawnColours(), expected);
    ASSERT_EQ(m_Capture.m_Bound.size(), 1u) << "only the carriageway is textured";
    EXPECT_EQ(m_Capture.m_Bound[0], 0x1001u);
}

// The draw's colour rule, for the game's callers that pass white and for a caller's tint: the
// ground takes the batch colour until a piece sets its own (kerb faces at half the tint, a
// facade and a skirt in their wall shade times the tint), and the tint after that.
TEST_F(RoomDraw, PiecesTakeTheirOwnColoursTimesTheTint) {
    lvlPSDL city;
    city.AllocateRooms(2);
    MakeStreetRoom(city, 1);
    lvlSDL::sm_ViewPoint = StreetEye;
    const uint32_t shade = 0xFF80C040;
    uint32_t saved = lvlLevelBound::sm_ShadeTable[0];
    lvlLevelBound::sm_ShadeTable[0] = shade;

    struct Case {
        uint32_t m_Tint;
        uint32_t m_Half;
        uint32_t m_Wall;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0xFF7F7F7F, shade},
        {0xFFC08040, 0xFF604020, 0xFF606010},
    };
    const uint32_t batch = 0xFF00FF00;
    for (const Case& c : cases) {
        m_Capture.m_DrawnVertices.clear();
        tglBegin();
        tglColor(batch);
        city.m_Rooms[1]->DrawRoom(3, c.m_Tint);
        tglEnd();

        // Two triangles a strip or fan of four: the road's sidewalks and kerb faces, its two
        // carriageway strips, the facade, the skirt, the sidewalk's kerb face and top.
        std::vector<uint32_t> expected;
        for (uint32_t colour : {batch, c.m_Half, c.m_Tint, c.m_Half, c.m_Tint, c.m_Tint,
                                c.m_Wall, c.m_Wall, c.m_Half, c.m_Tint}) {
            expected.insert(expected.end(), 6, colour);
        }
        std::vector<uint32_t> drawn;
        for (const std::vector<uint32_t>& draw : DrawnColours()) {
            drawn.insert(drawn.end(), draw.begin(), draw.end());
        }
        EXPECT_EQ(drawn, expected) << std::hex << c.m_Tint;
    }
    lvlLevelBound::sm_ShadeTable[0] = saved;
}
