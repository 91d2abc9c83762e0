// Loading by full path only: a bare name would let the loader search the library path, so a
// library planted elsewhere could be run inside the host.
#include "probe/siblings.h"

#include "platform/win32/library.h"

namespace {

// Loads the five libraries from one folder and fills the table of function pointers the check
// calls through. The constructor first gets the handles from Load, then has Resolve look up each
// export by name, with the pointer type taken from the field it fills. The destructor gives the
// handles back, so pointers taken from exports() must not be called once the object is gone.
template <typename Fn>
void Resolve(HMODULE module, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(GetProcAddress(module, name));
}

HMODULE Load(const std::string& folder, const char* library) {
  // An empty folder would otherwise turn into a path at the file system root, such as
  // "/libUlvane.so". The check also makes path.back() below valid, as that needs a non-empty
  // string.
  if (folder.empty()) return nullptr;
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += SiblingFileName(library);
  return LoadLibraryA(path.c_str());
}

}  // namespace

std::string SiblingFileName(const char* library) {
  return std::string("lib") + library + ".so";
}

SiblingLibraries::SiblingLibraries(const std::string& folder) {
  ulvane_ = Load(folder, "Ulvane");
  kestrin_ = Load(folder, "Kestrin");
  morvid_ = Load(folder, "Morvid");
  tessal_ = Load(folder, "Tessal");
  quillon_ = Load(folder, "Quillon");

  SiblingExports& e = exports_;
  HMODULE u = ulvane_;
  // GetProcAddress matches names exactly, including case, so the odd spellings below have to stay
  // as they are.
  Resolve(u, "queryOS", e.queryOS);
  Resolve(u, "queryOSL", e.queryOSL);
  Resolve(u, "queryOSSPVersion", e.queryOSSPVersion);
  Resolve(u, "isInstallBrowser", e.isInstallBrowser);
  Resolve(u, "getCPUGHZ", e.getCPUGHZ);
  Resolve(u, "GetMemory", e.GetMemory);
  Resolve(u, "getAdapterCount", e.getAdapterCount);
  Resolve(u, "netisconnect", e.netisconnect);
  Resolve(u, "isDHCP", e.isDHCP);
  Resolve(u, "getBrowerDefLink", e.getBrowerDefLink);
  Resolve(u, "getPint", e.getPint);
  Resolve(u, "CheckDns", e.CheckDns);
  Resolve(u, "CheckWeb", e.CheckWeb);
  Resolve(u, "getdefIEtype", e.getdefIEtype);
  Resolve(u, "getIEBBLX", e.getIEBBLX);
  Resolve(u, "getIEDLFWQ", e.getIEDLFWQ);
  Resolve(u, "loadWKXX", e.loadWKXX);
  Resolve(u, "getviruswin7", e.getviruswin7);
  Resolve(u, "getvirus", e.getvirus);
  Resolve(u, "getvirusKQwin7", e.getvirusKQwin7);
  Resolve(u, "getvirusKQ", e.getvirusKQ);
  Resolve(u, "getFireWallSet", e.getFireWallSet);
  Resolve(u, "getUSBXPZ", e.getUSBXPZ);
  Resolve(u, "getAdapterTypeRS", e.getAdapterTypeRS);
  Resolve(quillon_, "getFirewallState", e.getFirewallState);
  Resolve(tessal_, "GetEncryptWay", e.GetEncryptWay);
  Resolve(morvid_, "loadssid", e.loadssid);
  Resolve(morvid_, "wifixh", e.wifixh);
}

SiblingLibraries::~SiblingLibraries() {
  // Copying is deleted in the class, so no second object can release the same handles.
  for (HMODULE m : {ulvane_, kestrin_, morvid_, tessal_, quillon_}) {
    if (m != nullptr) FreeLibrary(m);
  }
}
