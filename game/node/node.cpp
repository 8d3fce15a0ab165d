/*
 * Keeps a tree of nodes as linked child lists: each node holds its first child, its next sibling
 * and its parent, and every list edit walks a pointer to a link, so the head and inner links are
 * handled alike. The per-frame walks read the next sibling before calling into a child. Save and
 * Load build a parser named by ClassName, let the subclass declare its fields, and write or read
 * the file named by Directory and FileName; the bank buttons call them back. Destruction leaves
 * the scene tree, unlinks from the parent, then detaches the children without deleting them.
 */
#include "node/node.h"

#include <cstdio>
#include <cstring>

#include "bank/bank.h"
#include "data/parser.h"
#include "data/printer.h"

// Flag bits 0x1 and 0x2 start set, so a new node is ACTIVE and visited by Update and Draw; it
// starts with no sibling, child or parent.
ovNode::ovNode()
    : m_Flags(3), m_Next(nullptr), m_FirstChild(nullptr), m_Parent(nullptr) {}

// The scene tree and its banks go first, since their widgets point into this node; the parent then
// finds this node by position and unlinks it.
ovNode::~ovNode() {
    LeaveSceneTree();
    if (m_Parent) {
        m_Parent->RemoveChild(this);
    }
    // Children are only unlinked, each losing its parent and sibling links, so they can be adopted
    // again; none is deleted.
    RemoveAllChildren();
}

// The next child is taken first, so that a child may leave the list during its own call.
void ovNode::Update() {
    for (ovNode* child = m_FirstChild, *next = nullptr; child; child = next) {
        next = child->m_Next;
        if (child->m_Flags & ACTIVE) {
            child->Update();
        }
    }
}

void ovNode::Reset() {
    for (ovNode* child = m_FirstChild, *next = nullptr; child; child = next) {
        next = child->m_Next;
        child->Reset();
    }
}

// Every child gets the two values, active or not; the base node does nothing else with them.
void ovNode::Broadcast(uintptr_t a, uintptr_t b) {
    for (ovNode* child = m_FirstChild, *next = nullptr; child; child = next) {
        next = child->m_Next;
        child->Broadcast(a, b);
    }
}

void ovNode::Draw() {
    for (ovNode* child = m_FirstChild, *next = nullptr; child; child = next) {
        next = child->m_Next;
        if (!(child->m_Flags & ACTIVE)) {
            continue;
        }
        // The switch is this node's flag, not the child's: with DRAW_UPDATES set here every active
        // child gets Update, and its own children then follow Update's rules.
        if (m_Flags & DRAW_UPDATES) {
            child->Update();
        } else {
            child->Draw();
        }
    }
}

const char* ovNode::FileName() const {
    return m_Name ? m_Name.get() : "default";
}

// BeforeSave runs before the fields are declared, so a subclass can fill them from its live state
// first.
bool ovNode::Save() {
    BeforeSave();
    datParser parser(ClassName());
    DeclareFields(parser);
    return parser.Save(Directory(), FileName(), ClassName(), false);
}

bool ovNode::Load() {
    datParser parser(ClassName());
    DeclareFields(parser);
    if (!parser.Load(Directory(), FileName(), ClassName())) {
        return false;
    }
    AfterLoad();
    return true;
}

// The bank buttons drop the result of Save and Load.
void ovNode::SaveFromBank() {
    Save();
}

void ovNode::LoadFromBank() {
    Load();
}

void ovNode::AddWidgets(bkBank* bank) {
    char label[128];
    // snprintf cuts a long label at 127 characters; a node named "car" of class "ovNode" shows
    // "car.ovNode".
    snprintf(label, sizeof(label), "%s.%s", FileName(), ClassName());
    bank->AddButton(label);
    bank->AddButton("Save", datCallback(&ovNode::SaveFromBank, this));
    bank->AddButton("Load", datCallback(&ovNode::LoadFromBank, this));
}

// The old copy is freed first; a null name leaves the node unnamed, so GetName returns null and
// FileName gives "default". The size counts the terminator, so memcpy copies it too.
void ovNode::SetName(const char* name) {
    m_Name.reset();
    if (name) {
        size_t size = strlen(name) + 1;
        m_Name.reset(new char[size]);
        memcpy(m_Name.get(), name, size);
    }
}

