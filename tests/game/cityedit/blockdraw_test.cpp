// What the block editor draws, written down by a recording drawer for its lines, markers and
// labels and by a recording emitter for the lots' own geometry, in one log.
#include "cityedit/blockeditor.h"

#include "bank/bank.h"
#include "bank/gfxbank.h"
#include "city/psdl.h"
#include "city/sdl.h"
#include "cityedit/block.h"
#include "cityedit/psdltool.h"
#include "devcam/pick.h"
#include "gfx/viewport.h"

#include "tests/engine/devcam/recorder.h"
#include "tests/engine/gfx/pipefixture.h"
#include "tests/game/cityedit/blockeditorvalues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Calls;

// Two decimals make positions that differ only by float rounding format alike, so whole logs can
// be compared as text; e.g. Point("Vertex", Corner(0, 2.0f)) gives "Vertex -2.00 0.00 -2.00".
std::string Point(const char* prefix, const Vector3& p) {
    char text[96];
    snprintf(text, sizeof(text), "%s %.2f %.2f %.2f", prefix, p.x, p.y, p.z);
    return text;
}

// Zero-padded to eight hex digits, so 0xFF0000FF becomes "Color FF0000FF"; the expected lists
// below and the LotRecorder both build colour entries with this helper.
std::string Color(uint32_t colour) {
    char text[32];
    snprintf(text, sizeof(text), "Color %08X", colour);
    return text;
}

// The lots' geometry, one entry per primitive: its kind, its size and its first vertex.
class LotRecorder : public lvlEmitDrawer {
public:
    // Replaces the global EmitDrawer for its lifetime and puts back the one it found, so recorders
    // must be destroyed in reverse order of creation.
    explicit LotRecorder(Calls& calls) : m_Calls(calls), m_Previous(EmitDrawer) {
        EmitDrawer = this;
    }
    ~LotRecorder() override { EmitDrawer = m_Previous; }

    void BeginFan() override { Begin("fan"); }
    void BeginLineStrip() override { Begin("strip"); }
    void Colour(uint32_t colour) override { m_Calls.push_back(Color(colour)); }
    void Vertex(float x, float y, float z, float, float) override {
        // True only on the first vertex after Begin: the entry keeps the primitive's first vertex
        // and its vertex count, not every vertex.
        if (m_Count++ == 0) {
            m_First.Set(x, y, z);
        }
    }
    void End() override {
        // One entry per primitive; e.g. a triangle lot drawn solid gives "Lot fan 3" and its first
        // corner, and drawn as an outline "Lot strip 4", whose fourth vertex closes it.
        m_Calls.push_back(Point(("Lot " + m_Kind + " " + std::to_string(m_Count)).c_str(),
                                m_First));
    }
    void BindTexture(gfxTexture*) override {}
    void DrawModel(const Matrix34&, modStatic*, modShader*) override {}
    void Print(const Vector3& p, const char* text) override {
        // Prefixed "Lot print", so the debug test's count of entries starting with "Print " does
        // not include these.
        m_Calls.push_back(Point("Lot print", p) + " " + text);
    }

private:
    void Begin(const std::string& kind) {
        m_Kind = kind;
        m_Count = 0;
    }

    // Points into the RecordingDrawer's log, so both recorders write into one sequence in call
    // order; the drawer must outlive this recorder.
    Calls& m_Calls;
    lvlEmitDrawer* m_Previous;
    std::string m_Kind;
    int m_Count = 0;
    Vector3 m_First;
};

// A square block of side 4 round the origin cut along its diagonal from corner 0 to corner 2,
// so that lot 0 is corners (0, 1, 2) and lot 1 corners (2, 3, 0), in room 1 of a city whose
// outline is a square of side 6 round it; the camera looks at the origin from 10 units away.
class BlockDraw : public FakePipeline {
protected:
    void SetUp() override {
        FakePipeline::SetUp();
        LookAtOriginFromTen();
        bkManager::CreateInstance(gfxBankManager::Create);
        m_Editor.reset(new BlockEditor);

        // Room 1's perimeter is global vertices 0 to 3, the square of half-side 3 that the editor
        // outlines around the block.
        lvlPSDL::AllocateVertices(4);
        m_City.AllocateRooms(2);
        m_City.m_Rooms[1].reset(lvlSDL::Create(4, 0));
        for (int i = 0; i < 4; ++i) {
            lvlPSDL::sm_Vertices[i] = Corner(i, 3.0f);
            m_City.m_Rooms[1]->GetPerimeterEntry(i).m_Vertex = uint16_t(i);
        }
        Vector3 square[4] = {Corner(0, 2.0f), Corner(1, 2.0f), Corner(2, 2.0f), Corner(3, 2.0f)};
        m_Block.BuildFromOutline(square, 4);
        // Splitting the only lot from corner 0 to corner 2 leaves two triangles, which is what the
        // three-edge loops in Overlay rely on.
        m_Block.MakeEdge(0, 0, 2);
        ASSERT_EQ(2, m_Block.LotCount());
        m_Editor->SetEditedBlock(&m_Block, 1);
        m_Editor->m_DrawMode = DrawWireframe;
    }
    void TearDown() override {
        // The edited block is let go before the editor is destroyed, and the bank manager before
        // the pipeline, undoing SetUp in reverse.
        m_Editor->SetEditedBlock(nullptr, 0);
        m_Editor.reset();
        DeleteBankManagerIntoScratch();
        FakePipeline::TearDown();
    }

