// The editor's interactive frame loop: commands, keys and camera, the city and its extras, the
// mouse mode's handler and the read-outs, under the fault frame of the crash save.
#include "cityedit/mainloop.h"

#include <cstdio>

#include "city/ai.h"
#include "city/psdl.h"
#include "cityedit/block.h"
#include "cityedit/blockdata.h"
#include "cityedit/blockeditor.h"
#include "cityedit/editor.h"
#include "cityedit/modes.h"
#include "cityedit/plattor.h"
#include "data/printer.h"
#include "devcam/pick.h"
#include "gfx/pipeline.h"
#include "gfx/print.h"
#include "gfx/rstate.h"
#include "gfx/texreg.h"
#include "input/event.h"
#include "input/input.h"
#include "input/winproc.h"
#include "model/static.h"
#include "phcore/isect.h"
#include "phcore/segment.h"
#include "rgl/rgl.h"
#include "rgl/tgl.h"
#include "simple/simple.h"

// Called at the start of every frame, before the frame begins; left null, no hook runs.
MainLoopHook MainLoopFrameHook = nullptr;

namespace {

// A fixed step per frame for the polar camera and the animated textures, whatever time the frame
// really took.
const float CameraStep = 1.0f / 60.0f;
const float AnimationStep = 1.0f / 30.0f;
const uint32_t White = 0xFFFFFFFF;
const int TextX = 4;
const int GroundY = 4;
const int ModeY = 16;
const int HelpY = 24;
// The block draw mode used for rooms while the mouse mode is ModeLotGroup (6).
const int DrawLotGroups = 3;
const int ModeLotGroup = 6;

const char* const PickHelp = "LB: Add pick box to selection\nMB: Toggle pick as selected\nRB: Menu";
const char* const PickRemoveHelp =
    "LB: Remove pick box from selection\nMB: Toggle pick as selected\nRB: Menu";

// What the loop keeps from one frame to the next.
struct LoopState {
    lvlPSDL* m_City;
    BlockEditor* m_Editor;
    GroupList* m_Groups;
    MainDialogBuffers m_Dialogs;
};

// Modes 2 and 3 both run the block editor in RunMode; mode 3 also sets its digitize flag.
bool BlockMode() {
    return MouseMode == 2 || MouseMode == 3;
}

// With hiding on, a room shows only if bit 0 of its selection is set or it is the picked room.
bool ShownWhenHiding(int room) {
    return !HideUnselected || (RoomSelection[room] & 1) || room == PickedRoom;
}

}  // namespace

// SelectionMenu leaves PickedRoom at -1 when nothing was picked, and then nothing changes.
// Otherwise the camera's axis moves to the room's centroid and its block is edited. Key 3 switches
// to mode 3 only if the edit left a current room.
void PickAndEditRoom(lvlPSDL* city, BlockEditor* editor, int32_t key) {
    SelectionMenu(city, editor, &PickedRoom, RoomSelection);
    if (PickedRoom == -1) {
        return;
    }
    Vector3 centroid;
    city->GetRoom(PickedRoom)->GetRoomCentroid(centroid);
    TrackCam.SetAxisOrigin(centroid);
    EditRoomBlock(city, editor, PickedRoom);
    if (key == 3 && CurrentRoom != -1) {
        MouseMode = 3;
    }
}

