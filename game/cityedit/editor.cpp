// The editor's process-wide state.
#include "cityedit/editor.h"

#include <cstring>

#include "city/psdl.h"

// Mode 0 (TrackCam) at start. LastMouseMode starts at 1 (Pick), which keeps its rule of never
// being 0.
int32_t MouseMode = 0;
int32_t LastMouseMode = 1;
int32_t CurrentRoom = -1;
int32_t LOD = 3;
int32_t PickedRoom = -1;
int32_t SdlId = -1;
int32_t RulerVert1 = -1;
int32_t RulerVert2 = -1;
float RulerDistance = 0.0f;

uint8_t Culling = 1;
uint8_t TrackMode = 1;
uint8_t PathsInTrackCam = 1;
uint8_t PickAnyVert = 1;
uint8_t Lighting = 0;
uint8_t AiRails = 0;
uint8_t TrackCamAutoLOD = 0;
uint8_t PhysicsMode = 0;
uint8_t WarpRoom = 0;
uint8_t HideUnselected = 0;

uint32_t* RoomColors = nullptr;
uint8_t* RoomSelection = nullptr;
uint32_t RoomStateCount = 0;
char* CurrentBlockFile = nullptr;

dcTrackballCam TrackCam;
dcPolarCam PolarCam;
dcPick Picker;
class CityPathEditor CityPathEditor;

namespace {

// All four channels are full in the packed 0xAARRGGBB form.
const uint32_t White = 0xFFFFFFFF;

// It is defined after PolarCam in this same file, so PolarCam is already constructed when this
// static object's constructor calls Init during static initialisation.
struct PolarCamStart {
    PolarCamStart() { PolarCam.Init(10.0f, 0.0f, 0.1f); }
};
PolarCamStart sPolarCamStart;

}  // namespace

void AllocateRoomState(const lvlPSDL& city) {
    // Freeing first means that allocating for a second city does not leave the previous arrays
    // behind.
    FreeRoomState();
    uint32_t count = city.m_RoomCount;
    // Entry 0 is no room, but the light maps write every entry: it starts black, not as
    // whatever the allocation held.
    RoomColors = new uint32_t[count]();
    for (uint32_t room = 1; room < count; ++room) {
        RoomColors[room] = White;
    }
    // Value-initialised to zeros, so no room starts selected.
    RoomSelection = new uint8_t[count]();
    RoomStateCount = count;
}

void FreeRoomState() {
    delete[] RoomColors;
    RoomColors = nullptr;
    delete[] RoomSelection;
    RoomSelection = nullptr;
    // With the count at 0, code that loops to RoomStateCount reads no entries from the null
    // arrays.
    RoomStateCount = 0;
}
