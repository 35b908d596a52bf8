#include "notify/CMyVisualManager.h"

CMyVisualManager::~CMyVisualManager() = default;
