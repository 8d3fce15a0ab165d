/*
 * Tests the scene tree window that ovNode::ShowSceneTree opens, using real Win32 windows under the
 * windows bank manager. The fixture works in a scratch directory that has a tune folder, replaces
 * the popup menu with AnswerMenu so a test chooses the menu answer in advance, and builds a root
 * node with two children, one of them unnamed. Helpers walk tree-view items with TVM_GETNEXTITEM,
 * read their labels and right-click them by posting mouse messages. Pump drains the message queue
 * so each posted message has been handled before the checks run.
 */
#include "node/node.h"

#include <direct.h>
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bank/bkmgr.h"
#include "bank/bktreeview.h"
#include "bank/bkwinbank.h"
#include "bank/bkwinmgr.h"
#include "bank/dialogseam.h"
#include "data/asset.h"
#include "tests/support/console.h"
#include "tests/support/scratch.h"

namespace {

// Handles every queued message, so posted clicks and the work they start finish before the caller
// goes on.
void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

class Tuned : public ovNode {
public:
    const char* ClassName() override { return "ovTuned"; }
};

// The scripted answer to the popup menu, and what the menu offered.
int g_Answer = 0;
std::string g_Offered;

// Logs the first item's text and command ID, then returns g_Answer as the chosen command; 0 means
// the menu was dismissed.
int AnswerMenu(HMENU menu, UINT, int, int, HWND) {
    char text[64] = "";
    GetMenuStringA(menu, 0, text, sizeof(text), MF_BYPOSITION);
    g_Offered += std::string(text) + " " + std::to_string(GetMenuItemID(menu, 0)) + ";";
    return g_Answer;
}

HWND SceneTree() {
    return FindWindowA(bkTreeView::CLASS_NAME, "Scene Tree");
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT how) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

std::string Label(HWND tree, HTREEITEM item) {
    char text[64] = "";
    TVITEMA data = {};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = sizeof(text);
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    return text;
}

void RightClick(HWND tree, HTREEITEM item) {
    RECT rect = {};
    // TVM_GETITEMRECT takes the item handle in the RECT's first bytes and overwrites it with the
    // rectangle. TRUE asks for the text area only.
    memcpy(&rect, &item, sizeof(item));
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    POINT point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    POINT screen = point;
    ClientToScreen(tree, &screen);
    // The cursor is moved to the same point that the posted messages carry.
    SetCursorPos(screen.x, screen.y);
    PostMessageA(tree, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(point.x, point.y));
    PostMessageA(tree, WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    Pump();
}

class SceneTreeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests run in the scratch root, so files the banks save land in its tune folder.
        // TearDown returns to m_Home.
        _getcwd(m_Home, sizeof(m_Home));
        _chdir(m_Scratch.Root().c_str());
        CreateDirectoryA("tune", nullptr);
        bkManager::CreateInstance(bkWinManager::Create);
        m_Previous = bkSetTrackPopupFunc(AnswerMenu);
        g_Offered.clear();
        m_Root.SetName("world");
        m_Root.AddChild(&m_Wheel);
        m_Root.AddChild(&m_Nameless);
        // wheel is named after it is added, and m_Nameless is never named.
        m_Wheel.SetName("wheel");
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the menu hook, the window, the manager, then a pump for
        // messages left by their destruction.
        bkSetTrackPopupFunc(m_Previous);
        if (HWND window = SceneTree()) {
            DestroyWindow(window);
        }
        bkManager::DeleteInstance();
        Pump();
        _chdir(m_Home);
    }

    ConsoleCapture m_Console;
    ScratchDir m_Scratch;
    char m_Home[MAX_PATH];
    bkTrackPopupFunc m_Previous = nullptr;
    Tuned m_Root;
    Tuned m_Wheel;
    ovNode m_Nameless;
};

TEST_F(SceneTreeWindow, ShowsTheNodesAndOpensABankForOne) {
    m_Root.ShowSceneTree();
    HWND window = SceneTree();
    ASSERT_NE(window, nullptr);
    RECT rect;
    GetWindowRect(window, &rect);
    // The window opens at (100, 300) and is 200 wide and 300 high.
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 300);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 300);
    HWND tree = FindWindowExA(window, nullptr, WC_TREEVIEWA, nullptr);
    ASSERT_NE(tree, nullptr);
    HTREEITEM root = Next(tree, nullptr, TVGN_ROOT);
    HTREEITEM wheel = Next(tree, root, TVGN_CHILD);
    HTREEITEM nameless = Next(tree, wheel, TVGN_NEXT);
    EXPECT_EQ(Label(tree, root), "ovTuned: world");
    EXPECT_EQ(Label(tree, wheel), "ovTuned: wheel");
    // A named node's label is its class and name; an unnamed node shows its class alone.
    EXPECT_EQ(Label(tree, nameless), "ovNode");
    // Expanded so the child items are visible and have a rectangle to click.
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    Pump();

    // Dismissing the menu opens nothing; choosing "Open Bank..." adds a closed bank.
    bkManager* manager = bkManager::GetInstance();
    uint32_t banks = manager->NumBanks;
    g_Answer = 0;
    RightClick(tree, wheel);
    // The menu offers one item, "Open Bank..." with ID 1, and answering 0 adds no bank.
    EXPECT_EQ(g_Offered, "Open Bank... 1;");
    EXPECT_EQ(manager->NumBanks, banks);
    g_Answer = 1;
    RightClick(tree, wheel);
    ASSERT_EQ(manager->NumBanks, banks + 1);
    bkWinBank* bank = static_cast<bkWinBank*>(manager->FindBank("ovTuned: wheel"));
    ASSERT_NE(bank, nullptr);
    EXPECT_FALSE(bank->IsOpen());
    HWND bankWindow = bank->GetWindow();
    RECT bankRect;
    GetWindowRect(bankWindow, &bankRect);
    EXPECT_EQ(bankRect.left, 100);
    EXPECT_EQ(bankRect.top, 100);
    // The bank's label is name.class, the name of the file under tune that Save writes.
    EXPECT_NE(FindWindowExA(bankWindow, nullptr, "static", "wheel.ovTuned"), nullptr);
    HWND save = FindWindowExA(bankWindow, nullptr, "button", "Save");
    ASSERT_NE(save, nullptr);
    EXPECT_NE(FindWindowExA(bankWindow, save, "button", "Load"), nullptr);

    // Its Save button writes the node's file.
    SendMessageA(save, BM_CLICK, 0, 0);
    Pump();
    EXPECT_TRUE(FileExists("tune\\wheel.ovTuned"));

    // A second bank for the same node: both exist, with the duplicate-name error.
    m_Console.Take();
    // g_Answer is still 1, so this opens a second bank with the same name; both banks are kept and
    // the duplicate is reported.
    RightClick(tree, wheel);
    EXPECT_EQ(manager->NumBanks, banks + 2);
    EXPECT_NE(m_Console.Take().find("Duplicate bank name! (ovTuned: wheel)"), std::string::npos);

    // The nameless node's label names the file it uses.
    RightClick(tree, nameless);
    bank = static_cast<bkWinBank*>(manager->FindBank("ovNode"));
    ASSERT_NE(bank, nullptr);
    // An unnamed node uses "default" as its file name.
    EXPECT_NE(FindWindowExA(bank->GetWindow(), nullptr, "static", "default.ovNode"), nullptr);
}

