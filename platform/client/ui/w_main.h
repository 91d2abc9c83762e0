// w_main: the client's main frame, as far as the library's windows use it: its toolbar dw_tool
// (uf_setenabled), its module menu data store ids_menu and its function wf_open, which opens a
// menu entry's window as a sheet of the frame. Of the toolbar's buttons only "p_close" acts: it
// closes the active sheet; the client's record pages have no retrieve, edit, print, sort or
// filter of their own for the other eight to start.
//
// Windows are opened by the entry's window name (ts_sysinfo.stringpara) through a process-wide
// registry of window classes, so that a library window (w_dorvex, w_waitdeal) becomes openable
// by registering itself; an entry of a record type opens that type's record page, any other
// entry nothing.
//
// MainWindow() is the client's global `w_main`: the frame opened last while it is open, else
// nullptr. Scripts that call into the frame test it first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/ui/ui_control.h"
#include "platform/pb/ui/ui_window.h"

namespace client {

// The frame's toolbar: a strip of nine buttons, named as the library's windows switch them
// (kToolbarButtonNames, left to right), each a picture button with a short caption. Every
// uf_setenabled call is kept in calls() and written to the property recorder as
// "dw_tool.uf_setenabled" with the text "<button>=true|false"; a call that names one of the nine
// enables or disables that button, so that a disabled one draws greyed and takes no click.
inline constexpr std::u16string_view kToolbarButtonNames[] = {
    u"p_retrieve", u"p_add",    u"p_modify", u"p_del",  u"p_setshow",
    u"p_preview",  u"p_sorter", u"p_filter", u"p_close"};

class uo_toolbar : public pb::ui::UserObject {
 public:
  struct Call {
    std::u16string button;
    bool enabled;
    friend bool operator==(const Call&, const Call&) = default;
  };
  uo_toolbar();

  // Enables or disables the named button. Returns 1.
  int uf_setenabled(std::u16string_view button, bool enabled);
  // Whether the named button is enabled; a button never switched is enabled.
  bool IsEnabled(std::u16string_view button) const;
  // One of the nine buttons by name (any case), or nullptr.
  pb::ui::PictureButton* Button(std::u16string_view name) const;
  const std::vector<Call>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  std::vector<Call> calls_;
};

class w_main : public pb::ui::Window {
 public:
  w_main();
  ~w_main() override;

  uo_toolbar* dw_tool = nullptr;  // owned by the control list
  // One row per module-menu entry (ts_sysinfo): contentid, parentid, stringpara, disptitle,
  // issingle, toolbarstatus, systype; retrieved on sqlca by the open event, in contentid order.
  std::unique_ptr<pb::DwEngine> ids_menu;

  // Opens the entry whose contentid is `contentid` (decimal text) as a sheet of this frame, or
  // activates the sheet of that window when one is open already: a registered window, else the
  // record page of the entry's record type (w_records). Returns 1; -1 when the text is no
  // number, no entry has that id, or it names neither a registered window nor a record type.
  int wf_open(std::u16string_view contentid);
  // The person's click on the module menu's entry: wf_open, and when that opens nothing, the
  // client's box saying so. Returns wf_open's result.
  int OpenMenuEntry(std::u16string_view contentid);
  // The module menu as a person sees it: each entry's contentid (decimal text) and title, in
  // contentid order; entries without an id are left out.
  struct MenuEntry {
    std::u16string entry, title;
  };
  std::vector<MenuEntry> MenuEntries() const;
  // The sheet wf_open opened last (invalid when none or closed).
  pb::ui::Ref<pb::ui::Window> last_opened() const { return last_opened_; }

 private:
  int OpenRecords(std::u16string_view key);

  pb::ui::Ref<pb::ui::Window> last_opened_;
};

// The client's global w_main: the open frame, or nullptr.
w_main* MainWindow();

using WindowFactory = std::function<std::unique_ptr<pb::ui::Window>()>;
// Registers (or replaces) the window class opened for entries with this stringpara (any case).
void RegisterWindowClass(std::u16string_view stringpara, WindowFactory factory);
bool IsWindowClassRegistered(std::u16string_view stringpara);

}  // namespace client
