// The frame loop's parts without a window: the key table, the camera presets and the commands.
#include "bank/dialogseam.h"
#include "city/psdl.h"
#include "city/sdl.h"
#include "cityedit/block.h"
#include "cityedit/blockdata.h"
#include "cityedit/blockeditor.h"
#include "cityedit/editor.h"
#include "cityedit/groups.h"
#include "cityedit/mainloop.h"
#include "cityedit/psdltool.h"
#include "devcam/trackballcam.h"
#include "input/event.h"
#include "tests/game/cityedit/blockeditorvalues.h"
#include "tests/game/cityedit/demoblocks.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <dinput.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Holds two 256-byte DirectInput key states, this poll's and the last's, in the form ApplyKeys and
// PresetForKeys read them.
struct Keys {
    uint8_t m_Now[256] = {};
    uint8_t m_Before[256] = {};
    KeyFrame Frame() const { return {m_Now, m_Before}; }
};

// Pressed keys are down now and up before, which makes them new presses. Held keys are down in
// both polls, so they are not presses. 0x80 is the high bit DirectInput sets for a key that is
// down.
Keys Press(std::vector<uint8_t> pressed, std::vector<uint8_t> held = {}) {
    Keys keys;
    for (uint8_t key : pressed) {
        keys.m_Now[key] = 0x80;
    }
    for (uint8_t key : held) {
        keys.m_Now[key] = 0x80;
        keys.m_Before[key] = 0x80;
    }
    return keys;
}

}  // namespace

// Each row gives the mode, last mode and detail going in, whether a room is current and whether
// capture is on. After those come the expected mode, last mode, detail and pick.
TEST(MainKeys, FunctionKeysSetModeAndDetail) {
    struct Case {
        const char* m_Name;
        std::vector<uint8_t> m_Pressed;
        std::vector<uint8_t> m_Held;
        int32_t m_Mode, m_LastMode, m_LOD;
        bool m_CurrentRoom, m_Capture;
        int32_t m_WantMode, m_WantLast, m_WantLOD, m_WantPick;
    };
    // F1 swaps between mode 0 and the last mode, and F2 sets mode 1 as both mode and last mode. F3
    // and F4 set modes 3 and 2 only with a room, while Shift with either only asks for pick 3 or
    // 4, room or not. F5 sets mode 4 and F9 mode 8. F12 steps detail 1 to 2 and wraps 3 to 0.
    const Case cases[] = {
        {"F1 from 0 to the last mode", {DIK_F1}, {}, 0, 1, 3, false, false, 1, 1, 3, 0},
        {"F1 back to 0", {DIK_F1}, {}, 5, 5, 3, false, false, 0, 5, 3, 0},
        {"F2 Pick", {DIK_F2}, {}, 0, 4, 3, false, false, 1, 1, 3, 0},
        {"F3 without a room", {DIK_F3}, {}, 1, 1, 3, false, false, 1, 1, 3, 0},
        {"F4 without a room", {DIK_F4}, {}, 0, 1, 3, false, false, 0, 1, 3, 0},
        {"F3 with a room", {DIK_F3}, {}, 1, 1, 3, true, false, 3, 3, 3, 0},
        {"F4 with a room", {DIK_F4}, {}, 1, 1, 3, true, false, 2, 2, 3, 0},
        {"Shift+F3 picks", {DIK_F3}, {DIK_LSHIFT}, 0, 1, 3, true, false, 0, 1, 3, 3},
        {"Shift+F4 picks", {DIK_F4}, {DIK_RSHIFT}, 1, 1, 3, false, false, 1, 1, 3, 4},
        {"F5", {DIK_F5}, {}, 0, 1, 3, false, false, 4, 4, 3, 0},
        {"F9", {DIK_F9}, {}, 0, 1, 3, false, false, 8, 8, 3, 0},
        {"F12 wraps", {DIK_F12}, {}, 0, 1, 3, false, false, 0, 1, 0, 0},
        {"F12 steps", {DIK_F12}, {}, 0, 1, 1, false, false, 0, 1, 2, 0},
        {"held F2 is no press", {}, {DIK_F2, DIK_F12}, 0, 1, 3, false, false, 0, 1, 3, 0},
        {"first rule wins", {DIK_F2, DIK_F5}, {}, 0, 1, 3, false, false, 1, 1, 3, 0},
        {"capture ignores keys", {DIK_F2, DIK_F12}, {}, 3, 3, 3, true, true, 3, 3, 3, 0},
    };
    for (const Case& c : cases) {
        // Press turns the lists into a frame in which m_Pressed keys are new presses and m_Held
        // keys were already down.
        Keys keys = Press(c.m_Pressed, c.m_Held);
        ModeKeys result = ApplyKeys(c.m_Mode, c.m_LastMode, c.m_LOD, c.m_CurrentRoom, c.m_Capture,
                                    keys.Frame());
        EXPECT_EQ(result.m_Mode, c.m_WantMode) << c.m_Name;
        EXPECT_EQ(result.m_LastMode, c.m_WantLast) << c.m_Name;
        EXPECT_EQ(result.m_LOD, c.m_WantLOD) << c.m_Name;
        EXPECT_EQ(result.m_PickAndEdit, c.m_WantPick) << c.m_Name;
    }
}

