// A doubly linked list of untyped pointers, as the class library keeps them. The list
// never owns what the pointers point to: whoever puts a pointer in decides who deletes it.
//
// Nodes are carved out of blocks of `nBlockSize` nodes; a removed node goes back to the
// list's free chain and is reused, and every block is freed by RemoveAll and by the
// destructor, so a queue that fills and drains allocates only when it grows.
//
// A POSITION names one node of this list and stays valid until that node is removed.
// Reading or removing at the head of an empty list gives null (the class library asserts
// there; a defined answer is kinder to callers that race their own checks).
//
// Thread: no lock of its own; a list shared between threads needs one (CPtrFIFO).
#pragma once

#include <cstddef>
#include <vector>

struct __POSITION;
using POSITION = __POSITION*;

class CPtrList {
public:
    explicit CPtrList(int nBlockSize = 10);
    ~CPtrList();
    CPtrList(const CPtrList&) = delete;
    CPtrList& operator=(const CPtrList&) = delete;

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    POSITION AddHead(void* newElement);
    POSITION AddTail(void* newElement);
    // The first pointer, or null when the list is empty.
    void* GetHead() const;
    // Takes the first pointer out of the list; null when the list is empty.
    void* RemoveHead();
    void RemoveAll();

    // Walking: GetHeadPosition gives null for an empty list; GetNext returns the pointer
    // at `rPosition` and moves it to the next node (null after the last).
    POSITION GetHeadPosition() const;
    void* GetNext(POSITION& rPosition) const;

private:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        void* data;
    };

    CNode* NewNode(CNode* pPrev, CNode* pNext, void* data);
    void FreeNode(CNode* node);

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    CNode* m_pNodeFree = nullptr;
    int m_nCount = 0;
    int m_nBlockSize;
    std::vector<CNode*> m_blocks;
};
