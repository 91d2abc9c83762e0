// dorvex probe: calls the workstation probe the way the broadband application does, against a
// local double of the application's web service, and shows what came back.
//
// It starts the web-service double on 127.0.0.1 (a free port), writes the settings files under a
// fresh temporary root pointing at it (the web test addresses too, so no traffic leaves the
// machine), loads libDorvex.so with dlopen, looks up "Dorvex", calls it with a UTF-16 buffer of
// 4096 characters, and prints the reply attribute by attribute with what each means, then the
// requests the service received, in order. The access code of the USB-count request is masked in
// the output. The sibling libraries answer from --profile FILE, else from what Linux offers.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/commands.h"
#include "app/dorvex/text_table.h"
#include "platform/broadband/double_profile.h"
#include "platform/broadband/linux_facts.h"
#include "platform/broadband/web_service.h"
#include "platform/pb/files/app_files.h"
#include "platform/pb/text/utf.h"
#include "platform/win32/codepage.h"
#include "probe/reply_reader.h"

namespace dorvex_cli {
namespace {

// AddProbe binds the flags to a shared ProbeOptions and returns a callback that hands them to
// RunProbe. RunProbe depends on its order: the service starts first because the settings files
// hold its address, and those files and the environment variables are in place before the library
// is loaded and called. The reply is then parsed into a map from attribute name to value, and
// kMeanings drives both the JSON and the table, so the two list the same names in the same order.
// Request texts go through ShowAnsi on their way out, targets after MaskAccessCode.
constexpr char kCmd[] = "probe";

struct ProbeOptions {
  std::string profile;
  bool json = false;
};

struct Meaning {
  const char* name;
  const char* text;
};

// The order here is the output order. A reply attribute with no entry here shows up only in the
// raw reply text, while an entry the reply lacks is still listed, as an empty value in JSON and as
// "(missing)" in the table.
constexpr Meaning kMeanings[] = {
    {"RESULTCODE", "result code"},
    {"RESULT", "result text"},
    {"_1", "operating-system name"},
    {"_2", "operating-system language"},
    {"_3", "service pack"},
    {"_4", "USB chipset"},
    {"_5", "USB device count (from the web service)"},
    {"_6", "processor speed"},
    {"_7", "memory"},
    {"_8", "firewall setting"},
    {"_9", "firewall state"},
    {"_10", "anti-virus software"},
    {"_11", "anti-virus on (0/1)"},
    {"_12", "network adapter count"},
    {"_13", "web reachable (0/1)"},
    {"_14", "adapter present (0/1)"},
    {"_15", "network text (or the network-card answer)"},
    {"_16", "adapter type"},
    {"_17", "DHCP"},
    {"_18", "IP address"},
    {"_19", "network mask"},
    {"_20", "gateway"},
    {"_21", "wireless signal quality"},
    {"_22", "wireless encryption"},
    {"_23", "wireless key type"},
    {"_24", "wireless LAN in use"},
    {"_25", "(always empty)"},
    {"_26", "(always empty)"},
    {"_27", "(always empty)"},
    {"_28", "(always empty)"},
    {"_29", "(always empty)"},
    {"_30", "(always empty)"},
    {"_31", "(always empty)"},
    {"_32", "(always empty)"},
    {"_33", "browser installed (0/1)"},
    {"_34", "browser type"},
    {"_35", "browser version"},
    {"_36", "browser proxy server"},
    {"_37", "default connection"},
    {"_38", "ping value"},
    {"_39", "DNS answers (0/1)"},
    {"_40", "web reachable (0/1), as _13"},
};

// The access code is a secret of the web service: never shown.
std::string MaskAccessCode(std::string target) {
  if (target.find("service=GET_USBCOUNT") == std::string::npos) return target;
  size_t p = target.find("&pass=");
  if (p == std::string::npos) return target;
  // Steps over the six characters of "&pass=", so that the parameter name stays and just its value
  // is replaced.
  p += 6;
  size_t e = target.find('&', p);
  // The value runs to the next '&' or to the end of the target:
  // "service=GET_USBCOUNT&pass=ab12&x=1" becomes "service=GET_USBCOUNT&pass=*****&x=1". The fixed
  // five stars also hide the length of the code.
  target.replace(p, (e == std::string::npos ? target.size() : e) - p, "*****");
  return target;
}

// Request texts are bytes of the ANSI code page (936); shown as UTF-8.
std::string ShowAnsi(const std::string& bytes) {
  if (bytes.empty()) return "";
  // The first call, with no output buffer, returns the number of UTF-16 units needed. As the byte
  // length is passed explicitly, no terminator is counted and the string can be sized to exactly
  // n.
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  // Bytes that cannot be converted are shown as they are instead of being dropped.
  if (n <= 0) return bytes;
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return pb::Utf16ToUtf8(wide);
}

// Owns one temporary folder for the length of a run. An empty path() means that it could not be
// created, which the caller has to check before using it.
class TempRoot {
 public:
  TempRoot() {
    // mkdtemp replaces the X characters in place, so the template has to be a writable string, and
    // path_ is set only once the folder exists.
    std::string templ = (std::filesystem::temp_directory_path() / "dorvex-probe-XXXXXX").string();
    if (mkdtemp(templ.data()) != nullptr) path_ = templ;
  }
  ~TempRoot() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // Not copyable, because the first of two owners to go would delete the folder under the other.
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// libDorvex.so: DORVEX_PROBE_LIBRARY when set, else the one installed with this program (or
// built with it) under lib/dorvex; "" when there is none.
std::string LibraryPath() {
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("DORVEX_PROBE_LIBRARY"); env != nullptr && *env) return env;
  return pb::FindAppFile("lib/dorvex/libDorvex.so").string();
}

// --profile as given, or, for a bare name that is no file here, the profile of that name
// installed with this program (share/dorvex/demo_profile.txt).
std::string ProfilePath(const std::string& given) {
  std::error_code ec;
  if (given.empty() || given.find('/') != std::string::npos || given == "." || given == ".." ||
      std::filesystem::exists(given, ec)) {
    return given;
  }
  const std::filesystem::path installed = pb::FindAppFile("share/dorvex/" + given);
  return installed.empty() ? given : installed.string();
}

int RunProbe(const ProbeOptions& o) {
  std::string profile = ProfilePath(o.profile);
  std::error_code ec;
  if (!profile.empty()) {
    if (const std::string problem = UnreadableFile(profile); !problem.empty()) {
      return Failed(kCmd, problem);
    }
    // Read whole by the doubles: a device or a huge file would never end (see kProfileMaxBytes).
    if (!std::filesystem::is_regular_file(profile, ec)) {
      return Failed(kCmd, "the profile " + profile + " is not a regular file");
    }
    const std::uintmax_t size = std::filesystem::file_size(profile, ec);
    if (!ec && size > broadband::kProfileMaxBytes) {
      return Failed(kCmd, "the profile " + profile + " holds " + std::to_string(size) +
                              " bytes; a profile holds at most " +
                              std::to_string(broadband::kProfileMaxBytes));
    }
    profile = std::filesystem::absolute(profile, ec).string();
  }
  const std::string lib = LibraryPath();
  if (lib.empty()) {
    return Failed(kCmd, "cannot find libDorvex.so: it belongs in lib/dorvex beside the folder of "
                        "this program (" + pb::ExecutableDir().string() + ")");
  }

  TempRoot root;
  if (root.path().empty()) {
    return Failed(kCmd, "cannot make a temporary folder");
  }
  broadband::WebServiceOptions options;
  options.settings_root = root.path().string();
  options.usb_count = broadband::linux_facts::UsbDeviceCount();
  std::string card = broadband::linux_facts::PrimaryNetInfo().name;
  options.netcard_answer = card.empty() ? "(no network card)" : card;
  broadband::WebServiceDouble web(options);
  if (!web.Start()) {
    return Failed(kCmd, "cannot start the local web service");
  }
  std::filesystem::create_directories(root.path() / "sysconfig", ec);
  std::filesystem::create_directories(root.path() / "clientconfig", ec);
  {
    std::ofstream sys(root.path() / "sysconfig" / "sys.ini", std::ios::binary);
    sys << "[t_url]\r\nCGI_URL_HEADER=" << web.BaseUrl() << "\r\n"
        << "[t_probe]\r\nWEB_TEST_URL1=" << web.BaseUrl() << "/\r\nWEB_TEST_URL2="
        << web.BaseUrl() << "/\r\n";
    std::ofstream(root.path() / "clientconfig" / "default.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<config/>\r\n";
  }
  setenv("DORVEX_SETTINGS_ROOT", root.path().c_str(), 1);
  if (profile.empty()) {
    unsetenv("DORVEX_BROADBAND_PROFILE");
  } else {
    setenv("DORVEX_BROADBAND_PROFILE", profile.c_str(), 1);
  }

  void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    return Failed(kCmd, "cannot load " + lib + ": " + dlerror());
  }
  using DorvexFn = bool (*)(char16_t*, std::int32_t);
  auto dorvex = reinterpret_cast<DorvexFn>(dlsym(handle, "Dorvex"));
  if (dorvex == nullptr) {
    dlclose(handle);
    return Failed(kCmd, lib + " has no export Dorvex");
  }
  // The working folder is where the probe finds clientconfig\default.xml.
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  std::filesystem::current_path(root.path(), ec);
  std::vector<char16_t> out(4096, u'\0');
  bool ok = dorvex(out.data(), static_cast<std::int32_t>(out.size()));
  std::filesystem::current_path(cwd, ec);
  dlclose(handle);
  web.Stop();

  std::string reply = pb::Utf16ToUtf8(out.data());
  auto attrs = ReadReplyAttributes(reply);
  auto requests = web.Requests();
  if (o.json) {
    Json doc = {{"ok", ok}, {"reply", reply}};
    Json& attributes = doc["attributes"] = Json::array();
    for (const Meaning& m : kMeanings) {
      attributes.push_back({{"name", m.name},
                            {"meaning", m.text},
                            {"value", attrs.count(m.name) ? attrs[m.name] : ""}});
    }
    Json& sent = doc["requests"] = Json::array();
    for (const auto& r : requests) {
      sent.push_back({{"method", r.method},
                      {"target", ShowAnsi(MaskAccessCode(r.target))},
                      {"body", ShowAnsi(r.body)}});
    }
    WriteJson(doc);
  } else {
    std::printf("Dorvex returned %s\n\nreply:\n  %s\n\nattributes:\n", ok ? "true" : "false",
                reply.c_str());
    TextTable table({{"name"}, {"meaning"}, {"value"}});
    for (const Meaning& m : kMeanings) {
      table.Add({m.name, m.text, attrs.count(m.name) ? attrs[m.name] : "(missing)"});
    }
    std::fputs(table.Render("  ").c_str(), stdout);
    std::printf("\nrequests received by the web service (%zu):\n", requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
      std::printf("  %2zu. %s %s\n", i + 1, requests[i].method.c_str(),
                  ShowAnsi(MaskAccessCode(requests[i].target)).c_str());
      if (!requests[i].body.empty()) {
        std::printf("      body: %s\n", ShowAnsi(requests[i].body).c_str());
      }
    }
  }
  if (!ok || attrs.empty()) return Failed(kCmd, "the probe reported a failure");
  return kExitOk;
}

}  // namespace

Command AddProbe(CLI::App& app) {
  auto o = std::make_shared<ProbeOptions>();
  CLI::App* cmd = AddCommand(
      app, "probe", "check this workstation as the broadband application does",
      "Calls Dorvex in libDorvex.so against a local stand-in of the broadband application's "
      "web service (127.0.0.1 only, no traffic leaves the machine) and prints the reply, "
      "attribute by attribute, and the requests the service received. The library is "
      "DORVEX_PROBE_LIBRARY when set, else the one installed with dorvex.",
      "  dorvex probe\n"
      "  dorvex probe --profile demo_profile.txt --json\n");
  AddText(*cmd, "--profile", o->profile, "FILE",
          "the answers the sibling libraries give (export=value lines, UTF-8); a bare name "
          "that is no file here names one installed with dorvex, such as demo_profile.txt. "
          "Without it they answer from what Linux offers");
  AddFlag(*cmd, "--json", o->json, "print one JSON object: reply, attributes, requests");
  return {cmd, [o] { return RunProbe(*o); }};
}

}  // namespace dorvex_cli
