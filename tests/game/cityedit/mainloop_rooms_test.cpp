// The frame's rooms as they reach the device: a street through the room interpreter and a
// block with walls, a custom facade and a landmark, each in its room's colour, as a light map
// previews them.
#include "cityedit/block.h"
#include "cityedit/blockdata.h"
#include "cityedit/catalog.h"
#include "cityedit/editor.h"
#include "cityedit/landmark.h"
#include "cityedit/mainloop.h"
#include "cityedit/psdltool.h"

#include "city/psdl.h"
#include "gfx/rstate.h"
#include "model/static.h"
#include "phys/levelbound.h"
#include "rgl/tgl.h"

#include "tests/engine/rgl/rglfixture.h"
#include "tests/game/city/streetroom.h"
#include "tests/game/cityedit/blockcompare.h"
#include "tests/game/cityedit/catalogfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

const uint32_t White = 0xFFFFFFFF;

uint32_t Half(uint32_t colour) {
    return ((colour >> 1) & 0x7F7F7F) | 0xFF000000;
}

// The editor's immediate-mode drawer, noting the texture factor each model is drawn under.
class ModelFactors : public lvlEmitDrawer {
public:
    explicit ModelFactors(lvlEmitDrawer* drawer) : m_Drawer(drawer) {}
    void BeginFan() override { m_Drawer->BeginFan(); }
    void BeginLineStrip() override { m_Drawer->BeginLineStrip(); }
    void Colour(uint32_t colour) override { m_Drawer->Colour(colour); }
    void Vertex(float x, float y, float z, float u, float v) override {
        m_Drawer->Vertex(x, y, z, u, v);
    }
    void End() override { m_Drawer->End(); }
    void BindTexture(gfxTexture* texture) override { m_Drawer->BindTexture(texture); }
    void DrawModel(const Matrix34& matrix, modStatic* model, modShader* shaders) override {
        m_Factors.push_back(gfxCurrentState.m_TextureFactor);
        m_Drawer->DrawModel(matrix, model, shaders);
    }
    void Print(const Vector3& position, const char* text) override {
        m_Drawer->Print(position, text);
    }

    lvlEmitDrawer* m_Drawer;
    std::vector<uint32_t> m_Factors;
};

// Room 1 is the street of kerbs, a facade and a skirt among its ground. Room 2 carries a block
// of two lots: a raised one walled in brick on three sides and by the custom "tower" on the
// fourth, and a landmark. Both rooms are drawn on the capturing device at the highest detail,
// through the editor's drawers, as the frame draws them.
class FrameRooms : public RglPipeline {
protected:
    void SetUp() override {
        RglPipeline::SetUp();
        UseEmulatedRing();
        tglInit(FVF_VCT1, 64, 120, 0);
        std::fill(std::begin(lvlLevelBound::sm_ShadeTable),
                  std::end(lvlLevelBound::sm_ShadeTable), White);
        m_Previous = EmitDrawer;
        lvlUseRglEmitDrawer();
        m_Factors = std::make_unique<ModelFactors>(EmitDrawer);
        EmitDrawer = m_Factors.get();
        MakeStreet();
        MakeBlock();
        AllocateRoomState(m_City);
        lvlSDL::sm_ViewPoint = StreetEye;
    }
    void TearDown() override {
        HideUnselected = 0;
        MouseMode = 0;
        FreeRoomState();
        DeleteRoomBlock(2);
        EmitDrawer = m_Previous;
        tglShutdown();
        RglPipeline::TearDown();
    }

    void MakeStreet() {
        m_City.AllocateRooms(3);
        MakeStreetRoom(m_City, 1);
        m_City.m_Rooms[2].reset(lvlSDL::Create(0, 0));
        m_City.m_RoomTypes[2] = BlockRoom;
    }

