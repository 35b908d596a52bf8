#pragma once
#include "win32/kernel32/Files.h"
