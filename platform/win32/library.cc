// Module records behind HMODULE. A small table under one mutex: the probe loads five libraries
// per call, so the cost of the lookup is nothing next to dlopen itself.
//
// Files stay mapped after their last FreeLibrary (see library.h): mapping and relocating five
// libraries on every call would cost more than the rest of the call's local work together.
#include "platform/win32/library.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace {

// A file kept loaded, with the exports asked of it so far (null for one it lacks): a resident
// file's symbols do not change, and the probe asks for the same thirty on every call.
struct Resident {
  void* dl = nullptr;
  std::map<std::string, FARPROC, std::less<>> exports;
};

struct Module {
  Resident* file = nullptr;                // the loaded file, or null for a fake
  std::optional<win32::FakeExports> fake;  // set for a fake module
};

struct Registry {
  std::mutex mu;
  std::map<std::string, win32::FakeExports> fakes;
  std::map<const Module*, std::unique_ptr<Module>> open;
  std::map<std::string, Resident> resident;  // by path, kept until unload
  std::vector<std::string>* load_watch = nullptr;

  ~Registry() {
    for (auto& [path, file] : resident) dlclose(file.dl);
  }
};

Registry& Reg() {
  static Registry r;
  return r;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR path) {
  if (path == nullptr || *path == '\0') return nullptr;
  Registry& r = Reg();
  auto m = std::make_unique<Module>();
  {
    std::lock_guard lock(r.mu);
    auto f = r.fakes.find(path);
    if (f != r.fakes.end()) m->fake = f->second;
  }
  std::lock_guard lock(r.mu);
  if (!m->fake) {
    // A bare name would make dlopen search the library path; only a path is accepted.
    if (std::string(path).find('/') == std::string::npos) return nullptr;
    auto res = r.resident.find(path);
    if (res == r.resident.end()) {
      void* dl = dlopen(path, RTLD_NOW | RTLD_LOCAL);
      if (dl == nullptr) return nullptr;
      res = r.resident.emplace(path, Resident{dl, {}}).first;
    }
    m->file = &res->second;
  }
  Module* raw = m.get();
  r.open.emplace(raw, std::move(m));
  if (r.load_watch != nullptr) r.load_watch->emplace_back(path);
  return raw;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (module == nullptr || name == nullptr) return nullptr;
  Registry& r = Reg();
  std::lock_guard lock(r.mu);
  auto it = r.open.find(static_cast<const Module*>(module));
  if (it == r.open.end()) return nullptr;
  const Module& m = *it->second;
  if (m.fake) {
    auto e = m.fake->find(name);
    return e == m.fake->end() ? nullptr : e->second;
  }
  auto e = m.file->exports.find(std::string_view(name));
  if (e == m.file->exports.end()) {
    e = m.file->exports.emplace(name, reinterpret_cast<FARPROC>(dlsym(m.file->dl, name))).first;
  }
  return e->second;
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) return FALSE;
  Registry& r = Reg();
  std::lock_guard lock(r.mu);
  auto it = r.open.find(static_cast<const Module*>(module));
  if (it == r.open.end()) return FALSE;
  r.open.erase(it);  // the file itself stays resident
  return TRUE;
}

namespace win32 {

void RegisterFakeLibrary(const std::string& path, FakeExports exports) {
  Registry& r = Reg();
  std::lock_guard lock(r.mu);
  r.fakes[path] = std::move(exports);
}

void UnregisterFakeLibrary(const std::string& path) {
  Registry& r = Reg();
  std::lock_guard lock(r.mu);
  r.fakes.erase(path);
}

void WatchLoads(std::vector<std::string>* sink) {
  Registry& r = Reg();
  std::lock_guard lock(r.mu);
  r.load_watch = sink;
}

int OpenLibraryCount() {
  Registry& r = Reg();
  std::lock_guard lock(r.mu);
  return static_cast<int>(r.open.size());
}

}  // namespace win32
