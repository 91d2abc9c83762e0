// The tab control and its selection rules (see the header for the choices made).
#include "platform/pb/ui/ui_tab.h"

#include <algorithm>

namespace pb::ui {

Tab::~Tab() = default;

int Tab::Insert(std::unique_ptr<TabPage> page, const Parm* parm, int index, Ref<TabPage>& out) {
  out = {};
  if (!page) return -1;
  if (parm != nullptr) parm->StoreIn(Runtime::Current().message());
  page->set_parent(this);
  const int count = PageCount();
  const int pos = index >= 1 && index <= count ? index : count + 1;
  TabPage& p = *page;
  pages_.insert(pages_.begin() + (pos - 1), std::move(page));
  if (selected_ >= pos) ++selected_;
  out = Ref<TabPage>(&p);
  p.ConstructChildren();
  p.TriggerEvent(u"constructor");
  return 1;
}

int Tab::OpenTabWithParm(Ref<TabPage>& page, const Parm& parm, std::u16string_view class_name,
                         int index) {
  page = {};
  std::unique_ptr<Object> o = Runtime::Current().Create(class_name);
  auto* p = dynamic_cast<TabPage*>(o.get());
  if (p == nullptr) return -1;
  o.release();
  return Insert(std::unique_ptr<TabPage>(p), &parm, index, page);
}

TabPage* Tab::Page(int index) const {
  if (index < 1 || index > PageCount()) return nullptr;
  return pages_[static_cast<std::size_t>(index - 1)].get();
}

int Tab::IndexOf(const TabPage& page) const {
  for (int i = 0; i < PageCount(); ++i) {
    if (pages_[static_cast<std::size_t>(i)].get() == &page) return i + 1;
  }
  return 0;
}

int Tab::CloseTab(TabPage& page) {
  const int index = IndexOf(page);
  if (index == 0) return -1;
  page.TriggerEvent(u"destructor");
  page.DestroyChildren();
  page.Invalidate();
  std::unique_ptr<TabPage> dead = std::move(pages_[static_cast<std::size_t>(index - 1)]);
  pages_.erase(pages_.begin() + (index - 1));
  Runtime::Current().Bury(std::move(dead));
  if (index < selected_) {
    --selected_;
  } else if (index == selected_) {
    if (pages_.empty()) {
      selected_ = 0;
    } else {
      selected_ = std::min(index, PageCount());
      TriggerEvent(u"selectionchanged", {Value::Long(0), Value::Long(selected_)});
    }
  }
  return 1;
}

int Tab::SelectTab(int index) {
  if (index < 1 || index > PageCount()) return -1;
  if (index == selected_) return 1;
  const int old = selected_;
  if (TriggerEvent(u"selectionchanging", {Value::Long(old), Value::Long(index)}).value_or(0) ==
      1) {
    return -1;
  }
  if (!alive() || index > PageCount()) return -1;
  selected_ = index;
  RecordWrite(*this, u"selectedtab", Value::Long(index));
  TriggerEvent(u"selectionchanged", {Value::Long(old), Value::Long(index)});
  return 1;
}

int Tab::SelectTab(TabPage& page) {
  const int index = IndexOf(page);
  return index == 0 ? -1 : SelectTab(index);
}

void Tab::SetSelectedTab(int index) {
  if (index <= 0) {
    selected_ = 0;
    RecordWrite(*this, u"selectedtab", Value::Long(0));
    return;
  }
  SelectTab(index);
}

void Tab::ClosePages() {
  for (auto& p : pages_) {
    p->TriggerEvent(u"destructor");
    p->DestroyChildren();
    p->Invalidate();
    Runtime::Current().Bury(std::move(p));
  }
  pages_.clear();
  selected_ = 0;
}

}  // namespace pb::ui
