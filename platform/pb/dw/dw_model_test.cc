// Randomized model test: the same random operations on two engines sharing their rows and on a
// trivial model (a vector of rows with visible and change flags, and a map for the database),
// compared after every step. Operations: insert, delete, set item, filter, sort, update,
// retrieve, each through either engine, and ending and renewing the share.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

constexpr const char* kModelView = R"X(datawindow d_model
select "SELECT id, name, n FROM m ORDER BY id"
update_table m
column id
  type long
  key
column name
  type char(8)
  update
column n
  type long
  update
  initial "0"
)X";

struct MRow {
  int id = 0;
  std::optional<std::u16string> name;
  std::optional<int> n;
  bool visible = true;
  bool is_new = false;
  bool modified = false;
};

struct Spec {
  std::optional<int> filter_above;  // filter "n > k"
  int sort = 0;                     // 0 none, 1 "n A", 2 "n D", 3 "name A, n D"
};

std::u16string FilterText(const Spec& s) {
  if (!s.filter_above) return u"";
  std::string t = "n > " + std::to_string(*s.filter_above);
  return std::u16string(t.begin(), t.end());
}
const char16_t* SortText(int sort) {
  static const char16_t* texts[] = {u"", u"n A", u"n D", u"name A, n D"};
  return texts[sort];
}

template <class T>
int Cmp(const std::optional<T>& a, const std::optional<T>& b) {
  if (!a || !b) return a.has_value() == b.has_value() ? 0 : (a ? 1 : -1);
  return *a < *b ? -1 : *b < *a ? 1 : 0;
}

class Model {
 public:
  std::vector<MRow> order, deleted;
  std::map<int, std::pair<std::optional<std::u16string>, std::optional<int>>> db;

  std::vector<MRow*> Visible() {
    std::vector<MRow*> v;
    for (auto& r : order)
      if (r.visible) v.push_back(&r);
    return v;
  }
  void Filter(const Spec& s) {
    for (auto& r : order) r.visible = !s.filter_above || (r.n && *r.n > *s.filter_above);
  }
  void Sort(const Spec& s) {
    if (s.sort == 0) return;
    std::stable_sort(order.begin(), order.end(), [&](const MRow& a, const MRow& b) {
      if (s.sort == 1) return Cmp(a.n, b.n) < 0;
      if (s.sort == 2) return Cmp(a.n, b.n) > 0;
      int c = Cmp(a.name, b.name);
      return c != 0 ? c < 0 : Cmp(a.n, b.n) > 0;
    });
  }
  void Retrieve(const Spec& s) {
    order.clear();
    deleted.clear();
    for (auto& [id, v] : db) order.push_back(MRow{id, v.first, v.second});
    Filter(s);
    Sort(s);
  }
  void Update() {
    for (auto& r : deleted) db.erase(r.id);
    deleted.clear();
    for (auto& r : order) {
      if (r.modified) db[r.id] = {r.name, r.n};
      r.modified = r.is_new = false;
    }
  }
};

void Compare(DwEngine& dw, Model& m, int step) {
  auto vis = m.Visible();
  ASSERT_EQ(dw.RowCount(), long(vis.size())) << "step " << step;
  ASSERT_EQ(dw.FilteredCount(), long(m.order.size() - vis.size())) << "step " << step;
  ASSERT_EQ(dw.DeletedCount(), long(m.deleted.size())) << "step " << step;
  long modified = 0;
  for (auto& r : m.order) modified += r.modified;
  ASSERT_EQ(dw.ModifiedCount(), modified) << "step " << step;
  for (std::size_t i = 0; i < vis.size(); ++i) {
    const long row = long(i + 1);
    ASSERT_EQ(dw.GetItemLong(row, u"id"), Value::Long(vis[i]->id)) << "step " << step;
    Value name = dw.GetItemString(row, u"name");
    ASSERT_EQ(name, vis[i]->name ? Value::Text(*vis[i]->name) : Value::Null(Kind::Text))
        << "step " << step << " row " << row;
    Value n = dw.GetItemLong(row, u"n");
    ASSERT_EQ(n, vis[i]->n ? Value::Long(*vis[i]->n) : Value::Null(Kind::Long))
        << "step " << step << " row " << row;
  }
}

void CompareDatabase(Transaction& sqlca, Model& m) {
  auto q = sqlca.OpenQuery(u"SELECT id, name, n FROM m ORDER BY id");
  ASSERT_TRUE(q);
  auto it = m.db.begin();
  while (q->Step() == StepResult::Row) {
    ASSERT_NE(it, m.db.end());
    EXPECT_EQ(*q->Column(0, Kind::Long), Value::Long(it->first));
    Value name = *q->Column(1, Kind::Text);
    EXPECT_EQ(name, it->second.first ? Value::Text(*it->second.first) : Value::Null(Kind::Text));
    Value n = *q->Column(2, Kind::Long);
    EXPECT_EQ(n, it->second.second ? Value::Long(*it->second.second) : Value::Null(Kind::Long));
    ++it;
  }
  EXPECT_EQ(it, m.db.end());
}

