// uo_button (see uo_button.h).
#include "platform/client/ui/uo_button.h"

#include "platform/client/ui/pictures.h"

namespace client {

// Logs each click from a handler added on construction and keeps picture name and tip as text
// properties, which any reader of the control's properties can see.
uo_button::uo_button() : pb::ui::PictureButton(u"uo_button") {
  On(u"clicked", [](pb::ui::EventContext& e) -> long {
    pb::ui::RecordWrite(e.self, u"clicked", pb::Value::Bool(true));
    return 0;
  });
}

void uo_button::SetPicture(std::u16string_view file) {
  // The files a button names are the installation's: they are there before it is drawn.
  RegisterClientPictures();
  SetProperty(u"picturename", pb::Value::Text(std::u16string(file)));
}

void uo_button::SetToolTip(std::u16string_view text) {
  SetProperty(u"powertiptext", pb::Value::Text(std::u16string(text)));
}

}  // namespace client
