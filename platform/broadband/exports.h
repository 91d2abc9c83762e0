// The exports of the broadband application's five sibling libraries, as the probe calls them.
//
// One header for both sides: the doubles in this folder define these functions, the probe takes
// their addresses by name and calls them through the pointer types below. Text results are
// written NUL-terminated into caller-owned buffers of the fixed sizes named here; the exports
// get no size argument, so a writer must never exceed them.
#pragma once

#include <cstdint>

namespace broadband {

inline constexpr int kTextBytes = 256;      // every general text buffer
inline constexpr int kShortTextBytes = 17;  // the three short texts of loadWKXX
inline constexpr int kEncryptBytes = 120;   // first text of GetEncryptWay
inline constexpr int kKeyTypeBytes = 100;   // second text of GetEncryptWay

// Ulvane
using TextFn = void (*)(char* out);                  // queryOS, queryOSL, getUSBXPZ, ...
using BoolFn = bool (*)();                           // isInstallBrowser
using IntFn = std::int32_t (*)();                    // getCPUGHZ, getAdapterCount, ...
using DoubleFn = double (*)();                       // GetMemory
using CheckDnsFn = bool (*)(std::int32_t);           // CheckDns
using CheckWebFn = bool (*)(const char* address);    // CheckWeb
using IeVersionFn = void (*)(const char* ie_type, char* out);  // getIEBBLX
using NetInfoFn = void (*)(char* text, char* ip, char* mask, char* gateway);  // loadWKXX
// Quillon getFirewallState, Morvid wifixh
using IntOutFn = void (*)(std::int32_t* value);
// Tessal
using EncryptFn = void (*)(char* encrypt, char* key_type);  // GetEncryptWay

}  // namespace broadband

extern "C" {
// Ulvane
void queryOS(char* out);
void queryOSL(char* out);
void queryOSSPVersion(char* out);
bool isInstallBrowser();
std::int32_t getCPUGHZ();
double GetMemory();
std::int32_t getAdapterCount();
std::int32_t netisconnect();
std::int32_t isDHCP();
void getBrowerDefLink(char* out);
std::int32_t getPint();
bool CheckDns(std::int32_t flags);
bool CheckWeb(const char* address);
void getdefIEtype(char* out);
void getIEBBLX(const char* ie_type, char* out);
void getIEDLFWQ(char* out);
void loadWKXX(char* text, char* ip, char* mask, char* gateway);
std::int32_t getviruswin7();
std::int32_t getvirus();
std::int32_t getvirusKQwin7();
std::int32_t getvirusKQ();
std::int32_t getFireWallSet();
void getUSBXPZ(char* out);
void getAdapterTypeRS(char* out);
std::int32_t getUSBCount();
// Kestrin
std::int32_t GetModemSync();
std::int32_t GetModemRate();
void GetModemVersion(char* out);
// Morvid
void loadssid(char* out);
void wifixh(std::int32_t* level);
// Tessal
void GetEncryptWay(char* encrypt, char* key_type);
// Quillon
void getFirewallState(std::int32_t* state);
}
