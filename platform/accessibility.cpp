#include "platform/accessibility.h"

#include <initguid.h>
#include <oleacc.h>

#include <memory>

namespace platform {

namespace {

// COM for the length of one call: a no-op count when the thread has it already.
class ComScope {
public:
    ComScope() noexcept : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope()
    {
        if (SUCCEEDED(result_))
            ::CoUninitialize();
    }
    // A thread in the other apartment kind can still create the object.
    bool usable() const noexcept { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

struct ReleaseCom {
    void operator()(IUnknown* object) const noexcept { object->Release(); }
};

} // namespace

void SetAccessibleName(HWND window, const std::wstring& name) noexcept
{
    const ComScope com;
    if (!com.usable())
        return;
    IAccPropServices* created = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                  reinterpret_cast<void**>(&created))))
        return;
    const std::unique_ptr<IAccPropServices, ReleaseCom> services(created);
    // A failure leaves the control as it was: a screen reader still reads its value.
    if (services)
        services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                 name.c_str());
}

} // namespace platform