// 0x81 and 0x80 both have the high bit set, so the key was down in both polls: that is no press,
// whatever the low bits say. With B and T both pressed Top wins, so T is checked before B.
TEST(MainKeys, APressIsADownStateChangeNotAByteChange) {
    Keys keys;
    // A held key whose byte reads differently from one poll to the next.
    keys.m_Now[DIK_T] = 0x80;
    keys.m_Before[DIK_T] = 0x81;
    EXPECT_EQ(PresetForKeys(keys.Frame()), PresetNone);
    EXPECT_EQ(PresetForKeys(Press({DIK_B, DIK_T}).Frame()), PresetTop);
    EXPECT_EQ(PresetForKeys(Press({DIK_L}).Frame()), PresetLeft);
    EXPECT_EQ(PresetForKeys(Press({DIK_R}).Frame()), PresetRight);
    EXPECT_EQ(PresetForKeys(Press({DIK_F}).Frame()), PresetFront);
    EXPECT_EQ(PresetForKeys(Press({DIK_B}).Frame()), PresetBack);
}

// Every preset looks at the axis origin from straight ahead: it lies on the view axis in front
// of the camera (view z negative), the view's rows stay orthonormal.
TEST(CameraPresets, EachLooksAtTheAxisOrigin) {
    struct Case {
        CameraPreset m_Preset;
        Vector3 m_Forward;  // the world direction the camera looks along
    };
    const Case cases[] = {
        {PresetTop, Vector3(0, -1, 0)},   {PresetFront, Vector3(0, 0, -1)},
        {PresetBack, Vector3(0, 0, 1)},   {PresetLeft, Vector3(-1, 0, 0)},
        {PresetRight, Vector3(1, 0, 0)},
    };
    for (const Case& c : cases) {
        dcTrackballCam camera;
        // Starts from a top view 400 units away, with the axis origin well off the world origin,
        // so a preset that ignored the axis origin would leave it off the view axis.
        camera.Init(0, 0, 0, 150.0f);
        camera.TopView(400.0f);
        const Vector3 origin(30.0f, 5.0f, -20.0f);
        camera.SetAxisOrigin(origin);
        ApplyCameraPreset(camera, c.m_Preset);
        const Matrix34& m = camera.m_Transform;
        // Transforms the axis origin into view space: the rows a, b and c times its coordinates,
        // plus the translation d.
        Vector3 view = m.a * origin.x + m.b * origin.y + m.c * origin.z + m.d;
        EXPECT_NEAR(view.x, 0.0f, 1e-3f) << c.m_Preset;
        EXPECT_NEAR(view.y, 0.0f, 1e-3f) << c.m_Preset;
        EXPECT_LT(view.z, 0.0f) << c.m_Preset;
        // The camera looks along -z of the view: the world direction mapped onto (0, 0, -1).
        Vector3 forward = m.a * c.m_Forward.x + m.b * c.m_Forward.y + m.c * c.m_Forward.z;
        EXPECT_NEAR(forward.z, -1.0f, 1e-5f) << c.m_Preset;
        // The inverse follows the preset at once.
        Matrix34 inverse;
        // Rebuilds the inverse from m. Comparing its translation with camera.m_Inverse, within
        // 0.01, shows that the preset updated both matrices.
        inverse.FastInverse(m);
        EXPECT_NEAR((camera.m_Inverse.d - inverse.d).Mag(), 0.0f, 1e-2f) << c.m_Preset;
    }
}

