// Ready-made actions of the scripted user inside a response window: click a button, type into
// an edit, choose an entry of a DataWindow, close from the title bar, several in a row.
//
// Controls are found by name anywhere in the window (inside user objects and tab pages too).
// Each step is noted in the runtime's user log ("click cb_ok", "no control cb_x"), so that a
// test or the dorvex command can show what the user did; a step whose control is missing
// does nothing else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_window.h"

namespace pb::ui {

// The control named `name` (any case) in `w` or in any user object or tab page of it, depth
// first in Control[] order; nullptr when none.
Control* FindControl(const Window& w, std::u16string_view name);

namespace user {

ResponseAction Click(std::u16string button);
ResponseAction Type(std::u16string edit, std::u16string text);
// EditItem of `row`, `column` of the DataWindow control `dw` with `data` (what a pick from a
// drop-down list stores).
ResponseAction Choose(std::u16string dw, long row, std::u16string column, std::u16string data);
ResponseAction CloseFromTitleBar();
// The steps in order; later steps are skipped once the window has closed.
ResponseAction Steps(std::vector<ResponseAction> steps);

}  // namespace user
}  // namespace pb::ui