    // Corner i of the square of half-side h, counter-clockwise from (-h, 0, -h).
    static Vector3 Corner(int i, float h) {
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        return Vector3(signs[i][0] * h, 0.0f, signs[i][1] * h);
    }
    const Vector3& LotCorner(int lot, int i) const {
        BlockLot* l = m_Block.Lot(lot);
        // The modulo wraps an index past the last corner to corner 0; on a triangle, i = 3 closes
        // the outline and i + 1 = 3 ends the last edge at corner 0.
        return m_Block.Vertex(l->VertexIndex(i % l->VertexCount()))->m_Position;
    }

    // Everything one DrawBlockLots sends.
    Calls Draw() {
        // Declared before the LotRecorder so the recorder is destroyed first, restoring EmitDrawer
        // while the log it writes to still exists.
        RecordingDrawer drawer;
        LotRecorder lots(drawer.m_Calls);
        m_Editor->DrawBlockLots(nullptr, &m_City);
        return drawer.m_Calls;
    }

    // The square marker round the projected point.
    static Calls Marker(const Vector3& p, uint32_t colour) {
        Vector4 screen;
        EXPECT_TRUE(dcProjectToScreen(screen, p));
        Calls calls = {Color(colour), "Enable 0 0", "Begin 2"};
        // Taken in pairs, the eight offsets are the four sides of a square 8 screen units wide
        // centred on the projected point, drawn flat at depth 0.
        const float offsets[8][2] = {{-4, -4}, {4, -4}, {4, -4}, {4, 4},
                                     {4, 4},   {-4, 4}, {-4, 4}, {-4, -4}};
        for (const auto& offset : offsets) {
            calls.push_back(
                Point("Vertex", Vector3(screen.x + offset[0], screen.y + offset[1], 0.0f)));
        }
        calls.push_back("End");
        calls.push_back("Enable 0 1");
        return calls;
    }
    // The lot's outline for a lot not under edit, or its edges for the current one.
    Calls Overlay(int lot, bool current, int currentEdge) const {
        // Every lot first has its colour set to white and is emitted as a four-vertex strip,
        // before any overlay the editor adds.
        Calls calls = {Color(0xFFFFFFFF), Point("Lot strip 4", LotCorner(lot, 0))};
        if (!current) {
            calls.push_back(Color(0xFF404040));
            calls.push_back("Begin 3");
            // Five corners for a non-current lot in grey: indices 0 to 3, where 3 wraps back to
            // corner 0 to close the loop.
            for (int i = 0; i <= 3; ++i) {
                calls.push_back(Point("Vertex", LotCorner(lot, i)));
            }
        } else {
            calls.push_back("Begin 2");
            for (int i = 0; i < 3; ++i) {
                // Only the current edge is bright green; the other two edges of the current lot
                // are dark green.
                calls.push_back(Color(i == currentEdge ? 0xFF00FF00 : 0xFF008000));
                calls.push_back(Point("Vertex", LotCorner(lot, i)));
                calls.push_back(Point("Vertex", LotCorner(lot, i + 1)));
            }
        }
        calls.push_back("End");
        return calls;
    }

    static void Append(Calls& calls, const Calls& more) {
        calls.insert(calls.end(), more.begin(), more.end());
    }
    static int Count(const Calls& calls, const std::string& call) {
        return int(std::count(calls.begin(), calls.end(), call));
    }

    lvlPSDL m_City;
    CityBlock m_Block{7};
    std::unique_ptr<BlockEditor> m_Editor;
};

}  // namespace

