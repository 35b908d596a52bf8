#include "win32/win32u/A.h"
#include "win32/win32u/B.h"
