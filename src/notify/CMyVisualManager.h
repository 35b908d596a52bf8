// The program's visual manager, installed by start-up in place of the class library's
// default one. It keeps the Windows 7 look; the program shows none of the class library's
// caption bars.
//
// Thread: the UI thread.
#pragma once

#include "afx/Afx.h"

class CMyVisualManager : public CMFCVisualManagerWindows7 {
public:
    ~CMyVisualManager() override;
};
