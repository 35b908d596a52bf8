#include "win32/session/DesktopLink.h"
