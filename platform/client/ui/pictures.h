// The picture files of the client's installation that the library's buttons name: the check
// button's bmp\cb_Check.bmp and the batch picker's bmp\cb_ok.bmp and bmp\cb_cancel.bmp, drawn by
// us as a small sign and the button's word (检查, 确定, 取消).
#pragma once

namespace client {

// Registers the pictures with the renderer (pb::ui::RegisterPicture); once per process, every
// later call does nothing. uo_button::SetPicture calls it.
void RegisterClientPictures();

}  // namespace client
