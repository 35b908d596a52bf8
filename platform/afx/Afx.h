// The stand-in class library: everything the system uses of it, in one include.
#pragma once

#include "afx/AfxDefs.h"
#include "afx/AfxMessageBox.h"
#include "afx/AfxRegisterWndClass.h"
#include "afx/AfxSystemSupport.h"
#include "afx/AfxWinMain.h"
#include "afx/CCmdTarget.h"
#include "afx/CFrameWnd.h"
#include "afx/CMFCVisualManager.h"
#include "afx/CMFCVisualManagerWindows7.h"
#include "afx/CPtrList.h"
#include "afx/CWinApp.h"
#include "afx/CWnd.h"
#include "afx/MessageHandlers.h"
#include "afx/MessageMap.h"
#include "win32/Windows.h"
