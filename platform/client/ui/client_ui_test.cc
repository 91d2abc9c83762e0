// Tests of the client's window objects: the work parameters, the frame's menu and wf_open, the
// toolbar log, the class scripts that run before a window's, the record pages and the pictures.
#include <gtest/gtest.h>

#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/uo_tab.h"
#include "platform/client/ui/uo_tabpg.h"
#include "platform/client/ui/w_main.h"
#include "platform/client/ui/w_records.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/render/ui_render.h"
#include "platform/pb/ui/ui_app.h"

namespace client {
namespace {

using pb::Value;

// Runs each test against an in-memory database with three menu entries in ts_sysinfo and one
// record in tc_pg. The frame tests open w_main, whose menu and wf_open draw on those entries; the
// page tests open tabs on the view d_pg, which reads tc_pg. Results are checked through return
// values, the toolbar's call log and the runtime's recorder.
class ClientUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    ASSERT_EQ(sqlca.Connect(":memory:", true), 0);
    for (std::u16string_view sql : {
             u"CREATE TABLE ts_sysinfo (contentid INTEGER PRIMARY KEY, parentid INTEGER,"
             u" stringpara TEXT, disptitle TEXT, sysname TEXT, issingle INTEGER,"
             u" toolbarstatus TEXT, isshow INTEGER, isbottom INTEGER, systype INTEGER,"
             u" disporder INTEGER, topid INTEGER)",
             u"INSERT INTO ts_sysinfo (contentid, stringpara) VALUES (7, ' w_probe_a ')",
             u"INSERT INTO ts_sysinfo (contentid, stringpara) VALUES (8, 'w_unregistered')",
             u"INSERT INTO ts_sysinfo (contentid, stringpara) VALUES (9, NULL)",
             u"CREATE TABLE tc_pg (id INTEGER, issave INTEGER)",
             u"INSERT INTO tc_pg VALUES (1, 0)"}) {
      ASSERT_GE(sqlca.Execute(sql), 0) << std::string(sql.begin(), sql.end());
    }
    pb::DwRegistry::Global().RegisterText(
        "datawindow d_pg\nsource select\nselect \"SELECT tc_pg.id, tc_pg.issave FROM tc_pg\"\n"
        "update_table tc_pg\ncolumn id\n type long\ncolumn issave\n type \"char(1)\"\n");
  }
  // As a member it exists before SetUp runs and outlives the windows, tabs and pages local to a
  // test body.
  pb::ui::ScopedRuntime rt;
};

TEST_F(ClientUiTest, WorkParametersReadNullWhereNothingWasWritten) {
  EXPECT_TRUE(gs_workparm[5].is_null());
  EXPECT_TRUE(gs_workparm[0].is_null());
  gs_workparm.Set(5, Value::Text(u"7"));
  EXPECT_EQ(gs_workparm[5], Value::Text(u"7"));
  // Writing null must read the same as never having written.
  gs_workparm.Set(5, Value::Null());
  EXPECT_TRUE(gs_workparm[5].is_null());
  EXPECT_TRUE(gs_workparm[6].is_null());
}