TEST(DwModel, RandomOperationsMatchAVectorModel) {
  DwRegistry registry;
  ASSERT_EQ(registry.RegisterText(kModelView), u"");
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    Transaction sqlca;
    ASSERT_EQ(sqlca.Connect(":memory:", true), 0);
    ASSERT_EQ(sqlca.Execute(u"create table m (id integer primary key, name text, n integer)"), 0);
    Model m;
    int next_id = 1;
    for (; next_id <= 20; ++next_id) {
      std::u16string name(1, char16_t(u'a' + pick(4)));
      std::vector<Value> host = {Value::Long(next_id), Value::Text(name), Value::Long(pick(10))};
      ASSERT_EQ(sqlca.Execute(u"insert into m values (?, ?, ?)", host), 0);
      m.db[next_id] = {name, host[2].long_value()};
    }
    ASSERT_EQ(sqlca.Commit(), 0);
    DwEngine a(&registry), b(&registry);
    ASSERT_EQ(a.SetDataObject(u"d_model"), 1);
    ASSERT_EQ(b.SetDataObject(u"d_model"), 1);
    ASSERT_EQ(a.SetTransObject(&sqlca), 1);
    ASSERT_EQ(b.SetTransObject(&sqlca), 1);
    ASSERT_EQ(a.ShareData(b), 1);
    Spec spec[2];
    ASSERT_EQ(a.Retrieve(), long(m.db.size()));
    m.Retrieve(spec[0]);
    for (int step = 0; step < 1500; ++step) {
      const int which = pick(2);
      DwEngine& dw = which ? b : a;
      const long rows = dw.RowCount();
      switch (pick(10)) {
        case 0:
        case 1: {  // insert and give it a key
          long before = pick(int(rows) + 1);
          long row = dw.InsertRow(before);
          ASSERT_EQ(row, before == 0 ? rows + 1 : before);
          ASSERT_EQ(dw.SetItem(row, u"id", Value::Long(next_id)), 1);
          MRow r{next_id++, std::nullopt, 0, true, true, true};
          if (before == 0) {
            m.order.push_back(r);
          } else {
            MRow* at = m.Visible()[before - 1];
            m.order.insert(m.order.begin() + (at - m.order.data()), r);
          }
          break;
        }
        case 2: {  // delete
          if (rows == 0) break;
          long row = 1 + pick(int(rows));
          ASSERT_EQ(dw.DeleteRow(row), 1);
          MRow* at = m.Visible()[row - 1];
          if (!at->is_new) m.deleted.push_back(*at);
          m.order.erase(m.order.begin() + (at - m.order.data()));
          break;
        }
        case 3:
        case 4: {  // set an item
          if (rows == 0) break;
          long row = 1 + pick(int(rows));
          MRow* at = m.Visible()[row - 1];
          if (pick(2)) {
            std::optional<std::u16string> v;
            if (pick(5)) v = std::u16string(1, char16_t(u'a' + pick(4)));
            ASSERT_EQ(dw.SetItem(row, u"name", v ? Value::Text(*v) : Value::Null(Kind::Text)), 1);
            at->name = v;
          } else {
            std::optional<int> v;
            if (pick(5)) v = pick(10);
            ASSERT_EQ(dw.SetItem(row, u"N", v ? Value::Long(*v) : Value::Null(Kind::Long)), 1);
            at->n = v;
          }
          at->modified = true;
          break;
        }
        case 5: {  // filter
          Spec& s = spec[which];
          s.filter_above = pick(3) ? std::optional<int>(pick(10)) : std::nullopt;
          ASSERT_EQ(dw.SetFilter(FilterText(s)), 1);
          ASSERT_EQ(dw.Filter(), 1);
          m.Filter(s);
          break;
        }
        case 6: {  // sort
          Spec& s = spec[which];
          s.sort = pick(4);
          ASSERT_EQ(dw.SetSort(SortText(s.sort)), 1);
          ASSERT_EQ(dw.Sort(), 1);
          m.Sort(s);
          break;
        }
        case 7: {  // update and commit
          ASSERT_EQ(dw.Update(), 1) << Utf16ToUtf8(sqlca.SQLErrText);
          ASSERT_EQ(sqlca.Commit(), 0);
          m.Update();
          CompareDatabase(sqlca, m);
          break;
        }
        case 9: {  // stop sharing and share again: the primary keeps the rows
          ASSERT_EQ(b.ShareDataOff(), 1);
          ASSERT_EQ(b.RowCount() + b.FilteredCount() + b.DeletedCount(), 0);
          ASSERT_EQ(a.ShareData(b), 1);
          break;
        }
        case 8: {  // retrieve now and then
          if (pick(4)) break;
          ASSERT_EQ(dw.Update(), 1);
          ASSERT_EQ(sqlca.Commit(), 0);
          m.Update();
          ASSERT_EQ(dw.Retrieve(), long(std::count_if(m.db.begin(), m.db.end(), [&](auto& e) {
                      return !spec[which].filter_above ||
                             (e.second.second && *e.second.second > *spec[which].filter_above);
                    })));
          m.Retrieve(spec[which]);
          break;
        }
      }
      Compare(a, m, step);
      Compare(b, m, step);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace pb
