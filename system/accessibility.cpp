#include "system/accessibility.h"

#include <initguid.h>
#include <oleacc.h>

#include "system/com.h"

namespace platform {

void SetAccessibleName(HWND window, const std::wstring& name) noexcept
{
    // For the length of one call: a count only when the thread has COM already.
    const ComApartment com;
    if (!com.Usable())
        return;
    IAccPropServices* created = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                  reinterpret_cast<void**>(&created))))
        return;
    const UniqueCom<IAccPropServices> services(created);
    // A failure leaves the control as it was: a screen reader still reads its value.
    if (services)
        services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                 name.c_str());
}

} // namespace platform