TEST_F(BlockDraw, TheRoomTheLotsAndTheMarksOfTheCurrentLotInOrder) {
    BlockEditor& e = *m_Editor;
    e.m_Digitize = 1;
    e.m_CurrentLot = 1;
    e.m_CurrentEdge = 1;
    e.m_CurrentVertex = 2;
    e.m_Anchor = 0;
    e.m_CursorParameter = 0.5f;
    e.m_Cursor = (LotCorner(1, 1) + LotCorner(1, 2)) * 0.5f;
    e.m_OppositeShown = 1;
    e.m_OppositeCursor = LotCorner(1, 0);

    // The room's outline comes first in blue: five vertices, the fifth repeating corner 0, which
    // is ten entries with the End and the two Enable calls.
    Calls expected = {Color(0xFF0000FF), "Enable 0 0", "Begin 3"};
    for (int i = 0; i <= 4; ++i) {
        expected.push_back(Point("Vertex", Corner(i % 4, 3.0f)));
    }
    Append(expected, {"End", "Enable 0 1", Color(0xFFFFFFFF)});
    Append(expected, Overlay(0, false, -1));
    // The current lot is drawn after the others, so lot 0 comes first here only because lot 1 is
    // current.
    Append(expected, Overlay(1, true, 1));
    Append(expected, Marker(LotCorner(1, 0), 0xFF008000));
    Append(expected, Marker(LotCorner(1, 1), 0xFF008000));
    // The current vertex, 2, gets the bright marker; the cursor and opposite cursor follow in red
    // and dark red.
    Append(expected, Marker(LotCorner(1, 2), 0xFF00FF00));
    Append(expected, Marker(e.m_Cursor, 0xFFFF0000));
    Append(expected, Marker(e.m_OppositeCursor, 0xFF7F0000));
    // The anchor line in cyan runs from the anchor vertex, corner 0, to the current vertex, corner
    // 2.
    Append(expected, {Color(0xFF00FFFF), "Begin 2", Point("Vertex", LotCorner(1, 0)),
                      Point("Vertex", LotCorner(1, 2)), "End"});
    EXPECT_EQ(Draw(), expected);

    // The draw mode chooses how the lots themselves are drawn.
    e.m_DrawMode = DrawSolid;
    Calls solid = Draw();
    // In solid mode each triangle lot is emitted once as a three-vertex fan.
    EXPECT_EQ(Count(solid, Point("Lot fan 3", LotCorner(0, 0))), 1);
    EXPECT_EQ(Count(solid, Point("Lot fan 3", LotCorner(1, 0))), 1);
}

TEST_F(BlockDraw, EditingMarksShowOnlyWhereTheyMeanSomething) {
    struct Case {
        const char* name;
        uint8_t digitize;
        float parameter;
        uint8_t opposite;
        int anchor;
        bool cursor, oppositeCursor, anchorLine;
    };
    // The cursor shows only strictly inside its edge, parameter 0.25 but not 0 or 1; the opposite
    // cursor needs its flag; the anchor line needs an anchor other than the current vertex; with
    // digitizing off none of them show.
    const Case cases[] = {
        {"cursor inside the edge", 1, 0.25f, 0, -1, true, false, false},
        {"cursor on the edge's start", 1, 0.0f, 0, -1, false, false, false},
        {"cursor on the edge's end", 1, 1.0f, 1, -1, false, true, false},
        {"anchor on another vertex", 1, 0.0f, 0, 1, false, false, true},
        {"anchor on the current vertex", 1, 0.0f, 0, 2, false, false, false},
        {"assign mode", 0, 0.25f, 1, 1, false, false, false},
    };
    BlockEditor& e = *m_Editor;
    e.m_CurrentLot = 0;
    e.m_CurrentVertex = 2;
    e.m_Cursor = Vector3(0.5f, 0.0f, -2.0f);
    e.m_OppositeCursor = Vector3(-0.5f, 0.0f, 2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.m_Digitize = c.digitize;
        e.m_CursorParameter = c.parameter;
        e.m_OppositeShown = c.opposite;
        e.m_Anchor = c.anchor;
        Calls calls = Draw();
        EXPECT_EQ(Count(calls, Color(0xFFFF0000)), c.cursor ? 1 : 0);
        EXPECT_EQ(Count(calls, Color(0xFF7F0000)), c.oppositeCursor ? 1 : 0);
        EXPECT_EQ(Count(calls, Color(0xFF00FFFF)), c.anchorLine ? 1 : 0);
        // Drawing leaves an anchor that is already in range, or -1, untouched.
        EXPECT_EQ(e.m_Anchor, c.anchor);
    }
}