// A node in another list would have its link rewritten and that list cut; a node above this
// one would make the walks go round for ever.
bool ovNode::CanAdopt(ovNode* node, const char* operation) const {
    if (node->m_Parent) {
        PrintError("ovNode::%s()- Node already parented", operation);
        return false;
    }
    // The walk starts at this node itself, so a node adopting itself is refused as well.
    for (const ovNode* above = this; above; above = above->m_Parent) {
        if (above == node) {
            PrintError("ovNode::%s()- Node would become its own descendant", operation);
            return false;
        }
    }
    return true;
}

bool ovNode::AddChild(ovNode* node) {
    if (!node) {
        PrintError("ovNode::AddChild()- N=0");
        return false;
    }
    if (!CanAdopt(node, "AddChild")) {
        return false;
    }
    // The walk ends at the tail's null link, appending the node; on an empty list that link is
    // m_FirstChild itself.
    ovNode** link = &m_FirstChild;
    while (*link) {
        link = &(*link)->m_Next;
    }
    *link = node;
    node->m_Next = nullptr;
    node->m_Parent = this;
    return true;
}

bool ovNode::InsertChild(int position, ovNode* node) {
    // Position 1 puts the node first and CountChildren()+1 appends: with 3 children, positions 1
    // to 4 pass. CanAdopt is tested last, so a bad position returns false without printing.
    if (!node || position < 1 || position > CountChildren() + 1 ||
        !CanAdopt(node, "InsertChild")) {
        return false;
    }
    ovNode** link = &m_FirstChild;
    // After position-1 steps the link is the pointer that holds the child now at that position, or
    // the tail's null.
    for (int i = 1; i < position; ++i) {
        link = &(*link)->m_Next;
    }
    node->m_Next = *link;
    *link = node;
    node->m_Parent = this;
    return true;
}

bool ovNode::RemoveChildAt(int position) {
    // Only a position naming an existing child passes; the removed node is fully detached, so
    // CanAdopt accepts it later.
    if (position < 1 || position > CountChildren()) {
        return false;
    }
    ovNode** link = &m_FirstChild;
    for (int i = 1; i < position; ++i) {
        link = &(*link)->m_Next;
    }
    ovNode* child = *link;
    *link = child->m_Next;
    child->m_Next = nullptr;
    child->m_Parent = nullptr;
    return true;
}

// Positions are counted as the list is walked; a node that is not a child, null included, gives
// false.
bool ovNode::RemoveChild(ovNode* node) {
    int position = 1;
    for (ovNode* child = m_FirstChild; child; child = child->m_Next, ++position) {
        if (child == node) {
            return RemoveChildAt(position);
        }
    }
    return false;
}

// Each pass takes the first child off, so the loop ends when the list is empty.
void ovNode::RemoveAllChildren() {
    while (m_FirstChild) {
        RemoveChildAt(1);
    }
}

ovNode* ovNode::GetChild(int position) const {
    ovNode* child = m_FirstChild;
    for (int i = 1; child && i < position; ++i) {
        child = child->m_Next;
    }
    return child;
}

// Null for a first child or an unparented node; otherwise the parent's list is walked from its
// head to the link that names this node.
ovNode* ovNode::GetPrevious() const {
    if (!m_Parent || m_Parent->m_FirstChild == this) {
        return nullptr;
    }
    ovNode* previous = m_Parent->m_FirstChild;
    while (previous && previous->m_Next != this) {
        previous = previous->m_Next;
    }
    return previous;
}

// Walks the whole list on each call; InsertChild and RemoveChildAt call it to check positions.
int ovNode::CountChildren() const {
    int count = 0;
    for (ovNode* child = m_FirstChild; child; child = child->m_Next) {
        ++count;
    }
    return count;
}

// Only the ACTIVE bit changes. With four children, position 3 clears it on children 1 and 2 and
// sets it on 3 and 4; position 1 or less activates all, one past the count deactivates all.
void ovNode::ActivateFrom(int position) {
    int at = 1;
    for (ovNode* child = m_FirstChild; child; child = child->m_Next, ++at) {
        if (at >= position) {
            child->m_Flags |= ACTIVE;
        } else {
            child->m_Flags &= ~ACTIVE;
        }
    }
}
