#pragma once
#include "win32/win32u/Window.h"
