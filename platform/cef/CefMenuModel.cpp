/*
 * Keeps the menu's items in the order they were added; a lookup past the end gets a fallback value
 * instead of reading outside the vector.
 */
#include "cef/CefMenuModel.h"

bool CefMenuModel::Clear() {
    items_.clear();
    return true;
}

bool CefMenuModel::AddItem(int command_id, const CefString& label) {
    items_.push_back({command_id, label});
    return true;
}

int CefMenuModel::GetCommandIdAt(std::size_t index) const {
    return index < items_.size() ? items_[index].commandId : -1;
}

CefString CefMenuModel::GetLabelAt(std::size_t index) const {
    return index < items_.size() ? items_[index].label : CefString();
}
