// CDorvexApp: the probe module's application object. It only starts the class library for the
// module; it plays no part in the check.
#pragma once

#include "platform/win32/winapp.h"

class CDorvexApp : public CWinApp {
 public:
  CDorvexApp() = default;
  BOOL InitInstance() override;
};

// The module's single instance, constructed at load, destroyed at unload.
extern CDorvexApp theApp;
