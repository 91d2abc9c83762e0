// CWinApp: the class library's application object, reduced to what a library module needs.
//
// A module holds one instance, constructed when the module is loaded; the module's start-up then
// calls InitInstance (see the module's own file for how it arranges that). Nothing else of the
// class library's application (message pumps, documents, windows) exists on this side.
#pragma once

#include <string>

#include "platform/win32/types.h"

class CWinApp {
 public:
  explicit CWinApp(LPCSTR app_name = nullptr) : app_name_(app_name ? app_name : "") {}
  virtual ~CWinApp() = default;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Start-up of the module's instance; TRUE lets the load proceed.
  virtual BOOL InitInstance() { return TRUE; }

  const std::string& app_name() const { return app_name_; }

 private:
  const std::string app_name_;
};
