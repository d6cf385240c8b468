/*
 * Gives a window's client object an accessible name and description through the in-process
 * annotation service. The service is created for each call and released before returning. Either
 * text may be null to leave that property as it is, and if the service cannot be created nothing
 * is set.
 */
#include "winapp/Accessibility.h"

#include <initguid.h>
// After initguid.h, so that the service's class and interface ids are defined here.
#include <oleacc.h>

namespace tto::winapp {

void DescribeForReaders(HWND control, const wchar_t* name, const wchar_t* description) {
  IAccPropServices* services = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
    return;
  }
  if (name != nullptr) {
    services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_NAME, name);
  }
  if (description != nullptr) {
    services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_DESCRIPTION, description);
  }
  services->Release();
}

}  // namespace tto::winapp
