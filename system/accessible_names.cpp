#include "system/accessible_names.h"

#include <initguid.h>
#include <oleacc.h>

#include "system/com.h"

namespace sys {

void WindowsAccessibleNames::SetAccessibleName(HWND control, const std::wstring& name)
{
    // For this one call; on a thread that has COM already it only adds to the count.
    const ComApartment com;
    if (!com.Usable())
        return;
    UniqueCom<IAccPropServices> services;
    if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                  services.put_void())))
        return;
    // A failure leaves the control as it was: a screen reader still reads its value.
    if (services)
        services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                 name.c_str());
}

} // namespace sys
