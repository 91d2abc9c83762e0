// Drawing a window whose record list holds 1,000,000 records, against that list's Retrieve.
//
// The window is the check window's shape: a 3465 x 2060 window whose record list (the
// DataWindow control of the record band, with both scroll bars) shows a 10-column grid with a
// per-row colour expression and a computed field, the current row in the middle of the rows.
// The renderer reads only the rows on the page, so a page costs the same whatever the rows;
// Retrieve reads every record. Reported for 1,000, 10,000, 100,000 and 1,000,000 records: the
// draw's time (target at most 1 ms, flat over the sizes), the draw / Retrieve ratio (target at
// most 0.05) and the page's size. BENCH_RUNS (default 7) interleaved runs, wall and process CPU
// time, as median (range). Run by hand: bench_render [rows] [file] (one size when given).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/person_table.h"
#include "bench/sql_floor.h"
#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/render/ui_render.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_window.h"

namespace {

constexpr const char* kView = R"X(datawindow d_bench_records
select "SELECT personid, code, name, issave, age, score, birth, address, errorcount, note FROM person"
column personid
  type long
  header "编号"
column code
  type char(4)
  header "代码"
column name
  type char(20)
  header "姓名"
column issave
  type char(1)
  header "状态"
column age
  type long
  header "年龄"
column score
  type number
  format "0.00"
  header "分数"
column birth
  type date
  format "yyyy-mm-dd"
  header "出生日期"
column address
  type char(60)
  header "地址"
column errorcount
  type long
  header "错误数"
column note
  type char(40)
  header "备注"
compute share
  expression "errorcount / 4"
  format "0.00%"
)X";

// The record view's look: a grid of the ten columns and the share, 9-point text, the state
// column blue on temporarily saved records.
pb::DwDefinition Look(pb::DwDefinition def) {
  const int widths[] = {220, 140, 260, 140, 140, 200, 300, 700, 160, 400};
  int x = 9;
  auto place = [&](pb::DwLook& l, int w, pb::DwBand band) {
    l.placed = true;
    l.band = band;
    l.x = x;
    l.y = band == pb::DwBand::Header ? 8 : 4;
    l.width = w;
    l.height = band == pb::DwBand::Header ? 56 : 76;
  };
  for (std::size_t i = 0; i < def.columns.size(); ++i) {
    place(def.columns[i].look, widths[i], pb::DwBand::Detail);
    const int t = def.FindText(def.columns[i].name + u"_t");
    if (t >= 0) {
      place(def.texts[std::size_t(t)].look, widths[i], pb::DwBand::Header);
      def.texts[std::size_t(t)].look.font.weight = 700;
      def.texts[std::size_t(t)].look.alignment = pb::DwAlign::Center;
    }
    x += widths[i] + 10;
  }
  def.columns[3].look.color.expression = u"if( issave = '1', rgb(2,90,187), rgb(0,0,0) )";
  place(def.computes[0].look, 200, pb::DwBand::Detail);
  def.bands.header = 72;
  def.bands.detail = 84;
  def.color = {u"16777215", u""};
  return def;
}

struct RecordWindow : pb::ui::Window {
  RecordWindow() : Window(u"w_records") {
    SetWidth(3465);
    SetHeight(2060);
    SetProperty(u"border", pb::Value::Bool(false));
    dw_content = &controls().Add<pb::ui::DataWindowControl>(u"dw_content");
    dw_content->SetGeometry(47, 1039, 2618, 868);
    dw_content->SetProperty(u"vscrollbar", pb::Value::Bool(true));
    dw_content->SetProperty(u"hscrollbar", pb::Value::Bool(true));
    dw_content->SetProperty(u"hsplitscroll", pb::Value::Bool(true));
    dw_content->SetProperty(u"borderstyle", pb::Value::Long(5));
  }
  pb::ui::DataWindowControl* dw_content = nullptr;
};

// Retrieves `rows` records and draws the window over them `runs` times, the current row moved
// each run. Returns false when a run went wrong.
bool DrawRuns(pb::DwRegistry& registry, const std::string& path, int rows, int runs,
              bench::Time& retrieve, bench::Time& draw, std::size_t& page_bytes) {
  pb::ui::ScopedRuntime rt;
  RecordWindow window;
  pb::Transaction sqlca;
  if (sqlca.Connect(path) != 0) return false;
  pb::DwEngine& records = window.dw_content->engine();
  {
    pb::DwEngine plain(&registry);
    plain.SetDataObject(u"d_bench_records");
    records.SetDefinition(Look(*plain.definition()));
  }
  records.SetTransObject(&sqlca);
  for (int run = 0; run < runs; ++run) {
    records.Reset();
    sqlca.Rollback();
    long n = 0;
    bench::Measure(retrieve, [&] { n = records.Retrieve(); });
    if (n != rows) {
      std::fprintf(stderr, "retrieve gave %ld rows, expected %d\n", n, rows);
      return false;
    }
    const long current = n / 2 + run % 2;
    records.ScrollToRow(current);
    std::string page;
    bench::Measure(draw, [&] { page = pb::ui::RenderPage(window); });
    page_bytes = page.size();
    if (page.find("data-row=\"" + std::to_string(current) + "\"") == std::string::npos) {
      std::fprintf(stderr, "the current row is not on the page\n");
      return false;
    }
  }
  sqlca.Disconnect();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1'000, 10'000, 100'000, 1'000'000};
  if (argc > 1) sizes = {std::atoi(argv[1])};
  const std::string path = argc > 2 ? argv[2]
                                    : (std::filesystem::temp_directory_path() /
                                       ("render_bench_" + std::to_string(::getpid()) + ".db"))
                                          .string();
  const int runs = bench::Runs(7);
  pb::DwRegistry registry;
  if (!registry.RegisterText(kView).empty()) return 1;
  std::vector<double> draw_ms;  // the median draw of each size
  for (int rows : sizes) {
    bench::MakePersonTable(path, rows);
    bench::Time retrieve, draw;
    std::size_t page_bytes = 0;
    if (!DrawRuns(registry, path, rows, runs, retrieve, draw, page_bytes)) return 1;
    std::printf("records              %d, %d runs, page %zu bytes\n", rows, runs, page_bytes);
    bench::PrintTimes("Retrieve", retrieve);
    bench::PrintTimes("draw the window", draw);
    std::printf("  %-22s %s ms (goal <= 1 ms)\n", "draw", bench::Spread(draw.wall, 1e3, 3).c_str());
    // The ratio's target is the million records'; a small list's Retrieve is no measure of it.
    bench::PrintRatio("draw / Retrieve", draw, retrieve, rows >= 1'000'000 ? "<= 0.05" : "none", 4);
    draw_ms.push_back(bench::Median(draw.wall) * 1e3);
  }
  std::filesystem::remove(path);
  if (draw_ms.size() > 1)
    std::printf("draw at %d records / at %d: %.2f (goal: flat, about 1)\n", sizes.back(),
                sizes.front(), draw_ms.back() / draw_ms.front());
  return 0;
}
