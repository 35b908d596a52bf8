// The visual manager with the Windows 7 look.
//
// Thread: the UI thread.
#pragma once

#include "afx/CMFCVisualManager.h"

class CMFCVisualManagerWindows7 : public CMFCVisualManager {};