namespace {

// ApplyKeys is told whether a room is being edited and whether the editor holds the capture, and
// its results overwrite mode, last mode and LOD. RememberMode runs after PickAndEditRoom because
// that call may change MouseMode.
void RunKeys(LoopState& state, const KeyFrame& keys) {
    ModeKeys result = ApplyKeys(MouseMode, LastMouseMode, LOD, CurrentRoom != -1,
                                state.m_Editor->m_Capture != 0, keys);
    MouseMode = result.m_Mode;
    LastMouseMode = result.m_LastMode;
    LOD = result.m_LOD;
    if (result.m_PickAndEdit) {
        PickAndEditRoom(state.m_City, state.m_Editor, result.m_PickAndEdit);
        LastMouseMode = RememberMode(MouseMode, LastMouseMode);
    }
}

// With auto LOD, a newly pressed button drops LOD to 0: with previous buttons 0 and current 1, 1 &
// ~0 is 1. Releasing every button restores LOD 3.
void RunCamera(const KeyFrame& keys) {
    ApplyCameraPreset(TrackCam, PresetForKeys(keys));
    if (TrackCamAutoLOD) {
        if (inpMouseButtons & ~inpPrevMouseButtons) {
            LOD = 0;
        } else if (inpPrevMouseButtons && !inpMouseButtons) {
            LOD = 3;
        }
    }
    if (TrackMode) {
        TrackCam.Update();
    } else {
        PolarCam.Update(CameraStep);
    }
}

}  // namespace

void DrawCityRooms(lvlPSDL* city) {
    // Room 0 is skipped. In block mode the current room is skipped too, since the editor draws it
    // through DrawBlockLots.
    for (uint32_t room = 1; room < city->m_RoomCount; ++room) {
        int r = int(room);
        // A description may count rooms that it never describes: their slots stay empty.
        const lvlSDL* sdl = city->GetRoom(r);
        if (!sdl || (BlockMode() && r == CurrentRoom) || !ShownWhenHiding(r)) {
            continue;
        }
        // The room's colour is its ground's, and the tint of every piece that sets a colour of
        // its own: a light map shows on the whole room, not only up to its first kerb.
        uint32_t colour = RoomColors[room];
        tglColor(colour);
        // A block room is drawn as lots only with a block and a LOD above 0. Otherwise its
        // description is drawn, unless in physics mode, where the room is not drawn at all.
        const CityBlock* block = r < MAX_ROOM_BLOCKS ? GetRoomBlock(r) : nullptr;
        if ((city->m_RoomTypes[room] & BlockRoom) && block && LOD != 0) {
            block->Draw(MouseMode == ModeLotGroup ? DrawLotGroups : DrawTextured, city, LOD,
                        colour);
        } else if (!PhysicsMode) {
            sdl->DrawRoom(LOD, colour);
        }
    }
    // The blocks leave their colour current; what the frame draws after them starts in white.
    rglColor(White);
}