// After an edit took away lots or vertices the editor may point past them: everything is
// brought back into range before the first line is drawn, so the first lot is not drawn twice.
TEST_F(BlockDraw, IndicesPastTheLotAreBroughtBackBeforeDrawing) {
    BlockEditor& e = *m_Editor;
    e.m_Digitize = 1;
    e.m_CursorParameter = 0.0f;
    e.m_CurrentLot = 2;
    e.m_CurrentEdge = 3;
    e.m_CurrentVertex = 5;
    // Each index here is past the block: there are two lots, three edges and three vertices per
    // lot; the anchor is expected to drop to -1, the rest to 0.
    e.m_Anchor = 3;
    Calls calls = Draw();
    EXPECT_EQ(e.m_CurrentLot, 0);
    EXPECT_EQ(e.m_CurrentEdge, 0);
    EXPECT_EQ(e.m_CurrentVertex, 0);
    EXPECT_EQ(e.m_Anchor, -1);

    Calls expected = {Color(0xFFFFFFFF)};
    Append(expected, Overlay(1, false, -1));
    Append(expected, Overlay(0, true, 0));
    Append(expected, Marker(LotCorner(0, 0), 0xFF00FF00));
    Append(expected, Marker(LotCorner(0, 1), 0xFF008000));
    Append(expected, Marker(LotCorner(0, 2), 0xFF008000));
    ASSERT_GE(calls.size(), 10u);
    // The first ten entries are the room outline; from there on the current lot 0 follows lot 1,
    // with its vertex 0 as the bright marker, and neither cursor nor anchor line shows since the
    // parameter is 0 and the anchor is gone.
    EXPECT_EQ(Calls(calls.begin() + 10, calls.end()), expected);

    // Negative indices, which no edit makes, are no way past the arrays either.
    e.m_CurrentLot = -1;
    e.m_CurrentEdge = -2;
    e.m_CurrentVertex = -3;
    e.m_Anchor = -4;
    calls = Draw();
    EXPECT_EQ(e.m_CurrentLot, 0);
    EXPECT_EQ(e.m_CurrentEdge, 0);
    EXPECT_EQ(e.m_CurrentVertex, 0);
    // The anchor's value is not checked here, only that no cyan anchor line is drawn from it.
    EXPECT_EQ(Count(calls, Color(0xFF00FFFF)), 0);
}

TEST_F(BlockDraw, DebugLabelsTheCurrentLotAndLinksItToTheLotAcrossTheCurrentEdge) {
    BlockEditor& e = *m_Editor;
    e.m_Debug = 1;
    e.m_CurrentLot = 1;
    // Lot 1's edge 2 is the diagonal shared with lot 0; edge 0 lies on the perimeter.
    e.m_CurrentEdge = 2;
    Calls calls = Draw();
    Calls labels = {"Enable 0 0"};
    for (int i = 0; i < 3; ++i) {
        labels.push_back(Point("Print", LotCorner(1, i)) + " " + std::to_string(i));
    }
    labels.push_back("Enable 0 1");
    // The labels are the current lot's corner indices, printed between two Enable calls right
    // after an End.
    auto edges = std::search(calls.begin(), calls.end(), labels.begin(), labels.end());
    ASSERT_NE(edges, calls.end());
    EXPECT_EQ(*(edges - 1), "End");
    auto isLabel = [](const std::string& call) { return call.compare(0, 6, "Print ") == 0; };
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), isLabel), 3);
    Calls link = {Color(0xFF0000FF), "Begin 3", Point("Vertex", m_Block.GetLotCentroid(1)),
                  Point("Vertex", m_Block.GetLotCentroid(0)), "End"};
    // The last five entries are a blue line between the two lots' centroids, drawn only because
    // edge 2 is shared.
    EXPECT_EQ(Calls(calls.end() - 5, calls.end()), link);

    e.m_CurrentEdge = 0;
    calls = Draw();
    EXPECT_NE(Calls(calls.end() - 5, calls.end()), link);
    // Across the perimeter edge 0 there is no lot to link, so the room outline holds the only
    // blue.
    EXPECT_EQ(Count(calls, Color(0xFF0000FF)), 1);

    e.m_Debug = 0;
    e.m_CurrentEdge = 2;
    calls = Draw();
    EXPECT_EQ(Count(calls, Color(0xFF0000FF)), 1);
    // Without debug neither labels nor link show, even across the shared edge.
    EXPECT_EQ(std::search(calls.begin(), calls.end(), labels.begin(), labels.end()),
              calls.end());
}

TEST_F(BlockDraw, NothingWithoutABlockAndOnlyTheRoomForABlockWithoutLots) {
    m_Editor->SetEditedBlock(nullptr, 0);
    EXPECT_TRUE(Draw().empty());

    CityBlock empty(8);
    m_Editor->SetEditedBlock(&empty, 1);
    m_Editor->m_Digitize = 1;
    m_Editor->m_CursorParameter = 0.5f;
    m_Editor->m_OppositeShown = 1;
    m_Editor->m_Anchor = 1;
    Calls calls = Draw();
    // A block without lots still gets the room outline, ten entries, and one white colour; the
    // cursor, opposite and anchor settings add nothing when there is no lot.
    ASSERT_EQ(calls.size(), 11u);
    EXPECT_EQ(calls.front(), Color(0xFF0000FF));
    EXPECT_EQ(calls.back(), Color(0xFFFFFFFF));
}
