/*
 * Shows a tree of opaque program objects in a top-level window that holds a tree-view control, and
 * learns about each object only through the accessor callback. SetRoot rebuilds the control and
 * Fill walks the objects depth first, storing each object pointer as its item's parameter. The
 * parent window's procedure finds the view through the window's user data and passes selection and
 * right-click notifications to OnNotify. RemoveNode deletes every item whose parameter is the
 * given object. When the user closes the window, WM_DESTROY clears both handles, so the next
 * SetRoot makes new windows.
 */
#include "bank/bktreeview.h"

namespace {

void RegisterTreeClass(HINSTANCE module, WNDPROC procedure) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The background is a system colour index plus one, as a window class expects.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = bkTreeView::CLASS_NAME;
    // A second tree view finds the class registered already.
    RegisterClassExA(&windowClass);
}

// Reads back the lParam that Fill stored, which is the object pointer that the item shows.
void* NodeOfItem(HWND tree, HTREEITEM item) {
    TVITEMA data = {};
    data.mask = TVIF_PARAM;
    data.hItem = item;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    return reinterpret_cast<void*>(data.lParam);
}

// how is a TVGN_ code, and the result is null when no such item exists.
HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT how) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

bkTreeView::bkTreeView(const char* title, int x, int y, int width, int height)
    : m_Accessor(nullptr), m_Node(nullptr), m_Title(title ? title : ""), m_X(x), m_Y(y),
      m_Width(width), m_Height(height), m_Parent(nullptr), m_Tree(nullptr) {
    // Every construction registers the class. One class serves every view because the procedure
    // looks the view up in GWLP_USERDATA.
    RegisterTreeClass(GetModuleHandleA(nullptr), WindowProc);
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    CreateWindows();
}

bkTreeView::~bkTreeView() {
    if (m_Parent) {
        DestroyWindow(m_Parent);
    }
}

