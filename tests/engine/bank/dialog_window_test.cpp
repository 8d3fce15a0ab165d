/*
 * Tests the bank's message box, file dialog and popup menu wrappers in two ways. The first way
 * installs scripted seams through the bkSet...Func calls; these record what the wrapper passed in
 * g_Seen and return a canned answer. The second way shows the real Windows dialogs, which an
 * Answerer thread finds among the test thread's windows and operates like a user would. The
 * Dialogs fixture moves into a scratch directory and creates a visible owner window. Its TearDown
 * clears the seams, the owner window, the asset path and the working directory, so each test
 * starts from the same state.
 */
#include "bank/dialogseam.h"

#include <direct.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "bank/filedialog.h"
#include "bank/msgbox.h"
#include "bank/popupmenu.h"
#include "data/asset.h"
#include "tests/engine/bank/winfixture.h"

namespace {

// Answers the first window of the class that the thread shows, from a thread of its own, the
// way a user would; the test's thread meanwhile sits in the modal loop.
class Answerer {
public:
    // The data argument is a uintptr_t so that one callback type can carry a button id, a count of
    // key presses or a pointer to a path string.
    typedef void (*Action)(HWND window, uintptr_t data);

    // m_Thread is the constructing thread, so the Answerer must be built on the thread that will
    // show the dialog. m_Worker is declared last, so the thread starts only after every other
    // member, m_Found and m_Rect included, is initialised; moving that field up would let Run read
    // uninitialised members.
    Answerer(const char* className, Action action, uintptr_t data)
        : m_Thread(GetCurrentThreadId()), m_ClassName(className), m_Action(action),
          m_Data(data), m_Worker([this] { Run(); }) {}
    // Joining makes the enclosing scope wait for the worker. The worker returns once Dismiss sees
    // the window gone, or after about 10 s of finding nothing.
    ~Answerer() { m_Worker.join(); }

    // Found stays false when no matching window appeared. Rect is the window's screen rectangle,
    // taken just before the action ran.
    bool Found() const { return m_Found; }
    RECT Rect() const { return m_Rect; }

private:
    struct Search {
        const char* className;
        HWND found;
    };

    // Enumeration callback: returning FALSE stops EnumThreadWindows at the first visible window
    // whose class name matches exactly, so hidden windows of the same class are skipped.
    static BOOL CALLBACK Match(HWND window, LPARAM data) {
        Search* search = reinterpret_cast<Search*>(data);
        char name[64];
        GetClassNameA(window, name, sizeof(name));
        if (IsWindowVisible(window) && strcmp(name, search->className) == 0) {
            search->found = window;
            return FALSE;
        }
        return TRUE;
    }

    // Polls every 20 ms, up to 500 times, which is about 10 s. On a match it waits 100 ms, then
    // reads the rectangle, runs the action and makes sure the window goes away. If nothing ever
    // matches, it returns without acting and Found stays false.
    void Run() {
        for (int tries = 0; tries < 500; ++tries) {
            Search search = {m_ClassName, nullptr};
            EnumThreadWindows(m_Thread, Match, reinterpret_cast<LPARAM>(&search));
            if (search.found) {
                Sleep(100);
                GetWindowRect(search.found, &m_Rect);
                m_Found = true;
                m_Action(search.found, m_Data);
                Dismiss(search.found);
                return;
            }
            Sleep(20);
        }
    }

    // Should the action not end the modal loop, the test fails instead of waiting for ever.
    static void Dismiss(HWND window) {
        // First gives the action up to 250 × 20 ms, about 5 s, to close the window on its own.
        // After that it posts a cancel command and Escape every 200 ms until the window is
        // destroyed or hidden.
        for (int tries = 0; tries < 250; ++tries) {
            if (!IsWindow(window) || !IsWindowVisible(window)) {
                return;
            }
            Sleep(20);
        }
        while (IsWindow(window) && IsWindowVisible(window)) {
            PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
            PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
            Sleep(200);
        }
    }