namespace {

// Shared with the scripted box and dialog, which are plain functions and cannot reach the fixture;
// SetUp resets all four.
std::vector<std::string> sBoxes;
int sBoxAnswer = 0;
std::string sDialogAnswer;
int sDialogs = 0;

// Replaces the message box: it records "caption: text" and answers Yes only when sBoxAnswer is 1,
// and No otherwise.
int ScriptedBox(HWND, const char* text, const char* caption, UINT) {
    sBoxes.push_back(std::string(caption) + ": " + text);
    return sBoxAnswer == 1 ? IDYES : IDNO;
}

// Each call is counted. An empty answer cancels the dialog; otherwise the path is copied into the
// caller's buffer, at most nMaxFile characters, and TRUE accepts it.
BOOL ScriptedDialog(OPENFILENAMEA* dialog, bool) {
    ++sDialogs;
    if (sDialogAnswer.empty()) {
        return FALSE;
    }
    strncpy(dialog->lpstrFile, sDialogAnswer.c_str(), dialog->nMaxFile);
    return TRUE;
}

class MainCommands : public ::testing::Test {
protected:
    // Every answer starts as No or cancel, and the scripted functions are installed before the
    // room state and the groups are built.
    void SetUp() override {
        sBoxes.clear();
        sDialogs = 0;
        sDialogAnswer.clear();
        sBoxAnswer = 0;
        bkSetMessageBoxFunc(ScriptedBox);
        bkSetFileDialogFunc(ScriptedDialog);
        AllocateRoomState(m_Demo.m_City);
        m_Groups.reset(new GroupList(&m_Demo.m_City, &RoomSelection));
        m_Groups->InitGroups();
    }
    // Undoes what commands may leave in globals: the installed functions, the current block file,
    // the current room and the mouse mode. It also removes the genbai marker that a successful
    // make writes in the working folder.
    void TearDown() override {
        bkSetMessageBoxFunc(nullptr);
        bkSetFileDialogFunc(nullptr);
        m_Groups.reset();
        FreeRoomState();
        delete[] CurrentBlockFile;
        CurrentBlockFile = nullptr;
        CurrentRoom = -1;
        MouseMode = 0;
        remove("genbai");
    }
    // Runs one command against the demo city; m_Editor stays null unless a test creates one.
    bool Run(uint32_t code) {
        return RunMainCommand(code, &m_Demo.m_City, m_Editor.get(), m_Groups.get(), m_Buffers);
    }

    DemoBlocks m_Demo;
    std::unique_ptr<GroupList> m_Groups;
    std::unique_ptr<BlockEditor> m_Editor;
    MainDialogBuffers m_Buffers;
};

}  // namespace

