// A view file used as the client uses one, on any text: read, placed in a DataWindow control of a
// window, retrieved from a small in-memory table, asked and changed through Describe and Modify,
// and drawn by the renderer. Never a crash, and the same state draws the same page. The input is
// the view file, then optionally a byte 0x01 and the Describe and Modify texts, one a line: a line
// that holds '=' is a Modify.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/core/clock.h"
#include "platform/pb/dw/dw_format.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/render/ui_render.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/sql/sqlite/sqlite_backend.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_window.h"

namespace {

// The steps a retrieval may take, in thousands of SQLite's instructions.
long steps_left = 0;

// The table every view may read: texts, numbers, dates as day numbers and as texts, a null row.
pb::Transaction& Database() {
  static pb::Transaction* t = [] {
    auto* tr = new pb::Transaction;
    if (tr->Connect(":memory:") != 0) std::abort();
    const char* setup =
        "create table t(id integer primary key, name text, n real, d integer, ts text, pc "
        "integer);"
        "insert into t values (1, '人口', 1.5, 2460311, '2024-01-02 03:04:05', 1),"
        " (2, 'a''b~\"c', -2, 2451545, '2000-01-01', 2), (3, '', 1e300, 0, '2024-02-29', 1),"
        " (4, null, null, null, null, null), (5, '<b>&amp;</b>', 0.125, 2460000, "
        "'2023-02-28T23:59', 3);"
        "create table c(pc integer, pcname text);"
        "insert into c values (1, '户籍'), (2, 'two'), (3, null);";
    if (sqlite3_exec(pb::SqliteHandleOf(tr->backend()), setup, nullptr, nullptr, nullptr) !=
        SQLITE_OK)
      std::abort();
    // A query the view's text makes endless (a recursive or many-fold join) is cut short: the
    // retrieval fails, as one the server cancels would.
    sqlite3_progress_handler(
        pb::SqliteHandleOf(tr->backend()), 1000, [](void*) { return --steps_left < 0 ? 1 : 0; },
        nullptr);
    return tr;
  }();
  return *t;
}

struct ViewWindow : pb::ui::Window {
  ViewWindow() : Window(u"w_view") {
    SetWidth(2400);
    SetHeight(1400);
    dw = &controls().Add<pb::ui::DataWindowControl>(u"dw_1", u"datawindow", &registry);
    dw->SetGeometry(20, 20, 2200, 1200);
  }
  pb::DwRegistry registry;
  pb::ui::DataWindowControl* dw = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t split = in.find('\x01');
  const std::string_view file = in.substr(0, split);
  pb::DwParseResult r = pb::ParseDefinition(file);
  if (!r.definition) return 0;
  const std::u16string name = r.definition->name;
  // One retrieval argument of its kind for each the view declares.
  std::vector<pb::Value> args;
  for (const pb::DwArgument& a : r.definition->arguments) {
    switch (a.kind) {
      case pb::Kind::Long: args.push_back(pb::Value::Long(1)); break;
      case pb::Kind::Number: args.push_back(pb::Value::Number(1.5)); break;
      case pb::Kind::Decimal: args.push_back(pb::Value::Dec(pb::Decimal::FromLong(2))); break;
      case pb::Kind::Date: args.push_back(pb::Value::FromDate(pb::Date{2460311})); break;
      case pb::Kind::Boolean: args.push_back(pb::Value::Bool(true)); break;
      default: args.push_back(pb::Value::Text(u"人口"));
    }
  }
  pb::Transaction& db = Database();
  steps_left = 2000;
  pb::ScopedToday today(pb::Date::FromYmd(2024, 2, 29));
  pb::ui::ScopedRuntime runtime;
  ViewWindow w;
  w.registry.Register(std::move(*r.definition));
  if (w.dw->SetDataObject(name) != 1) return 0;
  pb::DwEngine& e = w.dw->engine();
  e.SetTransObject(&db);
  e.Retrieve(args);
  if (e.RowCount() == 0) {
    e.InsertRow(0);
    e.SetItem(1, 1, pb::Value::Text(u"x"));
  }
  e.SelectRow(1, true);
  e.SetRow(e.RowCount());
  const std::string first = pb::ui::RenderPage(w);
  if (pb::ui::RenderPage(w) != first) std::abort();
  if (split != std::string_view::npos) {
    std::string_view rest = in.substr(split + 1);
    while (!rest.empty()) {
      const std::size_t eol = std::min(rest.find('\n'), rest.size());
      const std::u16string line = pb::Utf8ToUtf16(rest.substr(0, eol));
      rest.remove_prefix(std::min(eol + 1, rest.size()));
      if (line.find(u'=') == std::u16string::npos) {
        e.Describe(line);
      } else {
        e.Modify(line);
      }
    }
    e.Retrieve(args);
    const std::string after = pb::ui::RenderPage(w);
    if (pb::ui::RenderPage(w) != after) std::abort();
  }
  return 0;
}
