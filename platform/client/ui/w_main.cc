// w_main, its toolbar and its window-class registry (see w_main.h).
//
// ids_menu is a data store over the client's own menu object, kept in a registry of its own so
// that no library view name can collide with it.
#include "platform/client/ui/w_main.h"

#include <algorithm>
#include <map>

#include "platform/client/record_types.h"
#include "platform/client/ui/corrections.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/w_records.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/ui/ui_app.h"

namespace client {
namespace {

constexpr std::string_view kMenuObject = R"dwo(datawindow ds_menu
source select
select "SELECT contentid, parentid, stringpara, disptitle, issingle, toolbarstatus, systype FROM ts_sysinfo ORDER BY contentid"
read_only yes
column contentid
  type long
column parentid
  type long
column stringpara
  type "char(100)"
column disptitle
  type "char(100)"
column issingle
  type long
column toolbarstatus
  type "char(13)"
column systype
  type long
)dwo";

const pb::DwRegistry& MenuRegistry() {
  static pb::DwRegistry registry;
  static const bool loaded = (registry.RegisterText(kMenuObject), true);
  (void)loaded;
  return registry;
}

std::map<std::u16string, WindowFactory>& WindowClasses() {
  static std::map<std::u16string, WindowFactory> classes;
  return classes;
}

pb::ui::Ref<w_main>& CurrentFrame() {
  static pb::ui::Ref<w_main> frame;
  return frame;
}

// The buttons' state is the toolbar's inner working: scripts see only uf_setenabled, logged as
// the call, so the writes that build and switch the buttons stay out of the recorder.
class Unrecorded {
 public:
  Unrecorded() : recorder_(pb::ui::Runtime::Current().recorder()), was_(recorder_.recording()) {
    recorder_.Stop();
  }
  ~Unrecorded() {
    if (was_) recorder_.Start();
  }
  Unrecorded(const Unrecorded&) = delete;
  Unrecorded& operator=(const Unrecorded&) = delete;

 private:
  pb::ui::PropertyRecorder& recorder_;
  bool was_;
};

// Captions as the clerks know them, in the order of kToolbarButtonNames.
constexpr std::u16string_view kCaptions[] = {u"检索", u"增加", u"修改", u"删除", u"显示",
                                             u"预览", u"排序", u"过滤", u"关闭"};
static_assert(std::size(kCaptions) == std::size(kToolbarButtonNames));

// A button is 56 x 24 pixels, the strip's two-pixel margin around the row (units).
constexpr int kButtonLeft = 9, kButtonTop = 8, kButtonWidth = 256, kButtonHeight = 96;

}  // namespace

uo_toolbar::uo_toolbar() : pb::ui::UserObject(u"uo_toolbar") {
  const Unrecorded quiet;
  SetBackColor(67108864);  // the button face
  for (std::size_t i = 0; i < std::size(kToolbarButtonNames); ++i) {
    auto& b = controls().Add<pb::ui::PictureButton>(std::u16string(kToolbarButtonNames[i]));
    b.SetGeometry(kButtonLeft + static_cast<int>(i) * kButtonWidth, kButtonTop, kButtonWidth,
                  kButtonHeight);
    b.SetText(kCaptions[i]);
  }
}

int uo_toolbar::uf_setenabled(std::u16string_view button, bool enabled) {
  calls_.push_back({std::u16string(button), enabled});
  pb::ui::RecordWrite(*this, u"uf_setenabled",
                      pb::Value::Text(std::u16string(button) + (enabled ? u"=true" : u"=false")));
  if (pb::ui::PictureButton* b = Button(button)) {
    const Unrecorded quiet;
    b->SetEnabled(enabled);
  }
  return 1;
}

pb::ui::PictureButton* uo_toolbar::Button(std::u16string_view name) const {
  const std::u16string key = pb::ui::LowerName(name);
  for (const auto& c : controls().all()) {
    if (pb::ui::LowerName(c->name()) == key) return dynamic_cast<pb::ui::PictureButton*>(c.get());
  }
  return nullptr;
}

bool uo_toolbar::IsEnabled(std::u16string_view button) const {
  if (const pb::ui::PictureButton* b = Button(button)) return b->Enabled();
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
    if (pb::ui::LowerName(it->button) == pb::ui::LowerName(button)) return it->enabled;
  }
  return true;
}

// The frame opens maximised on a 1024 x 768 screen: 4681 x 3072 units. Its toolbar spans the
// client area (the width less the two 3-pixel frame edges, 27 units) and is 28 pixels high.
constexpr int kFrameWidth = 4681, kFrameHeight = 3072, kEdgesAcross = 27, kToolbarHeight = 112;