    void MakeBlock() {
        m_Files.Write("floors", "roof,roof_a,3\r\n");
        m_Files.Write("walls", "brick,brick_a,3\r\ncustom,tower,,Custom\r\n");
        FloorsCatalog.Load("floors");
        WallsCatalog.Load("walls");
        SurfaceElement* tower = WallsCatalog.Get(WallsCatalog.Find("tower"));
        tower->m_ModelLoaded = true;
        tower->m_Models[SurfaceElement::LevelH] = new modStatic;
        tower->m_Masks[SurfaceElement::LevelH] = new modStatic;
        // One model across the wall and one up.
        tower->m_InvJoinWidth = 0.1f;
        tower->m_InvJoinHeight = 1.0f / 12.0f;

        const Vector3 outline[6] = {Vector3(20, 0, 0),  Vector3(30, 0, 0),  Vector3(40, 0, 0),
                                    Vector3(40, 0, 10), Vector3(30, 0, 10), Vector3(20, 0, 10)};
        CityBlock* block = new CityBlock(102);
        block->BuildFromOutline(outline, 6);
        block->AddLots(1);
        SetEntries(block->Lot(0), {0, 1, 4, 5}, {-1, 1, -1, -1});
        SetEntries(block->Lot(1), {1, 2, 3, 4}, {-1, -1, -1, 0});
        BlockLot* raised = block->Lot(0);
        raised->m_HeightOffset = 12.0f;
        raised->m_Floor = FloorsCatalog.Find("roof_a");
        raised->MakeEdges();
        for (int i = 0; i < 4; ++i) {
            raised->Edges()[i].m_Wall = WallsCatalog.Find(i == 3 ? "tower" : "brick_a");
        }
        block->Lot(1)->SetLandmark(std::make_unique<BlockLandmark>("church"));
        BlockLandmark& landmark = block->Lot(1)->Landmark();
        for (int level = 0; level < BlockLandmark::LevelCount; ++level) {
            landmark.m_Models[level] = &m_Landmark;
            landmark.m_Masks[level] = &m_Mask;
        }
        landmark.m_RingPoints = {Vector3(30, 0, 0), Vector3(40, 0, 0), Vector3(40, 0, 10)};
        landmark.m_FanIndices = {0, 1, 0x82};
        GetRoomBlock(2) = block;
    }

    // Only the room, drawn as a frame draws it; the colours of every vertex that reached the
    // device.
    std::set<uint32_t> DrawOnly(int room) {
        std::fill(RoomSelection, RoomSelection + m_City.m_RoomCount, 0);
        RoomSelection[room] = 1;
        HideUnselected = 1;
        m_Capture.Forget();
        m_Capture.m_DrawnVertices.clear();
        m_Factors->m_Factors.clear();
        rglColor(White);
        tglBegin();
        DrawCityRooms(&m_City);
        tglEnd();
        std::set<uint32_t> colours;
        for (const std::vector<uint8_t>& draw : m_Capture.m_DrawnVertices) {
            for (size_t at = 0; at + 24 <= draw.size(); at += 24) {
                uint32_t colour;
                memcpy(&colour, &draw[at + 12], 4);
                colours.insert(colour);
            }
        }
        return colours;
    }

    CatalogFiles m_Files;
    lvlPSDL m_City;
    modStatic m_Landmark;
    modStatic m_Mask;
    lvlEmitDrawer* m_Previous = nullptr;
    std::unique_ptr<ModelFactors> m_Factors;
};

}  // namespace

// A light map previews on every piece: the street's ground, kerb faces (at half), facade and
// skirt, and the block's roofs, walls, facade models and landmark all take the room's colour,
// whatever a piece before them did to the colour.
TEST_F(FrameRooms, EveryPieceOfARoomAndItsBlockTakesTheRoomsColour) {
    const uint32_t street = 0xFFC08040;
    const uint32_t block = 0xFF3060A0;
    RoomColors[1] = street;
    RoomColors[2] = block;
    EXPECT_EQ(DrawOnly(1), (std::set<uint32_t>{street, Half(street)}));
    EXPECT_EQ(DrawOnly(2), std::set<uint32_t>{block});
    // The facade's model and its mask, then the landmark and its mask.
    EXPECT_EQ(m_Factors->m_Factors, std::vector<uint32_t>(4, block));
    EXPECT_EQ(gfxCurrentState.m_TextureFactor, 0u);
}

// A room colour of 0, as a loaded light map may hold, is black: the models, which a factor of 0
// would leave in their own colours, are drawn under the opaque black one.
TEST_F(FrameRooms, ARoomOfColourZeroDrawsItsModelsBlack) {
    RoomColors[2] = 0;
    DrawOnly(2);
    EXPECT_EQ(m_Factors->m_Factors, std::vector<uint32_t>(4, 0xFF000000));
    EXPECT_EQ(gfxCurrentState.m_TextureFactor, 0u);
}

// White rooms draw as they always have: every piece in its own colour, the models in theirs
// (the facade's model under no factor, the landmark unlit under a white one).
TEST_F(FrameRooms, WhiteRoomsDrawInThePiecesOwnColours) {
    EXPECT_EQ(DrawOnly(1), (std::set<uint32_t>{White, Half(White)}));
    EXPECT_EQ(DrawOnly(2), std::set<uint32_t>{White});
    EXPECT_EQ(m_Factors->m_Factors, (std::vector<uint32_t>{0, 0, White, White}));
}
