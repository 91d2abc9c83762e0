// The registered pictures (see ui_pictures.h). Registration happens before drawing and drawing
// only reads; a mutex still keeps a late registration from racing a drawing on another thread.
#include "platform/pb/render/ui_pictures.h"

#include <map>
#include <mutex>

namespace pb::ui {
namespace {

std::u16string Key(std::u16string_view file) {
  std::u16string k(file);
  for (char16_t& c : k) {
    if (c == u'/') c = u'\\';
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  }
  return k;
}

struct Table {
  std::mutex mutex;
  std::map<std::u16string, Picture> pictures;
};

Table& Pictures() {
  static Table t;
  return t;
}

}  // namespace

void RegisterPicture(std::u16string_view file, Picture picture) {
  Table& t = Pictures();
  std::lock_guard lock(t.mutex);
  t.pictures[Key(file)] = std::move(picture);
}

const Picture* FindPicture(std::u16string_view file) {
  Table& t = Pictures();
  std::lock_guard lock(t.mutex);
  const auto it = t.pictures.find(Key(file));
  // Entries are never erased, so the address stays valid after the lock.
  return it == t.pictures.end() ? nullptr : &it->second;
}

}  // namespace pb::ui