// Answering No stops before any dialog. Answering Yes with a cancelled dialog returns false after
// one dialog, with the proposed path filled in. A target folder that does not exist fails and
// writes nothing. A real folder gets the .psdl and the .inst beside it, plus genbai, and only then
// does the command return true.
TEST_F(MainCommands, MakeCancelledOrFailedKeepsTheLoopAndWritesNothing) {
    EXPECT_FALSE(Run(MakeCityCommand));
    ASSERT_EQ(sBoxes.size(), 1u);
    EXPECT_EQ(sBoxes[0],
              "Confirm Exit: PLATTOR will exit after creating the drivable city.  Please make "
              "sure you've saved your block data.  Are you sure you want to save and exit now?");
    EXPECT_EQ(sDialogs, 0);

    sBoxAnswer = 1;
    EXPECT_FALSE(Run(MakeCityCommand));
    EXPECT_EQ(sDialogs, 1);
    // The dialog proposed the city folder under the asset root.
    EXPECT_EQ(std::string(m_Buffers.m_ProcessedCity).find(m_Demo.m_Scratch.Root() + "\\city"), 0u);

    // A folder that is not there: nothing is written and the editor goes on.
    sDialogAnswer = m_Demo.m_Scratch.Path("nosuchfolder\\made.psdl");
    EXPECT_FALSE(Run(MakeCityCommand));
    EXPECT_FALSE(FileExists("genbai"));
    EXPECT_FALSE(FileExists(m_Demo.m_Scratch.Path("nosuchfolder\\made.psdl")));
    m_Demo.m_Console.Take();

    sDialogAnswer = m_Demo.m_Scratch.Path("city\\made.psdl");
    EXPECT_TRUE(Run(MakeCityCommand));
    EXPECT_TRUE(FileExists("genbai"));
    EXPECT_TRUE(FileExists(m_Demo.m_Scratch.Path("city\\made.psdl")));
    EXPECT_TRUE(FileExists(m_Demo.m_Scratch.Path("city\\made.inst")));
}

// Either writer failing alone is a failed make: the editor stays, with no marker file.
TEST_F(MainCommands, MakeWithOneWriterFailingKeepsTheLoop) {
    ASSERT_TRUE(m_Demo.m_Loaded);
    sBoxAnswer = 1;
    // Each pass blocks one of the two outputs with a folder of that name. The names differ per
    // pass, so the first folder cannot block the second pass.
    for (const char* blocked : {"inst", "psdl"}) {
        SCOPED_TRACE(blocked);
        const std::string name = std::string("half") + blocked;
        // A folder where the file should go: that file cannot replace it.
        std::string folder = m_Demo.m_Scratch.Path("city\\" + name + "." + blocked);
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        sDialogAnswer = m_Demo.m_Scratch.Path("city\\" + name + ".psdl");
        EXPECT_FALSE(Run(MakeCityCommand));
        EXPECT_FALSE(FileExists("genbai"));
        m_Demo.m_Console.Take();
    }
}

// Edits a room's block, saves the data, then loads it back over the edit. The loaded block
// replaces the room's block, so the editor drops its edit and CurrentRoom returns to -1.
TEST_F(MainCommands, LoadOverTheEditedRoomLetsTheEditorGo) {
    BlockEditorBanks banks;
    m_Editor.reset(new BlockEditor);
    // The first room that may carry a block.
    int room = 1;
    // Starts at room 1 and stops at the first room whose type has bit 0 or bit 2 set.
    while (room < int(m_Demo.m_City.m_RoomCount) && !(m_Demo.m_City.m_RoomTypes[room] & 5)) {
        ++room;
    }
    ASSERT_TRUE(m_Demo.m_Loaded);
    EditRoomBlock(&m_Demo.m_City, m_Editor.get(), room);
    ASSERT_EQ(CurrentRoom, room);
    ASSERT_NE(m_Editor->GetEditedBlock(), nullptr);
    ASSERT_TRUE(SaveBlockData(m_Demo.m_Scratch.Path("city\\saved.block").c_str(), &m_Demo.m_City,
                              nullptr));

    // Cancelled: nothing changes.
    EXPECT_FALSE(Run(LoadBlockDataCommand));
    EXPECT_EQ(CurrentRoom, room);

    sDialogAnswer = m_Demo.m_Scratch.Path("city\\saved.block");
    EXPECT_FALSE(Run(LoadBlockDataCommand));
    EXPECT_EQ(CurrentRoom, -1);
    EXPECT_EQ(m_Editor->GetEditedBlock(), nullptr);
    ASSERT_NE(CurrentBlockFile, nullptr);
    // The loaded path becomes the current block file even though the command returned false.
    EXPECT_EQ(std::string(CurrentBlockFile), sDialogAnswer);
    EXPECT_NE(GetRoomBlock(room), nullptr);
    m_Editor.reset();
}

