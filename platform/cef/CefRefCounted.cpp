#include "cef/CefRefCounted.h"

void CefRefCounted::AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }

bool CefRefCounted::Release() const {
    // acq_rel: every write made through other references happens before the delete.
    if (count_.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
    delete this;
    return true;
}

bool CefRefCounted::HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
