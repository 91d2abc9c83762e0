// The client's bulk corrections (see corrections.h).
//
// Both corrections share one shape: read a column of every row the page shows, write back what
// differs, send it all as one Update and commit or roll back as a whole. A correction that changes
// nothing sends nothing, so a second click on the same records costs one pass over them.
#include "platform/client/ui/corrections.h"

#include <vector>

#include "platform/client/replaceall.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_msgbox.h"

namespace client {
namespace {

CorrectionMenu& Installed() {
  static CorrectionMenu menu;
  return menu;
}

// The columns of the client's record views that hold a person's name.
constexpr std::u16string_view kNameColumns[] = {u"personname", u"hostname", u"candidatename",
                                                u"membername", u"eldername"};
constexpr std::u16string_view kIdCardColumn = u"idcard";

bool HasColumn(const pb::DwEngine& dw, std::u16string_view name) {
  const pb::DwDefinition* def = dw.definition();
  if (def == nullptr) return false;
  for (const pb::DwColumn& c : def->columns) {
    if (pb::ui::LowerName(c.name) == name) return true;
  }
  return false;
}

// Every item but a separator line is offered.
void EnableOffered(pb::ui::Menu& menu) {
  for (const std::unique_ptr<pb::ui::Menu>& item : menu.Item()) {
    if (item->Text() != u"-") item->SetEnabled(true);
    EnableOffered(*item);
  }
}

using Fix = std::function<std::u16string(std::u16string_view)>;

long Correct(uo_tabpg_datawindow& page, const std::vector<std::u16string_view>& columns,
             const Fix& fix) {
  if (!page.opened() || columns.empty()) return 0;
  pb::DwEngine& dw = page.dw_1->engine();
  struct Old {
    long row;
    std::u16string_view column;
    pb::Value value;
  };
  std::vector<Old> old;
  long records = 0;
  for (long row = 1; row <= dw.RowCount(); ++row) {
    bool changed = false;
    for (std::u16string_view column : columns) {
      pb::Value v = dw.GetItemString(row, column);
      if (v.is_null()) continue;
      std::u16string fixed = fix(v.text());
      if (fixed == v.text()) continue;
      if (dw.SetItem(row, column, pb::Value::Text(std::move(fixed))) != 1) continue;
      old.push_back({row, column, std::move(v)});
      changed = true;
    }
    if (changed) ++records;
  }
  if (old.empty()) return 0;

  if (dw.Update() == 1 && sqlca.Commit() == 0) return records;
  sqlca.Rollback();
  // The database kept nothing, so neither does the page: it shows what is stored. Nothing else
  // is pending in a record page (the person cannot edit its rows), so the flags can go too.
  for (auto it = old.rbegin(); it != old.rend(); ++it) dw.SetItem(it->row, it->column, it->value);
  dw.ResetUpdate();
  pb::ui::MessageBox(u"警告信息", u"数据修改保存失败！", pb::ui::Icon::Exclamation);
  return -1;
}

long OnCurrentPage(long (*correction)(uo_tabpg_datawindow&)) {
  uo_tabpg_datawindow* page = guo_tabpg_now.get();
  return page == nullptr ? 0 : correction(*page);
}

}  // namespace

void InstallCorrectionMenu(CorrectionMenu menu) { Installed() = std::move(menu); }

int PopCorrectionMenu(int x, int y) {
  const CorrectionMenu& installed = Installed();
  w_main* frame = MainWindow();
  if (!installed.create || frame == nullptr) return 0;
  std::unique_ptr<pb::ui::Menu> menu = installed.create();
  if (menu == nullptr || menu->Item().empty()) return 0;
  EnableOffered(*menu);
  menu->SetParentWindow(frame);
  menu->Item().front()->PopMenu(x, y);
  menu->Destroy();
  return 1;
}

void AddCorrectionEvents(pb::ui::Window& sheet) {
  sheet.On(u"ue_sfzh_x", [](pb::ui::EventContext&) -> long {
    return OnCurrentPage(&CorrectIdCardX);
  });
  sheet.On(u"ue_xm_blank", [](pb::ui::EventContext&) -> long {
    return OnCurrentPage(&RemoveNameBlanks);
  });
}

long CorrectIdCardX(uo_tabpg_datawindow& page) {
  if (!page.opened() || !HasColumn(page.dw_1->engine(), kIdCardColumn)) return 0;
  return Correct(page, {kIdCardColumn}, [](std::u16string_view card) {
    std::u16string out(card);
    if (!out.empty() && out.back() == u'x') out.back() = u'X';
    return out;
  });
}

long RemoveNameBlanks(uo_tabpg_datawindow& page) {
  if (!page.opened()) return 0;
  std::vector<std::u16string_view> columns;
  for (std::u16string_view c : kNameColumns) {
    if (HasColumn(page.dw_1->engine(), c)) columns.push_back(c);
  }
  Fix fix = Installed().remove_blanks;
  if (!fix) fix = [](std::u16string_view name) { return gf_replaceall(name, u" ", u""); };
  return Correct(page, columns, fix);
}

}  // namespace client
