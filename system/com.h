#pragma once
// COM on the user-interface thread, and ownership of the objects it makes.
#include <windows.h>
#include <objbase.h>

#include <utility>

namespace sys {

// A single-threaded apartment without OLE1 DDE, as the shell requires, for
// this object's lifetime. On a thread that has one already it only adds to
// CoInitializeEx's count.
class ComApartment {
public:
    ComApartment() noexcept : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment()
    {
        if (SUCCEEDED(result_))
            ::CoUninitialize();
    }
    // A thread in the other kind of apartment can still make objects.
    bool Usable() const noexcept { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

// One reference to a COM object, released when this is destroyed.
template <typename Interface>
class UniqueCom {
public:
    UniqueCom() noexcept = default;
    explicit UniqueCom(Interface* object) noexcept : object_(object) {}
    UniqueCom(const UniqueCom&) = delete;
    UniqueCom& operator=(const UniqueCom&) = delete;
    UniqueCom(UniqueCom&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    UniqueCom& operator=(UniqueCom&& other) noexcept
    {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ~UniqueCom() { reset(); }

    Interface* get() const noexcept { return object_; }
    Interface* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    void reset() noexcept
    {
        if (Interface* old = std::exchange(object_, nullptr))
            old->Release();
    }
    // The slot for a call's out-parameter: the object owned until now is
    // released first, and whatever the call returns is owned, even if it fails.
    Interface** put() noexcept
    {
        reset();
        return &object_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

private:
    Interface* object_ = nullptr;
};

} // namespace sys
