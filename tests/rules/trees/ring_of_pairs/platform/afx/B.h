#pragma once
#include "A.h"
#include "C.h"
