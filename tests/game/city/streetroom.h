#ifndef TESTS_GAME_CITY_STREETROOM_H
#define TESTS_GAME_CITY_STREETROOM_H

#include "city/psdl.h"

#include <algorithm>

// A street for the draw's colours: a road with kerbs, then a facade from 0 to 5 and a skirt
// down to -1 along its first row (vertices 0 to 3), then a sidewalk; every kind of piece that
// sets a colour of its own, with ground after it. The city's tables hold its 8 vertices, 4
// floats and two textures (none loaded); the room goes into the city's slot, allocated before.
// Seen from StreetEye, the facade and skirt face the eye.
const Vector3 StreetEye(5, 50, 5);

inline void MakeStreetRoom(lvlPSDL& city, int room) {
    const Vector3 points[8] = {{0, 0, 0},  {2, 0, 0},  {8, 0, 0},  {10, 0, 0},
                               {0, 0, 10}, {2, 0, 10}, {8, 0, 10}, {10, 0, 10}};
    lvlPSDL::AllocateVertices(8);
    std::copy(points, points + 8, lvlPSDL::sm_Vertices.begin());
    const float floats[4] = {0.0f, 5.0f, 1.0f, -1.0f};
    lvlPSDL::AllocateFloats(4);
    std::copy(floats, floats + 4, lvlPSDL::sm_Floats.begin());
    lvlPSDL::AllocateTextures(2);
    const SDLCODE_T words[] = {SDL_TEXTURE, 1,
                               SDL_ROAD | 2, 0, 1, 2, 3, 4, 5, 6, 7,
                               SDL_FACADE | 6, 0, 1, 1, 1, 0, 3,
                               SDL_SKIRT | 4, 3, 2, 0, 3,
                               SDL_SIDEWALK | SDL_LAST | 2, 1, 0, 5, 4};
    city.m_Rooms[room].reset(lvlSDL::Create(0, 0));
    city.m_Rooms[room]->SetCodes(words, sizeof(words) / sizeof(words[0]));
}

#endif