TEST_F(ClientUiTest, MainWindowOpensRegisteredMenuEntries) {
  RegisterWindowClass(u"W_PROBE_A", [] { return std::make_unique<pb::ui::Window>(u"w_probe_a"); });
  EXPECT_EQ(MainWindow(), nullptr);
  pb::ui::Ref<w_main> frame = pb::ui::Open<w_main>();
  ASSERT_EQ(MainWindow(), frame.get());
  EXPECT_EQ(frame->ids_menu->RowCount(), 3);
  EXPECT_EQ(frame->ids_menu->GetItemLong(1, u"contentid"), Value::Long(7));
  EXPECT_EQ(frame->wf_open(u"7"), 1);
  ASSERT_TRUE(frame->last_opened().IsValid());
  EXPECT_EQ(frame->last_opened()->ClassName(), u"w_probe_a");
  EXPECT_EQ(frame->last_opened()->ParentWindow().get(), frame.get());
  EXPECT_TRUE(frame->GetActiveSheet().Is(frame->last_opened().get()));
  // Opened again while open, the sheet comes to the front: no second one.
  const pb::ui::Window* first = frame->last_opened().get();
  pb::ui::Ref<pb::ui::Window> other = pb::ui::OpenSheet<pb::ui::Window>(*frame, u"w_other");
  EXPECT_TRUE(frame->GetActiveSheet().Is(other.get()));
  EXPECT_EQ(frame->wf_open(u" 7"), 1);
  EXPECT_TRUE(frame->GetActiveSheet().Is(first));
  EXPECT_EQ(frame->last_opened().get(), first);
  int probes = 0;
  for (pb::ui::Window* w : rt->windows()) probes += w->IsOpen() && w->ClassName() == u"w_probe_a";
  EXPECT_EQ(probes, 1);
  for (std::u16string_view bad : {u"8", u"9", u"10", u"x7", u"", u"7 or 1=1"}) {
    EXPECT_EQ(frame->wf_open(bad), -1) << std::string(bad.begin(), bad.end());
  }
  pb::ui::Close(*frame);
  EXPECT_EQ(MainWindow(), nullptr);
}

// An entry of a record type opens its record page, retrieved, and brings it up when open; an
// entry that opens nothing says so in the client's box.
TEST_F(ClientUiTest, MenuEntriesOfRecordTypesOpenTheirRecordPages) {
  ASSERT_GE(sqlca.Execute(u"CREATE TABLE tc_ge_building (buildingid INTEGER, buildingname TEXT)"),
            0);
  ASSERT_GE(sqlca.Execute(u"INSERT INTO tc_ge_building VALUES (1, '一号楼'), (2, '二号楼')"), 0);
  ASSERT_GE(
      sqlca.Execute(u"INSERT INTO ts_sysinfo (contentid, stringpara) VALUES (10, 'GE_BUILDING')"),
      0);
  pb::DwRegistry::Global().RegisterText(
      "datawindow d_ge_building\nstyle grid\nsource select\nselect \"SELECT "
      "tc_ge_building.buildingid, tc_ge_building.buildingname FROM tc_ge_building\"\n"
      "column buildingid\n type long\n at 9 4 300 76\ncolumn buildingname\n type char(50)\n"
      " at 318 4 500 76\n");
  pb::ui::Ref<w_main> frame = pb::ui::Open<w_main>();
  ASSERT_EQ(frame->wf_open(u"10"), 1);
  auto* records = dynamic_cast<w_records*>(frame->last_opened().get());
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->ParentWindow().get(), frame.get());
  ASSERT_TRUE(records->page.IsValid());
  EXPECT_EQ(records->page->dw_1->DataObject(), u"d_ge_building");
  EXPECT_EQ(records->page->dw_1->engine().RowCount(), 2);
  EXPECT_EQ(records->tab_1->SelectedTab(), 1);
  pb::ui::OpenSheet<pb::ui::Window>(*frame, u"w_other");
  EXPECT_EQ(frame->wf_open(u"10"), 1);
  EXPECT_TRUE(frame->GetActiveSheet().Is(records));
  int sheets = 0;
  for (pb::ui::Window* w : rt->windows()) sheets += w->IsOpen() && w->ClassName() == u"w_records";
  EXPECT_EQ(sheets, 1);

  EXPECT_EQ(frame->OpenMenuEntry(u"8"), -1);
  ASSERT_EQ(rt->message_boxes().records().size(), 1u);
  EXPECT_EQ(rt->message_boxes().records()[0].text, u"该菜单项没有可以打开的窗口！");
  pb::ui::Close(*frame);
}

