#ifndef TESTS_SUPPORT_REALINPUT_H
#define TESTS_SUPPORT_REALINPUT_H

#include <windows.h>

// Input sent through the system as a user's would be, for the tests that read it back from the
// window messages or the DirectInput devices under the X server.

// Handles every message queued for the test's thread, as the program's message pump would.
inline void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Lets the X server and Wine deliver what was sent, pumping all the while.
inline void Settle(int milliseconds = 200) {
    DWORD end = GetTickCount() + milliseconds;
    while (GetTickCount() < end) {
        Pump();
        Sleep(10);
    }
    Pump();
}

// One key going down or up, by its virtual-key code.
inline void SendKey(WORD virtualKey, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = WORD(MapVirtualKeyA(virtualKey, 0));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

#endif
