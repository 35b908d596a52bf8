// The engine's reference-counting base. Every engine object and every handler the system
// implements derives from it virtually, so that an object implementing several engine
// interfaces has one count. Objects are held by CefRefPtr and destroyed by the Release
// that takes the count to zero.
//
// Thread: the count may be changed from any thread.
#pragma once

class CefBase {
public:
    virtual void AddRef() const = 0;
    // True when this call destroyed the object.
    virtual bool Release() const = 0;
    virtual bool HasOneRef() const = 0;

protected:
    virtual ~CefBase() = default;
};