TEST_F(ClientUiTest, ToolbarKeepsEveryCall) {
  pb::ui::Ref<w_main> frame = pb::ui::Open<w_main>();
  // Started after the frame is open, so the transcript compared below holds just the three calls
  // made here.
  rt->recorder().Start();
  frame->dw_tool->uf_setenabled(u"p_add", false);
  frame->dw_tool->uf_setenabled(u"p_add", true);
  frame->dw_tool->uf_setenabled(u"p_del", false);
  // The log keeps both p_add calls, while IsEnabled answers with the later one, so p_add ends up
  // enabled.
  EXPECT_EQ(frame->dw_tool->calls().size(), 3u);
  EXPECT_TRUE(frame->dw_tool->IsEnabled(u"P_ADD"));
  EXPECT_FALSE(frame->dw_tool->IsEnabled(u"p_del"));
  // No call here touched p_close, so this checks the state a button starts with.
  EXPECT_TRUE(frame->dw_tool->IsEnabled(u"p_close"));
  EXPECT_EQ(rt->recorder().Transcript(),
            u"dw_tool.uf_setenabled=p_add=false\ndw_tool.uf_setenabled=p_add=true\n"
            u"dw_tool.uf_setenabled=p_del=false\n");
}

TEST_F(ClientUiTest, ClassScriptsRunBeforeTheInstances) {
  pb::ui::Window w(u"w_x");
  uo_button& b = w.controls().Add<uo_button>(u"cb_x");
  uo_tab& t = w.controls().Add<uo_tab>(u"tab_x");
  rt->recorder().Start();
  bool button_first = false, tab_first = false;
  // The handler looks for its own event in the recorder while it runs. An entry found at that
  // moment was made before the instance's script, which is the order under test.
  b.On(u"clicked", [&](pb::ui::EventContext&) -> long {
    button_first = !rt->recorder().Of(u"cb_x", u"clicked").empty();
    return 0;
  });
  t.On(u"selectionchanged", [&](pb::ui::EventContext&) -> long {
    tab_first = !rt->recorder().Of(u"tab_x", u"selectionchanged").empty();
    return 0;
  });
  b.Click();
  pb::ui::Ref<uo_tabpg_grid> page;
  // The tab control needs a page before SelectTab(1) has anything to select.
  ASSERT_EQ(t.OpenTabWithParm(page, pb::ui::Parm(u"d_pg"), 0), 1);
  t.SelectTab(1);
  EXPECT_TRUE(button_first);
  EXPECT_TRUE(tab_first);
}

TEST_F(ClientUiTest, PagesTakeTheirViewOrFailCleanly) {
  uo_tab tab;
  pb::ui::Ref<uo_tabpg_form> good, bad, none;
  ASSERT_EQ(tab.OpenTabWithParm(good, pb::ui::Parm(u"d_pg"), 0), 1);
  EXPECT_TRUE(good->opened());
  EXPECT_EQ(good->dw_1->DataObject(), u"d_pg");
  EXPECT_EQ(good->dw_1->engine().Retrieve(), 1);
  // Names are registry keys only: a path or an unknown name gives a page without a view.
  for (const char16_t* name : {u"d_nosuch", u"../views/d_pg", u""}) {
    // Opening the tab still answers 1 without a view; opened() is what tells the two cases apart.
    ASSERT_EQ(tab.OpenTabWithParm(bad, pb::ui::Parm(name), 0), 1);
    EXPECT_FALSE(bad->opened());
    EXPECT_EQ(bad->dw_1->engine().definition(), nullptr);
    EXPECT_EQ(bad->dw_1->engine().Retrieve(), -1);
    // What an opener does with the page next answers as failures, not as a crash.
    pb::DwEngine& e = bad->dw_1->engine();
    EXPECT_EQ(e.GetSQLSelect(), u"");
    EXPECT_NE(e.Modify(u"DataWindow.Table.Select = 'SELECT 1'"), u"");
    EXPECT_EQ(e.Describe(u"DataWindow.Table.UpdateTable"), u"!");
    EXPECT_EQ(e.RowCount(), 0);
    // Retrieve gives -1 here, so both events below run with a negative row count and no view
    // behind the page.
    bad->ii_rowcount = e.Retrieve();
    bad->TriggerEvent(u"ue_refreshtab");
    bad->dw_1->TriggerEvent(u"ue_rowcountchanged");
    // The page is closed each round, so the next name starts with a new one in the same Ref.
    EXPECT_EQ(tab.CloseTab(*bad), 1);
  }
  // A number in place of a name also leaves a page that is not opened.
  ASSERT_EQ(tab.OpenTabWithParm(none, pb::ui::Parm(0.0), 0), 1);
  EXPECT_FALSE(none->opened());
}

