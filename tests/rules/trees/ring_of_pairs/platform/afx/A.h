#pragma once
#include "B.h"
#include "C.h"
