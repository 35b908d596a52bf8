#include <map>
#include "win32/Windows.h"
#include "afx/Afx.h"
