#pragma once

#include "os/windows/Win32.h"

namespace tto::winapp {

// What screen readers and UI automation say of a control: its name and description, set
// through Windows' annotation service (Dynamic Annotation), so that the two buttons whose
// caption is "Aceptar" are told apart by their direction. Where the service is missing the
// control keeps its caption as its name.
void DescribeForReaders(HWND control, const wchar_t* name, const wchar_t* description);

}  // namespace tto::winapp