namespace {

// Each extra is placed by translation alone. The identity is reloaded after each one so that the
// next extra is not drawn with its offset.
void DrawExtras() {
    for (int i = 0; i < ExtraCount; ++i) {
        const ExtraRecord& extra = Extras[i];
        if (!ShownWhenHiding(extra.m_Room)) {
            continue;
        }
        if (!extra.m_Model) {
            FatalQuit("Missing extra model: %s\n\nPlease fix the extras.csv file in shop\\city.",
                      extra.m_Name);
        }
        Matrix34 placement;
        placement.Identity();
        placement.d = extra.m_Position;
        rglLoadMatrix(placement);
        extra.m_Model->Draw(extra.m_Shaders ? extra.m_Shaders[0] : nullptr);
        rglLoadIdentity();
    }
}

// The track camera's transform is inverted to view through it; outside track mode the polar
// camera's transform is used as it is. Rooms are drawn inside the tgl pair, extras after it.
void DrawCity(lvlPSDL* city) {
    Matrix34 camera;
    camera.FastInverse(TrackCam.m_Transform);
    gfxSetCamera(TrackMode ? camera : PolarCam.m_Transform);
    rglLoadIdentity();
    rglEnable(RGL_LIGHTING, Lighting);
    rglEnable(RGL_CULL_FACE, Culling);
    gfxUpdateAnimTextures(AnimationStep);
    rglColor(White);
    tglBegin();
    lvlSDL::sm_ViewPoint = camera.d;
    DrawCityRooms(city);
    tglEnd();
    rglLoadIdentity();
    DrawExtras();
    rglBindTexture(nullptr);
    if (AiRails) {
        lvlAiMap::Draw(city);
    }
}

// The current mode's frame; returns its help text, null for none.
const char* RunMode(LoopState& state, const KeyFrame& keys) {
    lvlPSDL* city = state.m_City;
    BlockEditor* editor = state.m_Editor;
    switch (MouseMode) {
    case 0:
        TrackCam.DrawAxis();
        if (PathsInTrackCam) {
            CityPathEditor.Draw();
        }
        return TrackCam.GetHelp();
    case 1:
        SelectionMenu(city, editor, &PickedRoom, RoomSelection);
        return keys.Alt() ? PickRemoveHelp : PickHelp;
    case 2:
    case 3:
        editor->m_Digitize = MouseMode == 3;
        editor->UpdateBlockEditor(&Picker, city);
        editor->DrawBlockLots(&Picker, city);
        return editor->m_HelpText;
    case 5:
        return CityPathEditor.EditMouse();
    case 6:
        return LotGroupMode(city, &Picker);
    case 7:
        return SolidFlagMode(city, &Picker);
    case 8:
        return LightingMenu(city);
    default:
        return nullptr;
    }
}

// The point of the city under the mouse: the first room in room order that the ray hits.
void PrintGroundPoint(lvlPSDL* city) {
    dcRay ray;
    ray.FromScreen(float(inpMouseX), float(inpMouseY));
    if (!ray.m_Valid) {
        return;
    }
    phSegment segment;
    segment.Set(ray.m_Start, ray.m_End, phSegment::PROBE, 0);
    for (uint32_t room = 1; room < city->m_RoomCount; ++room) {
        const lvlSDL* sdl = city->GetRoom(int(room));
        if (!sdl) {
            continue;
        }
        lvlPSDL::SetupSparePool();
        phIsect isect;
        if (sdl->CollideSegment(nullptr, segment, &isect, 2.0f, -1.0f)) {
            char text[64];
            snprintf(text, sizeof(text), "%7.1f,%5.1f,%7.1f", isect.Position.x,
                     isect.Position.y, isect.Position.z);
            gfxPrint(TextX, GroundY, text);
            return;
        }
    }
}

// Commands run first. When the make succeeds, the scene is ended and false stops the loop without
// keshEndFrame. Keys run before the camera, so a mode chosen this frame decides whether the camera
// moves. The city is drawn before the mode handler, so the handler's drawing lies on top.
bool RunFrame(LoopState& state) {
    if (MainLoopFrameHook) {
        MainLoopFrameHook();
    }
    keshBeginFrame(true);
    inpReadKeyboardBuffer(nullptr, 0);
    KeyFrame keys = {inpCurrentKeyState(), inpPreviousKeyState()};

    if (RunMainCommands(state.m_City, state.m_Editor, state.m_Groups, state.m_Dialogs)) {
        gfxEndScene();
        return false;
    }
    RunKeys(state, keys);
    if (MouseMode == 0) {
        RunCamera(keys);
    }
    DrawCity(state.m_City);
    const char* help = RunMode(state, keys);
    PrintGroundPoint(state.m_City);

    inpFlushEvents();
    Picker.Draw();
    // Guards the index into MouseModeNames.
    if (MouseMode >= 0 && MouseMode < MouseModeCount) {
        gfxPrint(TextX, ModeY, MouseModeNames[MouseMode]);
    }
    if (help) {
        gfxPrint(TextX, HelpY, help);
    }
    keshEndFrame();
    return !keshWantsQuit();
}

}  // namespace

// The lambda captures nothing, so it can pass as the crash save's function and reach the state
// through the user pointer. The loop ends once RunFrame returns false.
void MainLoop(lvlPSDL* city, BlockEditor* editor, GroupList* groups) {
    LoopState state{city, editor, groups, {}};
    RunWithCrashSave(city, [](void* user) {
        LoopState& loop = *static_cast<LoopState*>(user);
        while (RunFrame(loop)) {
        }
    }, &state);
}