w_main::w_main() : pb::ui::Window(u"w_main", pb::ui::WindowType::MDIHelp) {
  SetWidth(kFrameWidth);
  SetHeight(kFrameHeight);
  SetState(pb::ui::WindowState::Maximized);
  SetProperty(u"titlebar", pb::Value::Bool(true));
  SetProperty(u"controlmenu", pb::Value::Bool(true));
  SetProperty(u"resizable", pb::Value::Bool(true));
  dw_tool = &controls().Add<uo_toolbar>(u"dw_tool");
  dw_tool->SetGeometry(0, 0, kFrameWidth - kEdgesAcross, kToolbarHeight);
  // The close button closes the active sheet as the platform closes a window: its close script
  // runs (a window that switched the toolbar hands it back there).
  dw_tool->Button(u"p_close")->On(u"clicked", [this](pb::ui::EventContext&) -> long {
    pb::ui::Ref<pb::ui::Window> sheet = GetActiveSheet();
    if (sheet.IsValid()) pb::ui::Close(*sheet);
    return 0;
  });
  On(u"resize", [this](pb::ui::EventContext&) -> long {
    dw_tool->SetWidth(std::max(Width() - kEdgesAcross, 0));
    return 0;
  });
  ids_menu = std::make_unique<pb::DwEngine>(&MenuRegistry());
  ids_menu->SetDataObject(u"ds_menu");
  On(u"open", [this](pb::ui::EventContext&) -> long {
    CurrentFrame() = pb::ui::Ref<w_main>(this);
    ids_menu->SetTransObject(&sqlca);
    ids_menu->Retrieve();
    return 0;
  });
}

w_main::~w_main() = default;

int w_main::wf_open(std::u16string_view contentid) {
  const std::u16string id = pb::Trim(contentid);
  if (id.empty() || !pb::IsNumber(id)) return -1;
  const long row = ids_menu->Find(u"contentid=" + pb::StringOf(pb::Value::Long(pb::LongOf(id))),
                                  1, ids_menu->RowCount());
  if (row <= 0) return -1;
  const pb::Value para = ids_menu->GetItemString(row, u"stringpara");
  if (para.is_null()) return -1;
  const std::u16string name = pb::ui::LowerName(pb::Trim(para.text()));
  const auto it = WindowClasses().find(name);
  if (it == WindowClasses().end()) return OpenRecords(name);
  // A sheet of that window already open comes to the front instead of a second one.
  for (pb::ui::Window* w : pb::ui::Runtime::Current().windows()) {
    if (w->IsOpen() && w->ParentWindow().get() == this &&
        pb::ui::LowerName(w->ClassName()) == name) {
      w->Activate();
      last_opened_ = pb::ui::Ref<pb::ui::Window>(w);
      return 1;
    }
  }
  std::unique_ptr<pb::ui::Window> sheet = it->second();
  AddCorrectionEvents(*sheet);
  last_opened_ = pb::ui::Ref<pb::ui::Window>(&pb::ui::OpenWindow(std::move(sheet), nullptr, this));
  return 1;
}

int w_main::OpenRecords(std::u16string_view key) {
  const RecordType* type = FindRecordType(key);
  if (type == nullptr) return -1;
  for (pb::ui::Window* w : pb::ui::Runtime::Current().windows()) {
    auto* open = dynamic_cast<w_records*>(w);
    if (open != nullptr && open->IsOpen() && open->ParentWindow().get() == this &&
        open->key() == type->key) {
      open->Activate();
      last_opened_ = pb::ui::Ref<pb::ui::Window>(open);
      return 1;
    }
  }
  last_opened_ = pb::ui::Ref<pb::ui::Window>(
      &pb::ui::OpenWindow(std::make_unique<w_records>(*type), nullptr, this));
  return 1;
}

std::vector<w_main::MenuEntry> w_main::MenuEntries() const {
  std::vector<MenuEntry> out;
  for (long row = 1; row <= ids_menu->RowCount(); ++row) {
    const pb::Value id = ids_menu->GetItem(row, u"contentid");
    const pb::Value title = ids_menu->GetItemString(row, u"disptitle");
    if (id.is_null()) continue;
    out.push_back({pb::StringOf(id), title.is_null() ? u"" : pb::StringOf(title)});
  }
  return out;
}

int w_main::OpenMenuEntry(std::u16string_view contentid) {
  if (wf_open(contentid) == 1) return 1;
  pb::ui::MessageBox(u"提示", u"该菜单项没有可以打开的窗口！");
  return -1;
}

w_main* MainWindow() {
  w_main* frame = CurrentFrame().get();
  return frame != nullptr && frame->IsOpen() ? frame : nullptr;
}

void RegisterWindowClass(std::u16string_view stringpara, WindowFactory factory) {
  WindowClasses()[pb::ui::LowerName(pb::Trim(stringpara))] = std::move(factory);
}

bool IsWindowClassRegistered(std::u16string_view stringpara) {
  return WindowClasses().count(pb::ui::LowerName(pb::Trim(stringpara))) != 0;
}

}  // namespace client
