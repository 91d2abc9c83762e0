// The tab control: pages opened at run time (OpenTabWithParm), closed (CloseTab) and selected
// (SelectTab), with selectionchanging / selectionchanged.
//
// The pages are the tab's Control[] (first page 1); SelectedTab is the index of the selected
// page, 0 when none. The rules the runtime leaves to us, chosen so that a window that keeps
// one page at a time (close the selected page, open the next, select it) always gets its
// selection events:
// - Opening a page never selects it: SelectedTab stays as it was (moved up by one when the
//   page is inserted before the selected one) and no selection event runs. SelectTab does it.
// - SelectTab of another page raises selectionchanging(oldindex, newindex) (a result of 1
//   refuses: SelectTab answers -1 and nothing changes), then selects it and raises
//   selectionchanged(oldindex, newindex). Selecting the page already selected does nothing
//   and answers 1. Both events run the tab class's own script before the instance's (event
//   chains, ui_object.h).
// - Closing the selected page selects the page that takes its place (the next one, or the one
//   before when it was the last) and raises only selectionchanged(0, newindex), the old page
//   being gone; closing the last remaining page leaves SelectedTab 0 and raises nothing.
//   Closing any other page only renumbers.
// Writing SelectedTab (the property) with 0 clears the selection without events; with an
// index it selects as SelectTab does.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_control.h"

namespace pb::ui {

// A tab page: a user object shown as one page of a tab (its Text is the tab's label).
class TabPage : public UserObject {
 public:
  explicit TabPage(std::u16string class_name = u"userobject") : UserObject(std::move(class_name)) {}
};

class Tab : public Control {
 public:
  explicit Tab(std::u16string class_name = u"tab") : Control(std::move(class_name)) {}
  ~Tab() override;

  // Opens a page of the registered class `class_name`: the parameter goes into the Message
  // object, the page is inserted before page `index` (0, or beyond the last page: at the end),
  // its controls' constructor events and then its own run (so the page can read
  // Message.StringParm when it builds itself). 1 with `page` referring to it; -1 when the class
  // is unknown or is no tab page (`page` then invalid).
  int OpenTabWithParm(Ref<TabPage>& page, const Parm& parm, std::u16string_view class_name,
                      int index);
  // The same for a page class given as a type.
  template <class P, class... A>
  int OpenTabWithParm(Ref<P>& page, const Parm& parm, int index, A&&... args) {
    Ref<TabPage> p;
    const int r = Insert(std::make_unique<P>(std::forward<A>(args)...), &parm, index, p);
    page = p.template As<P>();
    return r;
  }
  // OpenTab: the same without a parameter (the Message object is left alone).
  template <class P, class... A>
  int OpenTab(Ref<P>& page, int index, A&&... args) {
    Ref<TabPage> p;
    const int r = Insert(std::make_unique<P>(std::forward<A>(args)...), nullptr, index, p);
    page = p.template As<P>();
    return r;
  }
  // 1, or -1 when `page` is not a page of this tab.
  int CloseTab(TabPage& page);
  int SelectTab(int index);
  int SelectTab(TabPage& page);
  int SelectedTab() const { return selected_; }
  void SetSelectedTab(int index);

  // Control[]: the pages in order.
  int PageCount() const { return static_cast<int>(pages_.size()); }
  // Control[index] from 1; nullptr out of range.
  TabPage* Page(int index) const;
  int IndexOf(const TabPage& page) const;  // 0 when not a page of this tab

  // Closes every page (the tab is destroyed with its window). No selection events.
  void ClosePages();
  void DestroyChildren() override { ClosePages(); }

 private:
  int Insert(std::unique_ptr<TabPage> page, const Parm* parm, int index, Ref<TabPage>& out);

  std::vector<std::unique_ptr<TabPage>> pages_;
  int selected_ = 0;
};

}  // namespace pb::ui