    DWORD m_Thread;
    const char* m_ClassName;
    Action m_Action;
    uintptr_t m_Data;
    std::atomic<bool> m_Found{false};
    RECT m_Rect = {};
    std::thread m_Worker;
};

// The click is posted rather than sent, so the worker does not block waiting on the dialog's
// thread.
void ClickButton(HWND dialog, uintptr_t id) {
    PostMessageA(GetDlgItem(dialog, int(id)), BM_CLICK, 0, 0);
}

// Writes the path into the file name field and presses OK.
void ChooseFile(HWND dialog, uintptr_t path) {
    // Falls back to the cmb13 control when the dialog has no edt1 name field.
    HWND name = GetDlgItem(dialog, edt1);
    if (!name) {
        name = GetDlgItem(dialog, cmb13);
    }
    // SendMessage returns only after the text is set, so the OK click posted next sees the path.
    SendMessageA(name, WM_SETTEXT, 0, static_cast<LPARAM>(path));
    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

// Where the dialog stands and what its name field holds, read before it is cancelled.
struct Opened {
    char folder[MAX_PATH];
    char name[MAX_PATH];
};
// Written by ReadFolderAndCancel on the worker thread. The test reads it only after the Answerer's
// scope ends and the worker is joined.
Opened g_Opened;

void ReadFolderAndCancel(HWND dialog, uintptr_t) {
    // Asks the open dialog for the folder it is showing, writing at most MAX_PATH characters.
    SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(g_Opened.folder));
    HWND name = GetDlgItem(dialog, edt1);
    if (!name) {
        name = GetDlgItem(dialog, cmb13);
    }
    GetWindowTextA(name, g_Opened.name, MAX_PATH);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

// Posts `downs` Down arrows and then Enter to pick the highlighted item, or Escape when downs is
// 0. Traced: in the menu One, Two, separator, Three, two Downs land on Two, so Track returns 12.
void PressKeys(HWND menu, uintptr_t downs) {
    for (uintptr_t i = 0; i < downs; ++i) {
        PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    }
    PostMessageA(menu, WM_KEYDOWN, downs ? VK_RETURN : VK_ESCAPE, 0);
}

// What the scripted seams saw.
struct Seen {
    std::string text;
    std::string caption;
    UINT type = 0;
    int answer = 0;
    std::string filter;
    std::string fileOnEntry;
    std::string startDir;
    DWORD flags = 0;
    DWORD maxFile = 0;
    bool save = false;
    const char* choice = nullptr;
    HMENU menu = nullptr;
    UINT trackFlags = 0;
    POINT at = {};
    HWND owner = nullptr;
};

// Reset in every SetUp. answer serves both as the message box result and as the popup menu
// command.
Seen g_Seen;

// Records the arguments and returns whatever the test put in g_Seen.answer.
int ScriptedBox(HWND, const char* text, const char* caption, UINT type) {
    g_Seen.text = text;
    g_Seen.caption = caption;
    g_Seen.type = type;
    return g_Seen.answer;
}

// lpstrFilter is a list of NUL-terminated strings ended by an extra NUL. The loop stops at the
// first NUL that is followed by another, and end + 2 copies both terminators. For example,
// "*.bmp\0*.bmp\0All Files\0*.*\0\0" is kept whole.
BOOL ScriptedDialog(OPENFILENAMEA* dialog, bool save) {
    const char* end = dialog->lpstrFilter;
    while (*end || end[1]) {
        ++end;
    }
    g_Seen.filter.assign(dialog->lpstrFilter, end + 2);
    g_Seen.fileOnEntry = dialog->lpstrFile;
    g_Seen.startDir = dialog->lpstrInitialDir ? dialog->lpstrInitialDir : "";
    g_Seen.flags = dialog->Flags;
    g_Seen.maxFile = dialog->nMaxFile;
    g_Seen.save = save;
    // A null choice is reported as a cancel. Otherwise the choice is copied into the caller's
    // lpstrFile buffer, as the real dialog would do.
    if (!g_Seen.choice) {
        return FALSE;
    }
    strcpy(dialog->lpstrFile, g_Seen.choice);
    return TRUE;
}

// Records the menu, flags, position and owner, and returns g_Seen.answer as the chosen command.
int ScriptedTrack(HMENU menu, UINT flags, int x, int y, HWND owner) {
    g_Seen.menu = menu;
    g_Seen.trackFlags = flags;
    g_Seen.at = {x, y};
    g_Seen.owner = owner;
    return g_Seen.answer;
}

class Dialogs : public ::testing::Test {
protected:
    // Saves the working directory in m_Home and moves into the scratch root, so that relative
    // paths and Here resolve there. The owner window is made foreground and active so that it is
    // the window a popup menu reports as its owner.
    void SetUp() override {
        g_Seen = Seen();
        _getcwd(m_Home, sizeof(m_Home));
        _chdir(m_Scratch.Root().c_str());
        m_Owner = CreateWindowExA(0, "static", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                  100, 300, 200, nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(m_Owner);
        SetActiveWindow(m_Owner);
        Pump();
    }
    // Undoes SetUp in reverse: seams cleared, owner destroyed, asset path emptied, working
    // directory restored.
    void TearDown() override {
        bkSetMessageBoxFunc(nullptr);
        bkSetFileDialogFunc(nullptr);
        bkSetTrackPopupFunc(nullptr);
        DestroyWindow(m_Owner);
        Pump();
        datAssetManager::SetPath("");
        _chdir(m_Home);
    }

    // Builds an absolute path under the current directory, which SetUp set to the scratch root.
    std::string Here(const char* name) {
        char dir[MAX_PATH];
        _getcwd(dir, sizeof(dir));
        return std::string(dir) + "\\" + name;
    }

    ScratchDir m_Scratch;
    char m_Home[MAX_PATH];
    HWND m_Owner = nullptr;
};

// A one-character string holding '\0'. Expected filters need embedded terminators, and a "\0"
// inside a literal would end the C string there.
const std::string NUL(1, '\0');

}  // namespace

TEST_F(Dialogs, MessageBoxButtonsIconsAndAnswers) {
    bkSetMessageBoxFunc(ScriptedBox);
    // buttons and icon pick the MB_ flags, and answer is what the box returns. The expected result
    // is 1 for yes/OK, 0 for no and -1 for cancel. In the last case, unknown codes 7 and -1 fall
    // back to MB_OK | MB_ICONINFORMATION, and an answer of 0 gives -1.
    struct Case {
        int buttons;
        int icon;
        UINT type;
        int answer;
        int result;
    } cases[] = {
        {3, 1, MB_YESNOCANCEL | MB_ICONQUESTION, IDYES, 1},
        {3, 1, MB_YESNOCANCEL | MB_ICONQUESTION, IDNO, 0},
        {3, 1, MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL, -1},
        {0, 2, MB_OK | MB_ICONSTOP, IDOK, 1},
        {1, 0, MB_OKCANCEL | MB_ICONINFORMATION, IDCANCEL, -1},
        {2, 1, MB_YESNO | MB_ICONQUESTION, IDNO, 0},
        {7, -1, MB_OK | MB_ICONINFORMATION, 0, -1},
    };
    for (const Case& c : cases) {
        g_Seen.answer = c.answer;
        EXPECT_EQ(BankMessageBox("Title", "Text", c.buttons, c.icon), c.result) << c.buttons;
        EXPECT_EQ(g_Seen.type, c.type) << c.buttons << " " << c.icon;
    }
    EXPECT_EQ(g_Seen.caption, "Title");
    EXPECT_EQ(g_Seen.text, "Text");
}

TEST_F(Dialogs, RealMessageBoxAnswersItsButtons) {
    struct Case {
        int button;
        int result;
    } cases[] = {{IDYES, 1}, {IDNO, 0}, {IDCANCEL, -1}};
    // Test programs run unattended; this one box is answered, so it is shown.
    _putenv("PLATTOR_NOBOX=");
    for (const Case& c : cases) {
        // #32770 is the window class of standard dialogs, message boxes included. Each iteration
        // builds a fresh Answerer, whose destructor waits for it before the next case.
        Answerer user("#32770", ClickButton, c.button);
        EXPECT_EQ(BankMessageBox("Real", "Go on?", 3, 1), c.result) << c.button;
    }
    _putenv("PLATTOR_NOBOX=1");
}

TEST_F(Dialogs, GetFileNameProposesThePreviousChoiceWithoutExtension) {
    bkSetFileDialogFunc(ScriptedDialog);
    // The asset path becomes the start folder with slashes turned into backslashes and the
    // trailing one dropped: "Z:/assets/root/" gives "Z:\assets\root".
    datAssetManager::SetPath("Z:/assets/root/");
    EXPECT_EQ(bkGetFileName("*.bfg", false, nullptr), nullptr);

    g_Seen.choice = "C:\\x\\a.bfg";
    const char* chosen = bkGetFileName("*.bfg", false, "Layouts");
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen, "C:\\x\\a.bfg");
    // With a description, the filter pairs it with the pattern. Without one, the pattern itself is
    // the description, as the "*.bmp" call below shows.
    EXPECT_EQ(g_Seen.filter,
              "Layouts" + NUL + "*.bfg" + NUL + "All Files" + NUL + "*.*" + NUL + NUL);
    EXPECT_EQ(g_Seen.startDir, "Z:\\assets\\root");
    EXPECT_EQ(g_Seen.maxFile, 128u);
    EXPECT_FALSE(g_Seen.save);
    EXPECT_EQ(g_Seen.flags, DWORD(OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY));

    g_Seen.choice = nullptr;
    EXPECT_EQ(bkGetFileName("*.bmp", true, nullptr), nullptr);
    // The previous choice "C:\x\a.bfg" is proposed without its extension, as "C:\x\a".
    EXPECT_EQ(g_Seen.fileOnEntry, "C:\\x\\a");
    EXPECT_EQ(g_Seen.filter, "*.bmp" + NUL + "*.bmp" + NUL + "All Files" + NUL + "*.*" + NUL + NUL);
    EXPECT_TRUE(g_Seen.save);

    // Here the only dot is in a folder name, so nothing is removed and the name is proposed whole.
    g_Seen.choice = "C:\\x.y\\name";
    bkGetFileName("*.bmp", true, nullptr);
    g_Seen.choice = nullptr;
    bkGetFileName("*.bmp", true, nullptr);
    EXPECT_EQ(g_Seen.fileOnEntry, "C:\\x.y\\name");
}

TEST_F(Dialogs, FileDialogStartsInTheCallersDirectory) {
    bkSetFileDialogFunc(ScriptedDialog);
    // A buffer naming a folder with a trailing slash gives "Z:\some\dir" as both the proposed name
    // and the start folder. nMaxFile equals the buffer size, 64.
    char buffer[64] = "Z:/some/dir/";
    g_Seen.choice = "Z:\\some\\dir\\b.pkg";
    EXPECT_TRUE(bkFileDialog(buffer, sizeof(buffer), "*.pkg", false, "Models"));
    EXPECT_EQ(g_Seen.fileOnEntry, "Z:\\some\\dir");
    EXPECT_EQ(g_Seen.startDir, "Z:\\some\\dir");
    EXPECT_EQ(g_Seen.maxFile, 64u);
    EXPECT_STREQ(buffer, "Z:\\some\\dir\\b.pkg");

    // "." is expanded to the full current directory for the start folder.
    char current[MAX_PATH] = ".";
    g_Seen.choice = nullptr;
    EXPECT_FALSE(bkFileDialog(current, sizeof(current), "*.pkg", true, nullptr));
    char dir[MAX_PATH];
    GetCurrentDirectoryA(sizeof(dir), dir);
    EXPECT_EQ(g_Seen.startDir, dir);

    // A current directory longer than the buffer is not written into it.
    char small[8] = ".";
    EXPECT_FALSE(bkFileDialog(small, sizeof(small), "*.pkg", true, nullptr));
    EXPECT_EQ(g_Seen.startDir, ".");
    EXPECT_EQ(g_Seen.maxFile, 8u);
}

// A buffer naming a folder gives the dialog its start, not a name: the name field starts empty.
// A cancel leaves the buffer as it was, a choice replaces it; a file, the last choice, is
// proposed in the name field.
TEST_F(Dialogs, FileDialogStartsInTheFolderWithAnEmptyName) {
    bkSetFileDialogFunc(ScriptedDialog);
    ASSERT_TRUE(CreateDirectoryA("city", nullptr));
    // The trailing backslash is dropped, no name is proposed, and after a cancel the buffer holds
    // ".\city".
    char buffer[MAX_PATH] = ".\\city\\";
    EXPECT_FALSE(bkFileDialog(buffer, sizeof(buffer), "*.lmap", true, nullptr));
    EXPECT_EQ(g_Seen.fileOnEntry, "");
    EXPECT_EQ(g_Seen.startDir, ".\\city");
    EXPECT_STREQ(buffer, ".\\city");

    std::string chosen = Here("city\\l.lmap");
    g_Seen.choice = chosen.c_str();
    EXPECT_TRUE(bkFileDialog(buffer, sizeof(buffer), "*.lmap", true, nullptr));
    EXPECT_EQ(g_Seen.fileOnEntry, "");
    EXPECT_STREQ(buffer, chosen.c_str());

    g_Seen.choice = nullptr;
    // Once the buffer holds a chosen file, that full path is passed as both the proposed name and
    // the start location.
    EXPECT_FALSE(bkFileDialog(buffer, sizeof(buffer), "*.lmap", true, nullptr));
    EXPECT_EQ(g_Seen.fileOnEntry, chosen);
    EXPECT_EQ(g_Seen.startDir, chosen);
    EXPECT_STREQ(buffer, chosen.c_str());
}

// The editor's dialogs start in "city" under the asset root, which may be the working folder
// (a bare name), "." or a full path: the real dialog opens in that folder, with no name typed.
TEST_F(Dialogs, RealFileDialogOpensInTheFolderItsBufferNames) {
    ASSERT_TRUE(CreateDirectoryA("city", nullptr));
    const std::string folder = Here("city");
    // Three spellings of the same folder: bare relative, dot-relative and absolute. All must open
    // in the absolute folder given by Here.
    for (const std::string& start : {std::string("city\\"), std::string(".\\city\\"), folder}) {
        SCOPED_TRACE(start);
        char buffer[MAX_PATH];
        snprintf(buffer, sizeof(buffer), "%s", start.c_str());
        g_Opened = Opened();
        {
            Answerer user("#32770", ReadFolderAndCancel, 0);
            EXPECT_FALSE(bkFileDialog(buffer, sizeof(buffer), "*.lmap", true, nullptr));
        }
        EXPECT_EQ(std::string(g_Opened.folder), folder);
        EXPECT_EQ(std::string(g_Opened.name), "");
    }
}

TEST_F(Dialogs, RealFileDialogsReturnTheChosenPath) {
    // Open uses OFN_FILEMUSTEXIST, so the file is created first. The save case names a file that
    // does not exist yet.
    WriteWholeFile("there.bfg", "1\n");
    std::string existing = Here("there.bfg");
    {
        Answerer user("#32770", ChooseFile, reinterpret_cast<uintptr_t>(existing.c_str()));
        const char* chosen = bkGetFileName("*.bfg", false, nullptr);
        ASSERT_NE(chosen, nullptr);
        EXPECT_STREQ(chosen, existing.c_str());
    }
    std::string fresh = Here("fresh.bfg");
    {
        Answerer user("#32770", ChooseFile, reinterpret_cast<uintptr_t>(fresh.c_str()));
        const char* chosen = bkGetFileName("*.bfg", true, nullptr);
        ASSERT_NE(chosen, nullptr);
        EXPECT_STREQ(chosen, fresh.c_str());
    }
    {
        // Clicking Cancel makes bkFileDialog return false.
        Answerer user("#32770", ClickButton, IDCANCEL);
        char buffer[MAX_PATH] = ".";
        EXPECT_FALSE(bkFileDialog(buffer, sizeof(buffer), "*.bfg", false, nullptr));
    }
}

TEST_F(Dialogs, PopupMenuItemsAndScriptedChoice) {
    bkSetTrackPopupFunc(ScriptedTrack);
    bkPopupMenu sub;
    sub.Create();
    // Judging by the checks below, the third argument marks an item checked, and false as the
    // fourth argument greys it.
    sub.AddItem("Inner", 21, false, true);
    bkPopupMenu menu;
    menu.Create();
    menu.AddItem("Checked", 11, true, true);
    menu.AddItem("Greyed", 12, false, false);
    menu.AddSeparator();
    menu.AddSubMenu("More", &sub, true);
    HMENU handle = menu.GetHandle();
    ASSERT_EQ(GetMenuItemCount(handle), 4);
    EXPECT_EQ(GetMenuItemID(handle, 0), 11u);
    EXPECT_TRUE(GetMenuState(handle, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(handle, 1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(handle, 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetSubMenu(handle, 3), sub.GetHandle());

    // Track(-1, -1) opens at the cursor position, and the owner reported is the active window.
    SetCursorPos(222, 333);
    g_Seen.answer = 12;
    EXPECT_EQ(menu.Track(-1, -1), 12);
    EXPECT_EQ(g_Seen.menu, handle);
    EXPECT_EQ(g_Seen.trackFlags, UINT(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON));
    EXPECT_EQ(g_Seen.at.x, 222);
    EXPECT_EQ(g_Seen.at.y, 333);
    EXPECT_EQ(g_Seen.owner, GetActiveWindow());
    menu.Track(40, 50);
    EXPECT_EQ(g_Seen.at.x, 40);
    EXPECT_EQ(g_Seen.at.y, 50);
    menu.Destroy();
    // Destroy frees the menu and forgets the handle.
    EXPECT_EQ(menu.GetHandle(), nullptr);
    EXPECT_FALSE(IsMenu(handle));
}

// Destroying a parent also destroys its submenus. The submenu wrappers end with null handles, so
// calling Destroy on them later cannot free a handle Windows has since reused.
TEST_F(Dialogs, SubMenusNeverOutliveOrDoubleFreeTheirHandles) {
    bkPopupMenu inner;
    inner.Create();
    bkPopupMenu sub;
    sub.Create();
    sub.AddSubMenu("Inner", &inner, true);
    bkPopupMenu menu;
    menu.Create();
    menu.AddItem("Item", 11, false, true);
    menu.AddSubMenu("Sub", &sub, true);
    HMENU handles[] = {menu.GetHandle(), sub.GetHandle(), inner.GetHandle()};
    menu.Destroy();
    EXPECT_EQ(sub.GetHandle(), nullptr);
    EXPECT_EQ(inner.GetHandle(), nullptr);
    for (HMENU handle : handles) {
        EXPECT_FALSE(IsMenu(handle));
    }
    // Destroying the forgotten submenus touches no menu made since.
    bkPopupMenu later;
    later.Create();
    sub.Destroy();
    inner.Destroy();
    EXPECT_TRUE(IsMenu(later.GetHandle()));

    // A submenu destroyed first leaves its parent.
    bkPopupMenu parent;
    parent.Create();
    // Destroying a submenu before its parent removes its entry from the parent, leaving 0 items.
    sub.Create();
    parent.AddSubMenu("Sub", &sub, true);
    ASSERT_EQ(GetMenuItemCount(parent.GetHandle()), 1);
    sub.Destroy();
    EXPECT_EQ(GetMenuItemCount(parent.GetHandle()), 0);
    HMENU parentHandle = parent.GetHandle();
    parent.Destroy();
    EXPECT_FALSE(IsMenu(parentHandle));
    later.Destroy();
}

TEST_F(Dialogs, RealPopupMenuOpensAtTheCursor) {
    bkPopupMenu menu;
    menu.Create();
    menu.AddItem("One", 11, false, true);
    menu.AddItem("Two", 12, false, true);
    menu.AddSeparator();
    menu.AddItem("Three", 13, false, true);
    SetCursorPos(200, 210);
    {
        // #32768 is the popup menu window class. The menu's top-left corner must sit at the
        // cursor, 200, 210.
        Answerer user("#32768", PressKeys, 2);
        EXPECT_EQ(menu.Track(-1, -1), 12);
        ASSERT_TRUE(user.Found());
        EXPECT_EQ(user.Rect().left, 200);
        EXPECT_EQ(user.Rect().top, 210);
    }
    {
        // With no Down presses, Escape closes the menu and Track returns 0.
        Answerer user("#32768", PressKeys, 0);
        EXPECT_EQ(menu.Track(-1, -1), 0);
    }
    menu.Destroy();
}

TEST_F(Dialogs, MenuBitmapsLoadFromTheAssets) {
    // A 1x1 24-bit bitmap file.
    const unsigned char bmp[58] = {
        'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
        40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x20, 0x40, 0x60, 0};
    ASSERT_TRUE(WriteWholeFile("tiny.bmp", std::string(reinterpret_cast<const char*>(bmp), 58)));
    // Loads by bare name, without the .bmp extension, from the tiny.bmp just written in the
    // scratch folder.
    HBITMAP bitmap = bkLoadMenuBitmap("tiny");
    ASSERT_NE(bitmap, nullptr);
    BITMAP info;
    GetObjectA(bitmap, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);

    bkPopupMenu menu;
    menu.Create();
    menu.AddBitmap(bitmap, 31, true, true);
    EXPECT_TRUE(GetMenuState(menu.GetHandle(), 0, MF_BYPOSITION) & MF_BITMAP);
    menu.Destroy();
    // The test deletes the bitmap itself once the menu that shows it is destroyed.
    DeleteObject(bitmap);
    // A name with no matching file gives nullptr.
    EXPECT_EQ(bkLoadMenuBitmap("missing"), nullptr);
}
