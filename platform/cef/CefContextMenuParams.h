// Where a context menu was asked for. The system reads nothing of it; it is passed
// through to the menu handler's calls.
#pragma once

#include "cef/CefBase.h"

class CefContextMenuParams : public virtual CefBase {};
