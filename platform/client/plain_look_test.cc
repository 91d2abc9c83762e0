// The plain look of the record views: every field with a header is drawn, list views as a grid
// with each header over its values, form views one labelled field per line, nothing overlapping;
// a view that brings its own look keeps it.
#include "platform/client/plain_look.h"

#include <gtest/gtest.h>

#include "platform/client/record_types.h"
#include "platform/client/views.h"
#include "platform/pb/dw/dw_describe.h"
#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/dw/dw_format.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"

namespace client {
namespace {

std::string U8(std::u16string_view s) { return pb::Utf16ToUtf8(s); }

// The shown fields of a view: (value look, header look), columns then computed fields.
std::vector<std::pair<const pb::DwLook*, const pb::DwLook*>> Shown(const pb::DwDefinition& d) {
  std::vector<std::pair<const pb::DwLook*, const pb::DwLook*>> out;
  for (const auto& c : d.columns) {
    int h = d.FindText(c.name + u"_t");
    if (h >= 0) out.emplace_back(&c.look, &d.texts[h].look);
    else EXPECT_FALSE(c.look.placed) << U8(d.name) << "." << U8(c.name);
  }
  for (const auto& c : d.computes) {
    int h = d.FindText(c.name + u"_t");
    if (h >= 0) out.emplace_back(&c.look, &d.texts[h].look);
  }
  return out;
}

TEST(PlainLook, EveryRecordViewIsReadable) {
  pb::DwRegistry r;
  ASSERT_GT(LoadRecordViews(r), 0);
  ASSERT_GT(LoadFixtureViews(r), 0);
  std::vector<std::u16string> names;
  for (const RecordType& type : RecordTypes()) {
    names.push_back(ListViewOf(type));
    names.push_back(FormViewOf(type));
  }
  for (const char16_t* f : {u"d_fx_grouped", u"d_fx_twotable_f"}) names.push_back(f);
  for (const std::u16string& name : names) {
    SCOPED_TRACE(U8(name));
    const pb::DwDefinition* d = r.Find(name);
    ASSERT_NE(d, nullptr);
    auto shown = Shown(*d);
    ASSERT_FALSE(shown.empty());
    std::int32_t end = 0;
    for (auto [value, header] : shown) {
      EXPECT_TRUE(value->placed);
      EXPECT_TRUE(header->placed);
      EXPECT_GT(value->width, 0);
      EXPECT_EQ(value->band, pb::DwBand::Detail);
      EXPECT_LE(value->y + value->height, d->bands.detail);
      if (d->style == pb::DwStyle::Grid) {
        // Side by side, each header over its values.
        EXPECT_EQ(header->band, pb::DwBand::Header);
        EXPECT_EQ(header->font.weight, 700);
        EXPECT_EQ(header->x, value->x);
        EXPECT_EQ(header->width, value->width);
        EXPECT_LE(header->y + header->height, d->bands.header);
        EXPECT_GE(value->x, end);
        end = value->x + value->width;
      } else {
        // One per line, the label before its value.
        EXPECT_EQ(header->band, pb::DwBand::Detail);
        EXPECT_LT(header->x + header->width, value->x);
        EXPECT_GE(value->y, end);
        end = value->y + value->height;
      }
    }
  }
}

TEST(PlainLook, DescribeAnswersTheGeneratedLook) {
  pb::DwRegistry r;
  ASSERT_GT(LoadRecordViews(r), 0);
  const pb::DwDefinition* list = r.Find(u"d_ge_personinfo");
  const pb::DwDefinition* form = r.Find(u"d_ge_personinfo_f");
  ASSERT_TRUE(list && form);
  EXPECT_EQ(U8(pb::DescribeDefinition(*list, u"DataWindow.Processing personid.X personid_t.X "
                                             u"personid.Alignment personname.Alignment")),
            "1\n9\n9\n1\n0");
  EXPECT_EQ(U8(pb::DescribeDefinition(*list, u"personid.TabSequence rprid.TabSequence "
                                             u"personname_t.Font.Weight issave.Visible")),
            "10\n20\n700\n1");
  EXPECT_EQ(U8(pb::DescribeDefinition(*form, u"DataWindow.Processing DataWindow.Header.Height "
                                             u"personid.Border personid_t.Alignment")),
            "0\n0\n5\n1");
  // The age field that findings of ages replay on is shown too.
  EXPECT_EQ(U8(pb::DescribeDefinition(*list, u"age.Visible age_t.Text")), "1\n年龄");
}

// A list's text column grows to its widest value once retrieved, up to a bound past which the
// horizontal scroll bar shows the rest; the header over it and the columns right of it follow,
// and a list that takes the rows by ShareData is fitted the same.
TEST(PlainLook, TextColumnsFitTheirValuesWithinABound) {
  pb::DwRegistry r;
  ASSERT_GT(LoadRecordViews(r), 0);
  const pb::DwDefinition* def = r.Find(u"d_ge_building");
  ASSERT_NE(def, nullptr);
  const std::int32_t laid_out = def->columns[std::size_t(def->FindColumn(u"address"))].look.width;
  struct Case {
    int chars;           // the longest address, in Chinese characters
    std::int32_t width;  // the address column's width after Retrieve
  };
  const std::u16string road = u"南";
  for (const Case& c : {Case{1, laid_out}, Case{15, 15 * 55 + 18}, Case{40, 1800}}) {
    SCOPED_TRACE(c.chars);
    pb::Transaction db;
    ASSERT_EQ(db.Connect(":memory:", true), 0);
    ASSERT_GE(db.Execute(u"CREATE TABLE tc_ge_building (buildingid INTEGER, buildingname TEXT,"
                         u" address TEXT, floorcount INTEGER, commno TEXT, issave INTEGER)"),
              0);
    std::u16string address;
    for (int i = 0; i < c.chars; ++i) address += road;
    ASSERT_GE(db.Execute(u"INSERT INTO tc_ge_building VALUES (1, 'A', '" + address +
                         u"', 3, '1', 0), (2, 'B', '北', 4, '1', 0)"),
              0);
    pb::DwEngine dw(&r), shown(&r);
    ASSERT_EQ(dw.SetDataObject(u"d_ge_building"), 1);
    ASSERT_EQ(shown.SetDataObject(u"d_ge_building"), 1);
    dw.SetTransObject(&db);
    ASSERT_EQ(dw.Retrieve(), 2);
    ASSERT_EQ(dw.ShareData(shown), 1);
    for (const pb::DwEngine* e : {&dw, &shown}) {
      const pb::DwDefinition& d = *e->definition();
      const pb::DwLook& a = d.columns[std::size_t(d.FindColumn(u"address"))].look;
      const pb::DwLook& h = d.texts[std::size_t(d.FindText(u"address_t"))].look;
      const pb::DwLook& next = d.columns[std::size_t(d.FindColumn(u"floorcount"))].look;
      EXPECT_EQ(a.width, c.width);
      EXPECT_EQ(h.width, a.width);
      EXPECT_EQ(next.x, a.x + a.width + 9);
      EXPECT_EQ(d.texts[std::size_t(d.FindText(u"floorcount_t"))].look.x, next.x);
    }
  }
}

TEST(PlainLook, AViewWithALookOfItsOwnKeepsIt) {
  pb::DwParseResult p = pb::ParseDefinition(
      "datawindow d_x\ncolumn a\n  type long\n  header \"A\"\ncolumn b\n  type long\n"
      "  at 100 4 50 76\n");
  ASSERT_TRUE(p.definition);
  pb::DwDefinition before = *p.definition;
  GivePlainLook(*p.definition);
  EXPECT_EQ(pb::WriteDefinition(*p.definition), pb::WriteDefinition(before));

  pb::DwParseResult q = pb::ParseDefinition(
      "datawindow d_y\nband detail 90\ncolumn a\n  type long\n  header \"A\"\n");
  ASSERT_TRUE(q.definition);
  GivePlainLook(*q.definition);
  EXPECT_FALSE(q.definition->columns[0].look.placed);
}

}  // namespace
}  // namespace client
