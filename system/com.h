#pragma once
// COM on the user-interface thread, and ownership of the objects it makes.
#include <windows.h>
#include <objbase.h>

#include <memory>

namespace platform {

// A single-threaded apartment without OLE1 DDE, as the shell requires, held
// while this lives. On a thread that has one already it only counts.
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

struct ComRelease {
    void operator()(IUnknown* object) const noexcept { object->Release(); }
};

template <typename Interface>
using UniqueCom = std::unique_ptr<Interface, ComRelease>;

} // namespace platform
