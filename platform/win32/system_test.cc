// Library loading, version, module name and local time: the Windows answers the probe relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/library.h"
#include "platform/win32/localtime.h"
#include "platform/win32/module.h"
#include "platform/win32/setting.h"
#include "platform/win32/version.h"

namespace {

// Exercises the Windows-shaped calls against state the tests control: fake libraries registered
// under paths, a pinned version setting and a pinned clock. These live in process-wide tables, so
// the tests that set them also take them back before they end. Handles follow the same discipline,
// with each successful load paired with a free. The real libc, the executable's own name and the
// system clock cover the paths that a fake or a pin would bypass.
int FakeAnswer() { return 42; }

TEST(Library, NullOrForeignHandleHasNoExports) {
  // glibc's dlsym(NULL, ...) would find this process's own symbols; ours must not.
  EXPECT_EQ(GetProcAddress(nullptr, "malloc"), nullptr);
  // A non-null address that was never handed out. The lookup compares the pointer without reading
  // through it, so any object will do.
  int not_a_module = 0;
  EXPECT_EQ(GetProcAddress(&not_a_module, "malloc"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_FALSE(FreeLibrary(&not_a_module));
}

TEST(Library, BareNamesAndMissingFilesDoNotLoad) {
  EXPECT_EQ(LoadLibraryA("libc.so.6"), nullptr);  // would be found by search
  EXPECT_EQ(LoadLibraryA("/nonexistent/libUlvane.so"), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST(Library, FakeModuleAnswersFromItsTableAndIsCounted) {
  win32::RegisterFakeLibrary("/fake/libX.so",
                             {{"answer", reinterpret_cast<FARPROC>(&FakeAnswer)}});
  // The count covers the whole process, so the test compares with its starting value and does not
  // assume zero.
  int before = win32::OpenLibraryCount();
  HMODULE m = LoadLibraryA("/fake/libX.so");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(win32::OpenLibraryCount(), before + 1);
  auto fn = reinterpret_cast<int (*)()>(GetProcAddress(m, "answer"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 42);
  EXPECT_EQ(GetProcAddress(m, "missing"), nullptr);
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_FALSE(FreeLibrary(m));  // a freed handle is no longer ours
  EXPECT_EQ(win32::OpenLibraryCount(), before);
  win32::UnregisterFakeLibrary("/fake/libX.so");
  // With the fake gone the path goes to dlopen, which finds no such file.
  EXPECT_EQ(LoadLibraryA("/fake/libX.so"), nullptr);
}

TEST(Library, WatchedLoadsInCallOrder) {
  win32::RegisterFakeLibrary("/fake/libA.so", {});
  win32::RegisterFakeLibrary("/fake/libB.so", {});
  std::vector<std::string> loads;
  win32::WatchLoads(&loads);
  HMODULE b = LoadLibraryA("/fake/libB.so");
  HMODULE none = LoadLibraryA("/fake/libNone.so");  // failed loads are not listed
  HMODULE a = LoadLibraryA("/fake/libA.so");
  // The registry holds a bare pointer to `loads`, so the watch must stop before the vector goes
  // out of scope.
  win32::WatchLoads(nullptr);
  HMODULE unwatched = LoadLibraryA("/fake/libA.so");
  EXPECT_EQ(loads, (std::vector<std::string>{"/fake/libB.so", "/fake/libA.so"}));
  EXPECT_EQ(none, nullptr);
  for (HMODULE m : {a, b, unwatched}) EXPECT_TRUE(FreeLibrary(m));
  win32::UnregisterFakeLibrary("/fake/libA.so");
  win32::UnregisterFakeLibrary("/fake/libB.so");
}

TEST(Library, RealLibraryByFullPath) {
  HMODULE m = LoadLibraryA("/lib/x86_64-linux-gnu/libc.so.6");
  if (m == nullptr) GTEST_SKIP() << "no libc at the Debian path";
  EXPECT_NE(GetProcAddress(m, "strlen"), nullptr);
  // Asking a real library for a name it lacks gives NULL, just as a fake does.
  EXPECT_EQ(GetProcAddress(m, "no_such_export_here"), nullptr);
  EXPECT_TRUE(FreeLibrary(m));
}

TEST(Version, FromTheSettingStrictly) {
  struct Case {
    const char* setting;
    BOOL ok;
    DWORD major, minor, build;
  } cases[] = {
      {"5.1", TRUE, 5, 1, 0},    {"6.1.7601", TRUE, 6, 1, 7601}, {"10.0.19045", TRUE, 10, 0, 19045},
      {"", FALSE, 0, 0, 0},      {"6", FALSE, 0, 0, 0},          {"6.x", FALSE, 0, 0, 0},
      {"6.1.", FALSE, 0, 0, 0},  {" 6.1", FALSE, 0, 0, 0},       {"6.1.2.3", FALSE, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The empty row is a pinned value, not an absent one, so the environment is not consulted and
    // the empty text itself must be refused.
    win32::PinSetting(win32::kWindowsVersion, c.setting);
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    EXPECT_EQ(GetVersionExA(&info), c.ok) << c.setting;
    // The fields are compared only after success; a failed call is judged by its return value
    // alone.
    if (c.ok) {
      EXPECT_EQ(info.dwMajorVersion, c.major) << c.setting;
      EXPECT_EQ(info.dwMinorVersion, c.minor) << c.setting;
      EXPECT_EQ(info.dwBuildNumber, c.build) << c.setting;
    }
  }
  win32::PinSetting(win32::kWindowsVersion, "6.1");
  OSVERSIONINFOA wrong_size{};
  // A valid version is pinned at this point, so only the size can make the call fail.
  wrong_size.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExA(&wrong_size));
  win32::PinSetting(win32::kWindowsVersion, std::nullopt);
}

TEST(Module, BaseNameWithoutExtension) {
  char name[MAX_PATH] = {};
  DWORD n = GetModuleBaseNameA(GetCurrentProcess(), nullptr, name, sizeof name);
  // This is the test program's own file name: renaming the executable means changing this text and
  // the length of 17.
  EXPECT_EQ(std::string(name), "win32_system_test");
  EXPECT_EQ(n, 17u);
  char tiny[4] = {};
  // Four bytes hold three characters and the NUL; the return value counts what was copied, not the
  // full name.
  EXPECT_EQ(GetModuleBaseNameA(GetCurrentProcess(), nullptr, tiny, sizeof tiny), 3u);
  EXPECT_STREQ(tiny, "win");
  EXPECT_EQ(GetModuleBaseNameA(nullptr, nullptr, name, sizeof name), 0u);

  // The dot in b belongs to the folder, before the last separator, so nothing is removed. In c
  // only the part after the last dot goes.
  char a[] = "Broadband.exe", b[] = "dir.d\\app", c[] = "x.tar.gz";
  EXPECT_TRUE(PathRemoveExtensionA(a));
  EXPECT_STREQ(a, "Broadband");
  EXPECT_FALSE(PathRemoveExtensionA(b));
  EXPECT_STREQ(b, "dir.d\\app");
  EXPECT_TRUE(PathRemoveExtensionA(c));
  EXPECT_STREQ(c, "x.tar");
}

TEST(LocalTime, PinnedAndSystem) {
  // The values follow the field order of SYSTEMTIME, where the day of the week comes before the
  // day: 1 is wDayOfWeek and 7 is wDay.
  win32::PinLocalTime(SYSTEMTIME{2011, 11, 1, 7, 9, 5, 3, 0});
  SYSTEMTIME t{};
  GetLocalTime(&t);
  EXPECT_EQ(t.wYear, 2011);
  EXPECT_EQ(t.wDay, 7);
  win32::PinLocalTime(std::nullopt);
  GetLocalTime(&t);
  // The pinned year was 2011, so this bound also proves that the pin no longer answers.
  EXPECT_GE(t.wYear, 2024);
  EXPECT_GE(t.wMonth, 1);
  EXPECT_LE(t.wMonth, 12);
}

}  // namespace
