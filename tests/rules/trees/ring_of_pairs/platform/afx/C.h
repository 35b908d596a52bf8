#pragma once
#include "A.h"
#include "B.h"
