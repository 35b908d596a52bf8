#include "controller/CMySemaphore.h"

CMySemaphore::~CMySemaphore() = default;
