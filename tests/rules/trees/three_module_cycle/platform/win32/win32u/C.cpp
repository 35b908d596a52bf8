#include "win32/win32u/C.h"
#include "win32/win32u/A.h"
