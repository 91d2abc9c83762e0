// The application object and the module start-up. InitInstance runs from a second static in
// this same file, so it is ordered after theApp's construction.
#include "probe/dorvex_app.h"

BOOL CDorvexApp::InitInstance() {
  CWinApp::InitInstance();
  return TRUE;
}

CDorvexApp theApp;

namespace {
[[maybe_unused]] const BOOL g_module_started = theApp.InitInstance();
}  // namespace