// Makes the parent only when there is none, either on the first call or after the user closed it.
// It always replaces the tree control, so SetRoot starts from an empty tree. m_Node is cleared
// because the items that could hold it are gone.
void bkTreeView::CreateWindows() {
    HINSTANCE module = GetModuleHandleA(nullptr);
    if (!m_Parent) {
        m_Parent = CreateWindowExA(WS_EX_TOOLWINDOW, CLASS_NAME, m_Title.c_str(),
                                   WS_OVERLAPPEDWINDOW | WS_VISIBLE, m_X, m_Y, m_Width, m_Height,
                                   nullptr, nullptr, module, nullptr);
        // This is set after creation, so messages sent during CreateWindowExA find no view and go
        // to DefWindowProcA.
        SetWindowLongPtrA(m_Parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        UpdateWindow(m_Parent);
        ShowWindow(m_Parent, SW_SHOW);
    }
    if (m_Tree) {
        DestroyWindow(m_Tree);
    }
    RECT client;
    // The tree fills the parent's client area, and later resizes follow it through WM_SIZE.
    GetClientRect(m_Parent, &client);
    m_Tree = CreateWindowExA(0, WC_TREEVIEWA, "",
                             WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | TVS_HASBUTTONS |
                                 TVS_HASLINES | TVS_LINESATROOT,
                             0, 0, client.right, client.bottom, m_Parent, nullptr, module,
                             nullptr);
    m_Node = nullptr;
}

// The accessor is stored before Fill needs it. A null root leaves the fresh tree empty.
void bkTreeView::SetRoot(bkTreeAccessor accessor, void* root) {
    m_Accessor = accessor;
    CreateWindows();
    if (root) {
        Fill(TVI_ROOT, root);
    }
}

void bkTreeView::SetTitle(const char* title) {
    m_Title = title ? title : "";
    if (m_Parent) {
        SetWindowTextA(m_Parent, m_Title.c_str());
    }
}

void bkTreeView::RemoveNode(void* node) {
    if (m_Node == node) {
        m_Node = nullptr;
    }
    if (m_Tree) {
        // The walk starts at the first root item, so a node shown in several places loses every
        // item.
        RemoveItems(NextItem(m_Tree, nullptr, TVGN_ROOT), node);
    }
}

// The next sibling is taken before an item goes, and a deleted item's children go with it.
void bkTreeView::RemoveItems(HTREEITEM item, void* node) {
    while (item) {
        HTREEITEM next = NextItem(m_Tree, item, TVGN_NEXT);
        if (NodeOfItem(m_Tree, item) == node) {
            SendMessageA(m_Tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
        } else {
            // Only items that stay are searched below.
            RemoveItems(NextItem(m_Tree, item, TVGN_CHILD), node);
        }
        item = next;
    }
}

// Inserts the node as the last child of parent, which keeps the accessor's order. It then recurses
// into each child, following the first-child and next-sibling answers until the accessor returns
// null. The recursion is as deep as the object tree.
void bkTreeView::Fill(HTREEITEM parent, void* node) {
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText =
        const_cast<char*>(reinterpret_cast<const char*>(m_Accessor(node, bkTreeLabel)));
    insert.item.lParam = reinterpret_cast<LPARAM>(node);
    HTREEITEM item = reinterpret_cast<HTREEITEM>(
        SendMessageA(m_Tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    void* child = reinterpret_cast<void*>(m_Accessor(node, bkTreeFirstChild));
    while (child) {
        Fill(item, child);
        child = reinterpret_cast<void*>(m_Accessor(child, bkTreeNextSibling));
    }
}

LRESULT bkTreeView::OnNotify(const NMHDR* header) {
    // Ignores notifications from other controls and any that arrive before SetRoot has given an
    // accessor.
    if (header->hwndFrom != m_Tree || !m_Accessor) {
        return 0;
    }
    if (header->code == TVN_SELCHANGEDA || header->code == TVN_SELCHANGEDW) {
        // The new item's parameter sits at the same place in both forms.
        const NMTREEVIEWA* change = reinterpret_cast<const NMTREEVIEWA*>(header);
        m_Node = reinterpret_cast<void*>(change->itemNew.lParam);
        // A null parameter is recorded in m_Node but is not passed to the accessor.
        if (m_Node) {
            m_Accessor(m_Node, bkTreeSelected);
        }
    } else if (header->code == NM_RCLICK) {
        TVHITTESTINFO hit = {};
        // NM_RCLICK carries no position, so the cursor's screen position is converted to tree
        // client coordinates for the hit test.
        GetCursorPos(&hit.pt);
        ScreenToClient(m_Tree, &hit.pt);
        HTREEITEM item = reinterpret_cast<HTREEITEM>(
            SendMessageA(m_Tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        // Clicks on buttons, indentation or empty space are ignored. On an item, m_Node follows
        // the right-click even though the item is not selected here.
        if (item && (hit.flags & TVHT_ONITEM)) {
            m_Node = NodeOfItem(m_Tree, item);
            m_Accessor(m_Node, bkTreeRightClicked);
        }
    }
    return 0;
}

LRESULT CALLBACK bkTreeView::WindowProc(HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
    // This is null until CreateWindows stores the view, and null again after WM_DESTROY, so those
    // messages go to DefWindowProcA.
    bkTreeView* view = reinterpret_cast<bkTreeView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (view) {
        switch (message) {
        case WM_SIZE:
            if (view->m_Tree) {
                // The lParam of WM_SIZE holds the new client width and height.
                MoveWindow(view->m_Tree, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            }
            return 0;
        case WM_DESTROY:
            // Child windows go with the parent, so both handles are cleared. The destructor then
            // has nothing to destroy, and SetRoot makes fresh windows.
            view->m_Parent = nullptr;
            view->m_Tree = nullptr;
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            return 0;
        case WM_NOTIFY:
            return view->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
        default:
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