// A file that holds no block for the edited room leaves the edit as it was.
TEST_F(MainCommands, LoadBesideTheEditedRoomKeepsIt) {
    BlockEditorBanks banks;
    m_Editor.reset(new BlockEditor);
    ASSERT_TRUE(m_Demo.m_Loaded);
    std::vector<int> rooms;
    // Collects the first two rooms that pass the same type test.
    for (int room = 1; room < int(m_Demo.m_City.m_RoomCount) && rooms.size() < 2; ++room) {
        if (m_Demo.m_City.m_RoomTypes[room] & 5) {
            rooms.push_back(room);
        }
    }
    ASSERT_EQ(rooms.size(), 2u);
    EditRoomBlock(&m_Demo.m_City, m_Editor.get(), rooms[1]);
    RoomSelection[rooms[1]] = 1;
    const std::string other = m_Demo.m_Scratch.Path("city\\other.block");
    // Only rooms[1] is selected for the save, which leaves rooms[0] out of the file.
    ASSERT_TRUE(SaveBlockData(other.c_str(), &m_Demo.m_City, RoomSelection));

    EditRoomBlock(&m_Demo.m_City, m_Editor.get(), rooms[0]);
    CityBlock* edited = m_Editor->GetEditedBlock();
    ASSERT_NE(edited, nullptr);
    sDialogAnswer = other;
    EXPECT_FALSE(Run(LoadBlockDataCommand));
    EXPECT_EQ(CurrentRoom, rooms[0]);
    // The edit survives unchanged: the editor and the room still hold the very same block pointer.
    EXPECT_EQ(m_Editor->GetEditedBlock(), edited);
    EXPECT_EQ(GetRoomBlock(rooms[0]), edited);
    ASSERT_NE(CurrentBlockFile, nullptr);
    EXPECT_EQ(std::string(CurrentBlockFile), other);
    m_Editor.reset();
}

// Queues a key press, a save, command 77 and another save. Both saves run in order through the
// dialog, and the second keeps the first's file as .bak. The key press stays queued for the frame.
TEST_F(MainCommands, QueuedCommandsRunInOrderAndOthersAreLeft) {
    inpFlushEvents();
    inpPostEvent(inpKeyDown, 0, 0, DIK_A);
    inpPostCommand(SaveBlockDataCommand);
    inpPostCommand(77);
    inpPostCommand(SaveBlockDataCommand);
    sDialogAnswer = m_Demo.m_Scratch.Path("city\\twice.block");
    // Gives room 1 a block before the saves run.
    GetRoomBlock(1) = new CityBlock(0);
    EXPECT_FALSE(RunMainCommands(&m_Demo.m_City, nullptr, m_Groups.get(), m_Buffers));
    EXPECT_EQ(sDialogs, 2);
    // The second save kept the first as ".bak".
    EXPECT_TRUE(FileExists(m_Demo.m_Scratch.Path("city\\twice.block.bak")));
    inpEvent event;
    ASSERT_TRUE(inpGetEvent(event));
    EXPECT_EQ(event.type, uint32_t(inpKeyDown));
    inpFlushEvents();
}

namespace {

// The rooms whose blocks were drawn, told by the least x of each lot drawn: room r's block is
// the square of side 10 from (10 (r - 1), 0, 0).
class DrawnBlocks : public lvlEmitDrawer {
public:
    // Installs itself as the global drawer for its lifetime and restores the previous drawer when
    // destroyed.
    DrawnBlocks() : m_Previous(EmitDrawer) { EmitDrawer = this; }
    ~DrawnBlocks() override { EmitDrawer = m_Previous; }

    // Each fan or strip starts a fresh least x, and End turns it into a room number. A lot drawn
    // from x = 10 gives int(10 / 10) + 1 = 2.
    void BeginFan() override { m_Least = 1e9f; }
    void BeginLineStrip() override { m_Least = 1e9f; }
    void Colour(uint32_t) override {}
    void Vertex(float x, float, float, float, float) override { m_Least = std::min(m_Least, x); }
    void End() override { m_Rooms.insert(int(m_Least / 10.0f) + 1); }
    void BindTexture(gfxTexture*) override {}
    void DrawModel(const Matrix34&, modStatic*, modShader*) override {}
    void Print(const Vector3&, const char*) override {}