// The window's items and the banks' buttons point at the node: a node that goes takes its
// item (with the items under it) and every bank opened for it, and leaves the rest.
TEST_F(SceneTreeWindow, ADestroyedNodeTakesItsItemAndItsBanksWithIt) {
    Tuned leaf;
    leaf.SetName("leaf");
    std::unique_ptr<Tuned> spare(new Tuned);
    spare->SetName("spare");
    spare->AddChild(&leaf);
    m_Wheel.AddChild(spare.get());
    m_Root.ShowSceneTree();
    HWND tree = FindWindowExA(SceneTree(), nullptr, WC_TREEVIEWA, nullptr);
    ASSERT_NE(tree, nullptr);
    // Five items: world, wheel, the unnamed node, spare and leaf.
    ASSERT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 5);
    HTREEITEM root = Next(tree, nullptr, TVGN_ROOT);
    HTREEITEM wheel = Next(tree, root, TVGN_CHILD);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(wheel));
    Pump();
    HTREEITEM spareItem = Next(tree, wheel, TVGN_CHILD);
    ASSERT_EQ(Label(tree, spareItem), "ovTuned: spare");

    bkManager* manager = bkManager::GetInstance();
    g_Answer = 1;
    RightClick(tree, wheel);
    // Counted after the wheel's bank is open, so banks includes it and only the two banks for
    // spare are expected to go.
    uint32_t banks = manager->NumBanks;
    RightClick(tree, spareItem);
    RightClick(tree, spareItem);
    ASSERT_EQ(manager->NumBanks, banks + 2);
    m_Console.Take();

    // Destroying spare removes its item and leaf's, removes both its banks, and clears leaf's
    // parent, while leaf itself lives on.
    spare.reset();
    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Next(tree, wheel, TVGN_CHILD), nullptr);
    EXPECT_EQ(manager->NumBanks, banks);
    EXPECT_EQ(manager->FindBank("ovTuned: spare"), nullptr);
    // No widget in the first bank refers to spare either.
    EXPECT_EQ(bkFindWidget(manager->Banks[0], "ovTuned: spare"), nullptr);
    EXPECT_NE(manager->FindBank("ovTuned: wheel"), nullptr);
    EXPECT_EQ(leaf.GetParent(), nullptr);
    // The banks left are refreshed (the first refresh also looks for a layout file).
    manager->Update();
    Pump();
    m_Console.Take();

    // What is left still opens banks.
    RightClick(tree, Next(tree, wheel, TVGN_NEXT));
    EXPECT_NE(manager->FindBank("ovNode"), nullptr);
    EXPECT_EQ(m_Console.Take(), "");
}

TEST_F(SceneTreeWindow, OpeningABankWithoutABankManagerIsRefused) {
    m_Root.ShowSceneTree();
    HWND tree = FindWindowExA(SceneTree(), nullptr, WC_TREEVIEWA, nullptr);
    // The manager goes while the window stays open. The menu is still offered, but choosing it
    // only prints an error.
    bkManager::DeleteInstance();
    m_Console.Take();
    g_Answer = 1;
    RightClick(tree, Next(tree, nullptr, TVGN_ROOT));
    EXPECT_EQ(g_Offered, "Open Bank... 1;");
    EXPECT_EQ(m_Console.Take(),
              "Error: ovNode: no bank manager to open the bank 'ovTuned: world' in\n");
}

TEST_F(SceneTreeWindow, ComesBackAfterTheUserClosedIt) {
    m_Root.ShowSceneTree();
    // Closing the window destroys it, and ShowSceneTree then makes a new one rooted at the calling
    // node.
    SendMessageA(SceneTree(), WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(SceneTree(), nullptr);
    m_Wheel.ShowSceneTree();
    HWND window = SceneTree();
    ASSERT_NE(window, nullptr);
    HWND tree = FindWindowExA(window, nullptr, WC_TREEVIEWA, nullptr);
    // Only wheel appears, since it has no children in this test.
    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(Label(tree, Next(tree, nullptr, TVGN_ROOT)), "ovTuned: wheel");
}

}  // namespace
