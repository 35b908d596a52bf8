#include "afx/CWnd.h"
#include "afx/Helper.h"
#include "afx/Attach.h"
