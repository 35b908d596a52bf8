/*
 * Implements a doubly linked list of untyped pointers whose nodes come from arrays allocated in
 * blocks. NewNode takes a node from the free list, adding a block when that is empty, and FreeNode
 * returns it there; memory goes back only in RemoveAll. A POSITION is the node's address, and the
 * data pointed to is not deleted here.
 */
#include "afx/CPtrList.h"

CPtrList::CPtrList(int nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CPtrList::~CPtrList() { RemoveAll(); }

POSITION CPtrList::AddHead(void* newElement) {
    CNode* node = NewNode(nullptr, m_pNodeHead, newElement);
    if (m_pNodeHead) {
        m_pNodeHead->pPrev = node;
    } else {
        m_pNodeTail = node;
    }
    m_pNodeHead = node;
    return reinterpret_cast<POSITION>(node);
}

POSITION CPtrList::AddTail(void* newElement) {
    CNode* node = NewNode(m_pNodeTail, nullptr, newElement);
    if (m_pNodeTail) {
        m_pNodeTail->pNext = node;
    } else {
        m_pNodeHead = node;
    }
    m_pNodeTail = node;
    return reinterpret_cast<POSITION>(node);
}

void* CPtrList::GetHead() const { return m_pNodeHead ? m_pNodeHead->data : nullptr; }

// Null means an empty list or a stored null pointer; GetHeadPosition tells the two apart.
void* CPtrList::RemoveHead() {
    CNode* node = m_pNodeHead;
    if (!node) return nullptr;
    void* data = node->data;
    m_pNodeHead = node->pNext;
    if (m_pNodeHead) {
        m_pNodeHead->pPrev = nullptr;
    } else {
        m_pNodeTail = nullptr;
    }
    FreeNode(node);
    return data;
}

// Nodes live inside the blocks, so used and free ones vanish together and every POSITION becomes
// invalid.
void CPtrList::RemoveAll() {
    for (CNode* block : m_blocks) delete[] block;
    m_blocks.clear();
    m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
    m_nCount = 0;
}

POSITION CPtrList::GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }

void* CPtrList::GetNext(POSITION& rPosition) const {
    CNode* node = reinterpret_cast<CNode*>(rPosition);
    if (!node) return nullptr;
    // After the last element rPosition becomes null, which ends a caller's loop.
    rPosition = reinterpret_cast<POSITION>(node->pNext);
    return node->data;
}

CPtrList::CNode* CPtrList::NewNode(CNode* pPrev, CNode* pNext, void* data) {
    if (!m_pNodeFree) {
        m_blocks.push_back(nullptr);  // room first, so a failed allocation leaks nothing
        CNode* block = new CNode[static_cast<std::size_t>(m_nBlockSize)];
        m_blocks.back() = block;
        // Linking from the last node to the first leaves block[0] at the front, so a new block is
        // handed out in array order.
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            block[i].pNext = m_pNodeFree;
            m_pNodeFree = &block[i];
        }
    }
    CNode* node = m_pNodeFree;
    m_pNodeFree = node->pNext;
    node->pPrev = pPrev;
    node->pNext = pNext;
    node->data = data;
    ++m_nCount;
    return node;
}

void CPtrList::FreeNode(CNode* node) {
    node->pNext = m_pNodeFree;
    m_pNodeFree = node;
    --m_nCount;
}
