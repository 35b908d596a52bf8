#pragma once
#include "afx/CWnd.h"