    std::set<int> m_Rooms;

private:
    lvlEmitDrawer* m_Previous;
    float m_Least = 0.0f;
};

// Three block rooms in a row, each with its block.
class LoopRooms : public ::testing::Test {
protected:
    void SetUp() override {
        // Eight shared vertices, a pair at each of x = 0, 10, 20 and 30, one at z = 0 and one at z
        // = 10.
        lvlPSDL::AllocateVertices(8);
        for (int i = 0; i < 4; ++i) {
            lvlPSDL::sm_Vertices[2 * i] = Vector3(10.0f * float(i), 0, 0);
            lvlPSDL::sm_Vertices[2 * i + 1] = Vector3(10.0f * float(i), 0, 10);
        }
        m_City.AllocateRooms(4);
        for (int r = 1; r <= 3; ++r) {
            // Room r runs through vertices 2r−2, 2r, 2r+1 and 2r−1. For r = 1 these are (0,0,0),
            // (10,0,0), (10,0,10) and (0,0,10), the square from x = 0 that DrawnBlocks maps to
            // room 1.
            const uint16_t outline[4] = {uint16_t(2 * r - 2), uint16_t(2 * r),
                                         uint16_t(2 * r + 1), uint16_t(2 * r - 1)};
            lvlSDL* room = lvlSDL::Create(4, 0);
            std::vector<Vector3> corners;
            for (uint16_t k = 0; k < 4; ++k) {
                room->GetPerimeterEntry(k).m_Vertex = outline[k];
                corners.push_back(lvlPSDL::sm_Vertices[outline[k]]);
            }
            m_City.m_Rooms[r].reset(room);
            // Type 0x01 passes the same block-room test the MainCommands tests use.
            m_City.m_RoomTypes[r] = 0x01;
            CityBlock* block = new CityBlock(100 * r);
            block->BuildFromOutline(corners.data(), 4);
            GetRoomBlock(r) = block;
        }
        AllocateRoomState(m_City);
    }
    // Deletes the blocks SetUp created and resets every global the cases change.
    void TearDown() override {
        DeleteAllRoomBlocks();
        FreeRoomState();
        MouseMode = 0;
        CurrentRoom = -1;
        PickedRoom = -1;
        HideUnselected = 0;
    }

    lvlPSDL m_City;
};

}  // namespace

// The block editor draws the edited room itself in "Block Assign" and "Block Digitize": the loop
// draws every other room, and in the other modes every room.
TEST_F(LoopRooms, TheEditedRoomIsLeftToTheBlockModes) {
    struct Case {
        int32_t m_Mode;
        int32_t m_Current;
        uint8_t m_Hide;
        std::vector<uint8_t> m_Selection;
        int32_t m_Picked;
        std::set<int> m_Drawn;
    };
    // Modes 2 and 3 skip the current room, and with no current room, or in modes 0 and 1, every
    // room is drawn. With hiding on, only the selected rooms are drawn, plus the picked room.
    const Case cases[] = {
        {0, 2, 0, {0, 0, 0, 0}, -1, {1, 2, 3}},
        {1, 2, 0, {0, 0, 0, 0}, -1, {1, 2, 3}},
        {2, 2, 0, {0, 0, 0, 0}, -1, {1, 3}},
        {3, 1, 0, {0, 0, 0, 0}, -1, {2, 3}},
        {2, -1, 0, {0, 0, 0, 0}, -1, {1, 2, 3}},
        {0, -1, 1, {0, 0, 1, 0}, -1, {2}},
        {0, -1, 1, {0, 0, 1, 0}, 3, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.m_Mode << ", room " << c.m_Current
                                        << ", hide " << int(c.m_Hide));
        MouseMode = c.m_Mode;
        CurrentRoom = c.m_Current;
        HideUnselected = c.m_Hide;
        std::copy(c.m_Selection.begin(), c.m_Selection.end(), RoomSelection);
        PickedRoom = c.m_Picked;
        // Built inside the loop, so each case records into a fresh set and restores the drawer
        // when the iteration ends.
        DrawnBlocks drawn;
        DrawCityRooms(&m_City);
        EXPECT_EQ(drawn.m_Rooms, c.m_Drawn);
    }
}
