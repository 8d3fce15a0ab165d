// The "Scene Tree" window of a node tree, the banks it opens for nodes, and their end with
// the node.
#include <cstdio>
#include <memory>

#include "bank/bkmgr.h"
#include "bank/bktreeview.h"
#include "bank/popupmenu.h"
#include "data/printer.h"
#include "node/node.h"

namespace {

const int OpenBankId = 1;

// The one "Scene Tree" window, and the label that the tree control copies at each insert.
std::unique_ptr<bkTreeView> sSceneTree;
char sLabel[128];

// "Class", or "Class: name".
void MakeLabel(ovNode* node, char* label, int size) {
    if (node->GetName()) {
        snprintf(label, size, "%s: %s", node->ClassName(), node->GetName());
    } else {
        snprintf(label, size, "%s", node->ClassName());
    }
}

// A bank the manager still holds; one it destroyed with itself is gone.
bool IsListed(const bkManager* manager, const bkBank* bank) {
    for (uint32_t i = 0; manager && i < manager->NumBanks; ++i) {
        if (manager->Banks[i] == bank) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ovNode::OfferBank() {
    bkPopupMenu menu;
    menu.Create();
    menu.AddItem("Open Bank...", OpenBankId, false, true);
    int chosen = menu.Track(-1, -1);
    menu.Destroy();
    if (chosen != OpenBankId) {
        return;
    }
    char label[128];
    MakeLabel(this, label, sizeof(label));
    bkManager* manager = bkManager::Instance;
    if (!manager) {
        PrintError("ovNode: no bank manager to open the bank '%s' in", label);
        return;
    }
    bkBank* bank = manager->AddBank(label, 100, 100, true);
    m_Banks.push_back(bank);
    AddWidgets(bank);
}

void ovNode::LeaveSceneTree() {
    if (sSceneTree) {
        sSceneTree->RemoveNode(this);
    }
    for (bkBank* bank : m_Banks) {
        if (IsListed(bkManager::Instance, bank)) {
            bkManager::Instance->DestroyBank(bank);
        }
    }
    m_Banks.clear();
}

uintptr_t ovNode::AccessSceneTree(void* data, int what) {
    ovNode* node = static_cast<ovNode*>(data);
    switch (what) {
    case bkTreeLabel:
        MakeLabel(node, sLabel, sizeof(sLabel));
        return reinterpret_cast<uintptr_t>(sLabel);
    case bkTreeFirstChild:
        return reinterpret_cast<uintptr_t>(node->GetChild(1));
    case bkTreeNextSibling:
        return reinterpret_cast<uintptr_t>(node->GetNext());
    case bkTreeRightClicked:
        node->OfferBank();
        return 0;
    default:
        return 0;
    }
}

void ovNode::ShowSceneTree() {
    if (!sSceneTree) {
        sSceneTree.reset(new bkTreeView("Scene Tree", 100, 300, 200, 300));
    }
    sSceneTree->SetRoot(AccessSceneTree, this);
}
