// Real input under the X server: DirectInput devices, and keys and clicks sent to a window
// whose procedure is the input window procedure.
#include <direct.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// DirectInput's header declares the interfaces of the version named here, so the define has to
// come before the include.
#define DIRECTINPUT_VERSION 0x0700
#include <dinput.h>

#include "bank/bkmgr.h"
#include "data/options.h"
#include "gfx/pipeline.h"
#include "input/attach.h"
#include "input/event.h"
#include "tests/engine/input/events.h"
#include "input/hotkey.h"
#include "input/input.h"
#include "input/joystick.h"
#include "input/pad.h"
#include "input/winproc.h"
#include "rgl/rgl.h"
#include "tests/support/console.h"
#include "tests/support/realinput.h"
#include "tests/support/scratch.h"

namespace {

// Sends one injected mouse event with no motion, so a button lands wherever the cursor already is
// and goes to the window under it.
void SendMouse(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

// Every bank this manager makes is a Plain whose config accessors do nothing, so a hot key can be
// bound while a manager instance exists; TearDown deletes the instance.
class NoBanks : public bkManager {
public:
    static bkManager* Create() { return new NoBanks; }
    class Plain : public bkBank {
        void GetConfig(bool*, int*, int*, int*, int*) override {}
        void SetConfig(bool, int, int, int, int) override {}
    };
    bkBank* CreateBank(const char*, int, int, bool) override { return new Plain; }
};

// Each test runs in a scratch directory with a visible popup window whose procedure is
// inpWindowProc. The window is in the foreground and has the focus, so injected keys and clicks
// reach it.
class InputWindow : public ::testing::Test {
protected:
    void SetUp() override {
        _getcwd(m_Home, sizeof(m_Home));
        _chdir(m_Scratch.Root().c_str());
        WNDCLASSA type = {};
        type.lpfnWndProc = inpWindowProc;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = "inpTestWindow";
        type.hCursor = LoadCursor(nullptr, IDC_ARROW);
        // The result is not checked: from the second test on, the class already exists and
        // CreateWindowA still finds it.
        RegisterClassA(&type);
        m_Window = CreateWindowA("inpTestWindow", "input", WS_POPUP | WS_VISIBLE, 100, 100, 300,
                                 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(m_Window);
        SetForegroundWindow(m_Window);
        SetFocus(m_Window);
        Settle();
        // Events from the window's activation are dropped, so a test sees only the input it sends.
        inpFlushEvents();
    }
    // Pumping after the destroy handles the window's last messages. The bank manager and any
    // queued events are cleared before the old directory comes back.
    void TearDown() override {
        DestroyWindow(m_Window);
        Pump();
        bkManager::DeleteInstance();
        inpFlushEvents();
        _chdir(m_Home);
    }

    ScratchDir m_Scratch;
    char m_Home[MAX_PATH];
    HWND m_Window = nullptr;
};

// The popup has no frame, so its client area starts at screen (100, 100); the cursor at (150, 130)
// is client (50, 30). Capture stays while either button is down: after the left goes up with the
// right still held, the window keeps it.
TEST_F(InputWindow, ClicksArriveAndCaptureTheMouse) {
    SetCursorPos(150, 130);
    Settle();
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Settle();
    EXPECT_EQ(GetCapture(), m_Window);
    SendMouse(MOUSEEVENTF_RIGHTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    Settle();
    EXPECT_EQ(GetCapture(), m_Window);
    SendMouse(MOUSEEVENTF_RIGHTUP);
    Settle();
    EXPECT_EQ(GetCapture(), nullptr);

    // Moves are skipped because placing the cursor may add some. Every button event carries the
    // client position.
    std::vector<uint32_t> types;
    for (const inpEvent& event : TakeAll()) {
        if (event.type != inpMouseMove) {
            types.push_back(event.type);
            EXPECT_EQ(event.x, 50);
            EXPECT_EQ(event.y, 30);
        }
    }
    EXPECT_EQ(types, (std::vector<uint32_t>{inpLeftDown, inpRightDown, inpLeftUp, inpRightUp}));
}

// Unbound, a shifted F3 arrives as two key-down events. Once F3 is bound, the shifted press is
// taken and only Shift's down remains.
TEST_F(InputWindow, ShiftHotKeysTakeTheKeyOnlyWhenBound) {
    bkManager::CreateInstance(NoBanks::Create);
    auto pressShifted = [&](WORD key) {
        // The hot key reads Shift as it is when the key message is handled.
        SendKey(VK_SHIFT, false);
        SendKey(key, false);
        Settle();
        SendKey(key, true);
        SendKey(VK_SHIFT, true);
        Settle();
    };
    auto keyDowns = [&]() {
        std::vector<uint32_t> keys;
        for (const inpEvent& event : TakeAll()) {
            if (event.type == inpKeyDown) {
                keys.push_back(event.data);
            }
        }
        return keys;
    };

    pressShifted(VK_F3);
    EXPECT_EQ(keyDowns(), (std::vector<uint32_t>{DIK_LSHIFT, DIK_F3}));
    inpBindHotKey("F3", "No Such Bank", "Widget", "1");
    pressShifted(VK_F3);
    EXPECT_EQ(keyDowns(), (std::vector<uint32_t>{DIK_LSHIFT}));
    // Without Shift the bound key is an ordinary key.
    SendKey(VK_F3, false);
    SendKey(VK_F3, true);
    Settle();
    EXPECT_EQ(keyDowns(), (std::vector<uint32_t>{DIK_F3}));
    // The binding is undone by hand in inpHotKeys[28]: its three strings are freed with delete[]
    // and the entry is reset, so no bound key outlives the test.
    delete[] inpHotKeys[28].m_Bank;
    delete[] inpHotKeys[28].m_Widget;
    delete[] inpHotKeys[28].m_Value;
    inpHotKeys[28] = inpHotKey{};
}

TEST_F(InputWindow, DirectInputDevicesStartPollAndStop) {
    inpInitMouse(true);
    inpInitKeyboard(0);
    inpInitJoysticks();
    inpInitPads();
    // The X server has no joysticks: the pads follow the keyboard alone.
    EXPECT_EQ(inpJoystickCount, 0u);
    EXPECT_FALSE(inpPads[0].m_AnalogFlag);

    // W is held while every device is polled once, so each read path runs. Pad 0 then shows
    // inpPadUp and nothing else.
    SendKey('W', false);
    Settle();
    inpPollMouse();
    inpPollKeyboard();
    inpReadKeyboardBuffer(nullptr, 0);
    inpReadJoysticks();
    inpUpdatePads();
    EXPECT_TRUE(inpKeyHeld(DIK_W));
    EXPECT_EQ(inpPads[0].m_Buttons, inpPadUp);
    SendKey('W', true);
    Settle();
    inpPollKeyboard();
    EXPECT_FALSE(inpKeyHeld(DIK_W));

    inpShutdownJoysticks();
    inpShutdownKeyboard();
    inpShutdownMouse();
    // A poll makes its device again.
    inpPollKeyboard();
    // The keyboard made by the poll is shut down again so it does not outlive the test.
    inpShutdownKeyboard();
}

// The program's own window: the pipeline starts the devices, and a click sent to its window
// comes out of the pipeline's message pump as events and as the polled mouse buttons.
TEST(PipelineInput, TheMainWindowDeliversInput) {
    ConsoleCapture console;
    static char line[] = "plattor";
    // Options are cleared first so earlier settings do not carry into this parse.
    ClearOptions();
    ParseCommandString(line);
    // Input is attached before the pipeline opens, because the opening is what starts the devices.
    inpAttachToPipeline();
    gfxSetWindowMode(true, -1, -1);
    gfxParseOptions(320, 240, 16, 16, true);
    ASSERT_TRUE(gfxOpenPipeline());
    SetForegroundWindow(hwndMain);
    Settle();
    inpFlushEvents();

    // Client point (10, 20) is turned into screen coordinates; the events must report it back as
    // (10, 20).
    POINT corner = {10, 20};
    ClientToScreen(hwndMain, &corner);
    SetCursorPos(corner.x, corner.y);
    Settle();
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    // The pause lets the injected click reach the queue before the pump dispatches it and updates
    // the polled buttons.
    Sleep(100);
    gfxPumpMessages();
    EXPECT_TRUE(inpMouseHeld(1));
    EXPECT_TRUE(inpMousePressed(1));
    SendMouse(MOUSEEVENTF_LEFTUP);
    Sleep(100);
    gfxPumpMessages();
    EXPECT_TRUE(inpMouseReleased(1));

    std::vector<uint32_t> types;
    for (const inpEvent& event : TakeAll()) {
        if (event.type != inpMouseMove) {
            types.push_back(event.type);
            EXPECT_EQ(event.x, 10);
            EXPECT_EQ(event.y, 20);
        }
    }
    EXPECT_EQ(types, (std::vector<uint32_t>{inpLeftDown, inpLeftUp}));

    // Escape going down ends an immediate-mode application's loop; held, it is not new.
    EXPECT_TRUE(rglKeepRunning());
    // The pump after Escape goes down stops the loop. The next pump, with Escape still held, lets
    // it run again because the key is not newly down.
    SendKey(VK_ESCAPE, false);
    Settle();
    gfxPumpMessages();
    EXPECT_FALSE(rglKeepRunning());
    gfxPumpMessages();
    EXPECT_TRUE(rglKeepRunning());
    // Escape is released and pumped before the pipeline closes, so no key is left down.
    SendKey(VK_ESCAPE, true);
    Settle();
    gfxPumpMessages();
    gfxClosePipeline();
}

}  // namespace
