// The findings list dw_detail (replaying a finding's records into the record list, the note of
// the current finding), the record list dw_content (the user's actions passed on to the current
// page's dw_1) and tab_1's page selection (the client's current page).
//
// Replaying a finding reads records as opening its item would, so it passes the same rights
// test as the item list's gate first: a user refused the item cannot reach its records through
// one of its findings.
//
// A finding's SELECT is the item's form view's, while the record list holds the view of the
// item's page (the list view for list pages), and a retrieval reads result columns by position.
// When the two views list different columns, or the same in another order, the SELECT is
// wrapped so that its columns arrive by name: the form view's column names are given to its
// result columns positionally (a WITH clause's column list) and the record list's columns are
// selected from them by name, a column the form view lacks reading null.
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/common/finding.h"
#include "quality/common/rights.h"

namespace quality {
namespace {

using pb::Value;

std::u16string TextOr(const Value& v) {
  return v.is_null() || v.kind() != pb::Kind::Text ? std::u16string() : v.text();
}

struct ItemRow {
  long row = 0;
  pb::DwBuffer buffer = pb::DwBuffer::Primary;
};

// The check item with content id `id`, among the listed items and those the run's narrowing
// filtered out; row 0 when the list holds none.
ItemRow FindItem(const pb::DwEngine& head, std::int32_t id) {
  for (pb::DwBuffer buf : {pb::DwBuffer::Primary, pb::DwBuffer::Filter}) {
    const long n = buf == pb::DwBuffer::Primary ? head.RowCount() : head.FilteredCount();
    for (long r = 1; r <= n; ++r) {
      if (ItemId(head.GetItem(r, u"nameorder", buf)) == id) return {r, buf};
    }
  }
  return {};
}

bool SameColumns(const pb::DwDefinition& a, const pb::DwDefinition& b) {
  if (a.columns.size() != b.columns.size()) return false;
  for (std::size_t i = 0; i < a.columns.size(); ++i) {
    if (pb::ui::LowerName(a.columns[i].name) != pb::ui::LowerName(b.columns[i].name)) return false;
  }
  return true;
}

// `select` (which yields the columns of `form`) arranged to yield the columns of `shown`.
std::u16string FitToView(const std::u16string& select, const pb::DwDefinition* form,
                         const pb::DwDefinition* shown) {
  if (form == nullptr || shown == nullptr || form->columns.empty() || SameColumns(*form, *shown)) {
    return select;
  }
  // Column names hold no double quote, so quoting them is enough to make them identifiers.
  auto quoted = [](const std::u16string& name) { return u"\"" + name + u"\""; };
  std::u16string names;
  for (const pb::DwColumn& c : form->columns) {
    names += (names.empty() ? u"" : u", ") + quoted(c.name);
  }
  std::u16string list;
  for (const pb::DwColumn& c : shown->columns) {
    const bool known = form->FindColumn(c.name) >= 0;
    list += (list.empty() ? u"" : u", ") + (known ? quoted(c.name) : std::u16string(u"NULL"));
  }
  return u"WITH dorvex_finding(" + names + u") AS (" + select + u") SELECT " + list +
         u" FROM dorvex_finding";
}

}  // namespace

long w_dorvex::dw_detail_clicked(long row) {
  if (row <= 0) return 0;
  pb::DwEngine& detail = dw_detail->engine();

  const std::int32_t item_id = ItemId(detail.GetItem(row, u"nameorder"));
  const pb::DwEngine& head = dw_head->engine();
  const ItemRow item = FindItem(head, item_id);
  const auto isshow =
      item.row > 0 ? IsShow(head.GetItem(item.row, u"isshow", item.buffer)) : std::nullopt;
  if (!MayOpenItem(client::sqlca, item_id, isshow, client::gl_userid)) {
    // A rights query on a connection that is gone said nothing about the clerk's rights.
    if (client::sqlca.ConnectionLost()) return 1;
    const std::u16string title =
        item.row > 0 ? TextOr(head.GetItemString(item.row, u"cname", item.buffer)) : u"";
    pb::ui::MessageBox(u"提示信息", u"您没有操作【" + title + u"】的权限!");
    return 1;
  }

  detail.SelectRow(0, false);
  detail.SelectRow(row, true);
  detail.SetRow(row);

  dw_content->SetRedraw(false);
  pb::DwEngine& content = dw_content->engine();
  const Value ls_sql = detail.GetItemString(row, u"tablesql");
  if (!ls_sql.is_null()) {
    const pb::DwDefinition* form =
        pb::DwRegistry::Global().Find(u"d_" + pb::Trim(is_ename) + u"_f");
    content.SetSQLSelect(FitToView(ls_sql.text(), form, content.definition()));
  }
  content.SetTransObject(&client::sqlca);
  content.Retrieve();
  const std::u16string ls_condition = TextOr(detail.GetItemString(row, u"condition"));
  // A condition the record list cannot compile would leave the previous finding's filter in
  // force; it shows no record instead.
  if (content.SetFilter(pb::Len(ls_condition) > 1 ? std::u16string_view(ls_condition) : u"") !=
      1) {
    content.SetFilter(kNoRecordsCondition);
  }
  content.Filter();
  if (dw_note->engine().RowCount() >= 1) {
    dw_note->engine().SetItem(1, u"note", detail.GetItemString(row, u"note"));
  }
  dw_content->SetRedraw(true);

  gb_3->SetText(u"【" + is_cname + u"】不合格记录：共" +
                pb::StringOf(Value::Long(static_cast<std::int32_t>(content.RowCount()))) + u"条");
  return 0;
}

void w_dorvex::dw_detail_rowfocuschanged(long currentrow) {
  if (currentrow <= 0 || dw_note->engine().RowCount() < 1) return;
  dw_note->engine().SetItem(1, u"note", dw_detail->engine().GetItemString(currentrow, u"note"));
}

void w_dorvex::dw_content_clicked(int xpos, int ypos, long row, std::u16string_view dwo) {
  if (row > 0) dw_content->engine().ScrollToRow(row);
  dw_content_passon(u"clicked", xpos, ypos, row, dwo);
}

void w_dorvex::dw_content_passon(std::u16string_view event, int xpos, int ypos, long row,
                                 std::u16string_view dwo) {
  client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
  if (page == nullptr) return;
  page->dw_1->TriggerEvent(event, {Value::Long(xpos), Value::Long(ypos),
                                   Value::Long(static_cast<std::int32_t>(row)),
                                   Value::Text(std::u16string(dwo))});
}

void w_dorvex::dw_content_rowfocuschanged(long currentrow) {
  if (currentrow <= 0) return;
  if (client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get()) {
    page->dw_1->engine().ScrollToRow(currentrow);
  }
  if (pb::Right(dw_content->DataObject(), 2) == u"_f") return;
  pb::DwEngine& content = dw_content->engine();
  content.SelectRow(0, false);
  content.SelectRow(currentrow, true);
  if (content.GetRow() != currentrow) content.SetRow(currentrow);
}

void w_dorvex::tab_1_selectionchanged(int /*oldindex*/, int newindex) {
  // The class's own handling has run first (event chain).
  client::guo_tabpg_now = pb::ui::Ref<client::uo_tabpg_datawindow>(
      dynamic_cast<client::uo_tabpg_datawindow*>(tab_1->Page(newindex)));
  client::uo_tabpg_datawindow* page = client::guo_tabpg_now.get();
  if (page == nullptr) return;
  page->dw_1->SetFocus();
  page->dw_1->TriggerEvent(u"ue_rowcountchanged");
}

}  // namespace quality
