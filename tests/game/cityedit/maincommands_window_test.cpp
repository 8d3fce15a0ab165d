// The Main Menu's commands with the real DirectInput keyboard: what is typed into a command's
// dialog never reaches the editor as presses of its own keys.
#include <windows.h>

#include <gtest/gtest.h>

#include "bank/dialogseam.h"
#include "city/psdl.h"
#include "cityedit/mainloop.h"
#include "input/event.h"
#include "input/input.h"
#include "tests/support/realinput.h"

namespace {

// "t" typed and let go, as into a dialog's name field.
void TypeT() {
    SendKey('T', false);
    SendKey('T', true);
    Settle();
}

// The user types into the dialog, then cancels it.
BOOL TypingDialog(OPENFILENAMEA*, bool) {
    TypeT();
    return FALSE;
}

class TypedKeys : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA type = {};
        type.lpfnWndProc = DefWindowProcA;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = "typedKeysWindow";
        RegisterClassA(&type);
        m_Window = CreateWindowA("typedKeysWindow", "keys", WS_POPUP | WS_VISIBLE, 100, 100,
                                 300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(m_Window);
        SetForegroundWindow(m_Window);
        SetFocus(m_Window);
        Settle();
        inpInitKeyboard(0);
        inpFlushEvents();
        bkSetFileDialogFunc(TypingDialog);
    }
    void TearDown() override {
        bkSetFileDialogFunc(nullptr);
        inpFlushEvents();
        inpShutdownKeyboard();
        DestroyWindow(m_Window);
        Pump();
    }
    // The presses the keyboard holds for the next frame.
    int Waiting() {
        uint8_t keys[inpBufferedItems];
        return inpReadKeyboardBuffer(keys, inpBufferedItems);
    }

    HWND m_Window = nullptr;
    lvlPSDL m_City;
    MainDialogBuffers m_Buffers;
};

}  // namespace

// A "t" typed into the save dialog would move the camera to the top view in the next frame.
// Typed outside a command, the same key waits for the frame as it should.
TEST_F(TypedKeys, WhatADialogTookIsNoPressOfTheEditor) {
    TypeT();
    ASSERT_EQ(Waiting(), 1) << "the keyboard sees what is typed";

    inpPostCommand(SaveBlockDataCommand);
    EXPECT_FALSE(RunMainCommands(&m_City, nullptr, nullptr, m_Buffers));
    EXPECT_EQ(Waiting(), 0);
}
