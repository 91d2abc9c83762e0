// The five sibling libraries of one check: loaded by full path from one folder, every export
// the check uses resolved right after loading, all released together.
//
// A library that cannot be loaded, or an export it lacks, leaves its pointer NULL; the check
// tests each pointer before calling, so a missing piece delivers nothing and the check goes on.
#pragma once

#include <string>

#include "platform/broadband/exports.h"
#include "platform/win32/types.h"

struct SiblingExports {
  // Ulvane
  broadband::TextFn queryOS = nullptr;
  broadband::TextFn queryOSL = nullptr;
  broadband::TextFn queryOSSPVersion = nullptr;
  broadband::BoolFn isInstallBrowser = nullptr;
  broadband::IntFn getCPUGHZ = nullptr;
  broadband::DoubleFn GetMemory = nullptr;
  broadband::IntFn getAdapterCount = nullptr;
  broadband::IntFn netisconnect = nullptr;
  broadband::IntFn isDHCP = nullptr;
  broadband::TextFn getBrowerDefLink = nullptr;
  broadband::IntFn getPint = nullptr;
  broadband::CheckDnsFn CheckDns = nullptr;
  broadband::CheckWebFn CheckWeb = nullptr;
  broadband::TextFn getdefIEtype = nullptr;
  broadband::IeVersionFn getIEBBLX = nullptr;
  broadband::TextFn getIEDLFWQ = nullptr;
  broadband::NetInfoFn loadWKXX = nullptr;
  broadband::IntFn getviruswin7 = nullptr;
  broadband::IntFn getvirus = nullptr;
  broadband::IntFn getvirusKQwin7 = nullptr;
  broadband::IntFn getvirusKQ = nullptr;
  broadband::IntFn getFireWallSet = nullptr;
  broadband::TextFn getUSBXPZ = nullptr;
  broadband::TextFn getAdapterTypeRS = nullptr;
  // Quillon
  broadband::IntOutFn getFirewallState = nullptr;
  // Tessal
  broadband::EncryptFn GetEncryptWay = nullptr;
  // Morvid
  broadband::TextFn loadssid = nullptr;
  broadband::IntOutFn wifixh = nullptr;
};

// File name of a sibling library in its folder ("libUlvane.so" for "Ulvane").
std::string SiblingFileName(const char* library);

class SiblingLibraries {
 public:
  // Loads Ulvane, Kestrin, Morvid, Tessal and Quillon, in that order, from `folder` (a full
  // path), and resolves the exports. Never fails: what is missing stays NULL.
  explicit SiblingLibraries(const std::string& folder);
  // Releases every library that was loaded.
  ~SiblingLibraries();
  SiblingLibraries(const SiblingLibraries&) = delete;
  SiblingLibraries& operator=(const SiblingLibraries&) = delete;

  const SiblingExports& exports() const { return exports_; }

 private:
  HMODULE ulvane_ = nullptr;
  HMODULE kestrin_ = nullptr;
  HMODULE morvid_ = nullptr;
  HMODULE tessal_ = nullptr;
  HMODULE quillon_ = nullptr;
  SiblingExports exports_;
};
