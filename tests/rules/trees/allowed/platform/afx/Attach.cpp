#include "afx/Attach.h"
#include "afx/CWnd.h"
