#include "win32/Windows.h"
#include "win32/win32u/Window.h"
