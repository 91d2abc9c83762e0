// uo_button: the client's picture button, the class of every button of the library's windows.
//
// The class's own clicked handling (it logs the click on the property recorder as
// "<name>.clicked") runs before the script a window adds to its instance, as the event chains of
// ui_object.h run ancestor first; a window's script does not see or use its result.
#pragma once

#include <string_view>

#include "platform/pb/ui/ui_control.h"

namespace client {

class uo_button : public pb::ui::PictureButton {
 public:
  uo_button();
  // PictureName and PowerTipText, kept as properties ("picturename", "powertiptext").
  void SetPicture(std::u16string_view file);
  void SetToolTip(std::u16string_view text);
};

}  // namespace client
