// The client's pictures (see pictures.h): 42 x 16 pixels, a 16-pixel sign and the word in the
// windows' 12-pixel 宋体 beside it, on no background so that the button's face shows through.
#include "platform/client/ui/pictures.h"

#include <mutex>
#include <string>

#include "platform/pb/render/ui_paint.h"
#include "platform/pb/render/ui_pictures.h"

namespace client {
namespace {

pb::ui::Picture SignAndWord(const std::string& sign, const char* word) {
  return {42, 16,
          sign + "<text x=\"18\" y=\"13\" font-size=\"12\" font-family=\"" +
              pb::ui::paint::FontFamily(u"宋体") + "\" fill=\"#000\">" + word + "</text>"};
}

}  // namespace

void RegisterClientPictures() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A magnifying glass: the check looks the records over.
    pb::ui::RegisterPicture(
        u"bmp\\cb_Check.bmp",
        SignAndWord("<circle cx=\"6.5\" cy=\"6.5\" r=\"4.5\" fill=\"#fff\" stroke=\"#000080\" "
                    "stroke-width=\"1.6\"/><path d=\"M10 10l4.5 4.5\" stroke=\"#000080\" "
                    "stroke-width=\"2.4\"/>",
                    "检查"));
    pb::ui::RegisterPicture(
        u"bmp\\cb_ok.bmp",
        SignAndWord("<path d=\"M2 8.5l4 4 8-9\" fill=\"none\" stroke=\"#008000\" "
                    "stroke-width=\"2.4\"/>",
                    "确定"));
    pb::ui::RegisterPicture(
        u"bmp\\cb_cancel.bmp",
        SignAndWord("<path d=\"M3 3.5l9 9m0-9l-9 9\" stroke=\"#c00000\" stroke-width=\"2.4\"/>",
                    "取消"));
  });
}

}  // namespace client
