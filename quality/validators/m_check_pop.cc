// The bulk-correction popup menu. Creating it builds the item tree top-down, each item setting
// its text and (but for the separator) disabling itself, as the client expects of a freshly
// created menu. The two live items address the active sheet's events by name, so any sheet
// class of the client that defines them receives the post; a sheet without them, a frame
// without sheets and a menu attached to no window all make the click a silent no-op.
#include "quality/validators/m_check_pop.h"

#include <string_view>

#include "platform/client/ui/corrections.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/validators/blank.h"

namespace quality {
namespace {

struct ItemDef {
  std::u16string_view name;
  std::u16string_view text;
  std::u16string_view posts;  // the sheet event a click posts; "" for none
  bool has_clicked;           // the separator has no clicked action at all
};

constexpr ItemDef kItems[] = {
    {u"m_xm_blank", u"去掉姓名中空格", u"ue_xm_blank", true},
    {u"m_sfzh_x", u"修改身份证号末位x为X", u"ue_sfzh_x", true},
    {u"m_-", u"-", u"", false},
    {u"m_whjt_pxsj", u"批量修改五好家庭评选时间、评选级别", u"", true},
    {u"m_wsjt_pxsj", u"批量修改卫生家庭评选时间", u"", true},
    {u"m_jsh_pxsj", u"批量修改节水户评选时间", u"", true},
    {u"m_wmly_pxsj", u"批量修改文明楼院评选时间、评选级别", u"", true},
    {u"m_wsly_pxsj", u"批量修改卫生楼院评选时间、评选级别", u"", true},
};

constexpr std::u16string_view kSeparator = u"m_-";

// Clicked action of the two corrections: post `event` to the parent window's active sheet.
pb::ui::EventScript PostToActiveSheet(std::u16string_view event) {
  return [event](pb::ui::EventContext& ctx) -> long {
    const auto& item = static_cast<const pb::ui::Menu&>(ctx.self);
    const pb::ui::Ref<pb::ui::Window> parent = item.ParentWindow();
    if (!parent.IsValid()) return 0;
    const pb::ui::Ref<pb::ui::Window> activesheet = parent->GetActiveSheet();
    if (activesheet.IsValid()) {
      activesheet->PostEvent(event);  // what the post answers is not looked at
    }
    return 0;
  };
}

}  // namespace

m_check_pop::m_check_pop() : pb::ui::Menu(u"m_check_pop") {
  m_dorvex_ = &Append<pb::ui::Menu>(u"m_dorvex", u"数据质量检查", std::u16string(u"m_dorvex"));
  for (const ItemDef& def : kItems) {
    pb::ui::Menu& item =
        m_dorvex_->Append<pb::ui::Menu>(std::u16string(def.name), def.text,
                                        std::u16string(def.name));
    if (def.name != kSeparator) item.SetEnabled(false);
    if (!def.posts.empty()) {
      item.On(u"clicked", PostToActiveSheet(def.posts));
    } else if (def.has_clicked) {
      // The batch changes belong to the client; their clicked action here is empty.
      item.On(u"clicked", [](pb::ui::EventContext&) -> long { return 0; });
    }
  }
}

void InstallCheckPop() {
  client::InstallCorrectionMenu(
      {[] { return std::make_unique<m_check_pop>(); },
       [](std::u16string_view name) { return f_replace_blank(name); }});
}

}  // namespace quality
