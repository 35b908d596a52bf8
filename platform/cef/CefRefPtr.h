// A counted reference to an engine object: holding one keeps the object alive. Copying
// takes a reference, destruction and reassignment give it back; a moved-from reference is
// empty. Converts from references to derived types, as pointers do.
//
// Thread: one CefRefPtr is not to be used by two threads at once; distinct references to
// one object may live on different threads.
#pragma once

#include <cstddef>
#include <utility>

template <class T>
class CefRefPtr {
public:
    CefRefPtr() = default;
    CefRefPtr(std::nullptr_t) {}
    // Takes a reference to `object` (an object fresh from new has none yet).
    CefRefPtr(T* object) : object_(object) {
        if (object_) object_->AddRef();
    }
    CefRefPtr(const CefRefPtr& other) : CefRefPtr(other.object_) {}
    CefRefPtr(CefRefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    CefRefPtr(const CefRefPtr<U>& other) : CefRefPtr(other.get()) {}
    template <class U>
    CefRefPtr(CefRefPtr<U>&& other) noexcept : object_(other.release()) {}

    ~CefRefPtr() {
        if (object_) object_->Release();
    }

    CefRefPtr& operator=(CefRefPtr other) noexcept {
        swap(other);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    void swap(CefRefPtr& other) noexcept { std::swap(object_, other.object_); }

    friend bool operator==(const CefRefPtr& a, const CefRefPtr& b) {
        return a.object_ == b.object_;
    }
    friend bool operator==(const CefRefPtr& a, std::nullptr_t) { return a.object_ == nullptr; }

private:
    template <class U>
    friend class CefRefPtr;

    // Gives up the reference without releasing it; the caller now owns that reference.
    T* release() { return std::exchange(object_, nullptr); }

    T* object_ = nullptr;
};