TEST_F(ClientUiTest, RefreshTabSetsTheToolbarFromThePagesStatus) {
  pb::ui::Ref<w_main> frame = pb::ui::Open<w_main>();
  uo_tab tab;
  pb::ui::Ref<uo_tabpg_grid> page;
  tab.OpenTabWithParm(page, pb::ui::Parm(u"d_pg"), 0);
  // A 1 switches its button off and a 0 switches it on: the five characters turn off p_retrieve,
  // p_del and p_setshow and turn on p_add and p_modify. The three buttons past the end come out
  // enabled.
  page->is_toolbarstatus = u"10011";  // shorter than the toolbar: the rest switched on
  // The whole list is compared, order included, so calls logged while the frame and page opened
  // must go first.
  frame->dw_tool->ClearCalls();
  page->TriggerEvent(u"ue_refreshtab");
  const std::vector<uo_toolbar::Call> want = {
      {u"p_retrieve", false}, {u"p_add", true},     {u"p_modify", true}, {u"p_del", false},
      {u"p_setshow", false},  {u"p_preview", true}, {u"p_sorter", true}, {u"p_filter", true}};
  EXPECT_EQ(frame->dw_tool->calls(), want);
}

TEST_F(ClientUiTest, DwInitBindsAControlWithAView) {
  pb::ui::DataWindowControl dw;
  // A control without a view is refused; once d_pg is set the same call succeeds and Retrieve
  // brings the one tc_pg record.
  EXPECT_EQ(gf_dwinit(dw), -1);
  dw.SetDataObject(u"d_pg");
  EXPECT_EQ(gf_dwinit(dw), 1);
  EXPECT_EQ(dw.engine().Retrieve(), 1);
}

// The client's three pictures draw inline on their buttons, each with its word, instead of the
// file's name in the frame of a picture that is missing; a page still fetches nothing.
TEST_F(ClientUiTest, TheInstallationsPicturesDrawInline) {
  struct Case {
    const char16_t* file;
    const char* word;
    const char* stem;
  };
  for (const Case& c :
       {Case{u"bmp\\cb_Check.bmp", "检查", "cb_Check"}, Case{u"bmp\\cb_ok.bmp", "确定", "cb_ok"},
        Case{u"BMP/CB_CANCEL.BMP", "取消", "CB_CANCEL"}}) {
    SCOPED_TRACE(c.word);
    pb::ui::Window w(u"w_pictures");
    w.SetWidth(600);
    w.SetHeight(300);
    auto& b = w.controls().Add<uo_button>(u"cb_1");
    b.SetGeometry(10, 10, 279, 96);
    b.SetPicture(c.file);
    b.SetToolTip(u"提示");
    const std::string page = pb::ui::RenderPage(w);
    const auto svg = page.find("<svg", page.find("id=\"cb_1\""));
    ASSERT_NE(svg, std::string::npos);
    EXPECT_NE(page.find(c.word, svg), std::string::npos);
    EXPECT_EQ(page.find(c.stem), std::string::npos);
    EXPECT_EQ(page.find(">提示<"), std::string::npos) << "the picture stands for the tooltip";
    EXPECT_EQ(page.find("dashed"), std::string::npos);
    for (const char* fetch : {"src=", "href=", "url(", "<image"}) {
      EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
    }
    b.SetEnabled(false);
    EXPECT_NE(pb::ui::RenderPage(w).find("grayscale"), std::string::npos);
  }
  // A file the installation does not hold keeps the frame with the file's name.
  pb::ui::Window w(u"w_pictures");
  auto& b = w.controls().Add<uo_button>(u"cb_2");
  b.SetGeometry(10, 10, 279, 96);
  b.SetPicture(u"bmp\\cb_none.bmp");
  const std::string page = pb::ui::RenderPage(w);
  EXPECT_NE(page.find("cb_none"), std::string::npos);
  EXPECT_NE(page.find("dashed"), std::string::npos);
}

}  // namespace
}  // namespace client
