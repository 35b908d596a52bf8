#include "afx/CMFCVisualManager.h"

namespace {

CMFCVisualManager* active = nullptr;

}  // namespace

CMFCVisualManager::CMFCVisualManager() { active = this; }

CMFCVisualManager::~CMFCVisualManager() {
    if (active == this) active = nullptr;
}

CMFCVisualManager* CMFCVisualManager::GetInstance() { return active; }
