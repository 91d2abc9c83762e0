// The event wiring the check window and the pending-items window share: the item list dw_head
// (read-only on construction, the rights gate, the selected-item handling, the click), the
// record list dw_content (the click, the actions passed on to the current page, the row change)
// and tab_1's page change, each raised event handed to the window's script of the same name.
//
// A template over the window class: the two windows are separate classes whose scripts have the
// same names and signatures. W needs public dw_head, dw_content and tab_1 controls and the
// public scripts dw_head_rowfocuschanging/_rowfocuschanged/_clicked,
// dw_content_clicked/_passon/_rowfocuschanged and tab_1_selectionchanged.
#pragma once

#include <string>
#include <string_view>

#include "platform/pb/ui_object.h"
#include "platform/pb/value.h"

namespace quality {

// REQUIRES: the window's controls exist; `w` outlives them (they belong to its control list).
template <class W>
void WireItemFrameEvents(W& w) {
  using pb::ui::EventContext;
  W* self = &w;

  w.dw_head->On(u"constructor", [self](EventContext&) -> long {
    self->dw_head->engine().Modify(u"DataWindow.ReadOnly=yes");
    return 0;
  });
  w.dw_head->On(u"rowfocuschanging", [self](EventContext& e) -> long {
    return self->dw_head_rowfocuschanging(e.long_arg(0), e.long_arg(1));
  });
  w.dw_head->On(u"rowfocuschanged", [self](EventContext& e) -> long {
    self->dw_head_rowfocuschanged(e.long_arg(0));
    return 0;
  });
  w.dw_head->On(u"clicked",
                [self](EventContext& e) -> long { return self->dw_head_clicked(e.long_arg(2)); });

  auto dwo_of = [](const EventContext& e) {
    const pb::Value& v = e.arg(3);
    return v.is_null() || v.kind() != pb::Kind::Text ? std::u16string() : v.text();
  };
  w.dw_content->On(u"clicked", [self, dwo_of](EventContext& e) -> long {
    self->dw_content_clicked(static_cast<int>(e.long_arg(0)), static_cast<int>(e.long_arg(1)),
                             e.long_arg(2), dwo_of(e));
    return 0;
  });
  for (std::u16string_view event : {u"doubleclicked", u"rbuttondown"}) {
    w.dw_content->On(event, [self, dwo_of, event](EventContext& e) -> long {
      self->dw_content_passon(event, static_cast<int>(e.long_arg(0)),
                              static_cast<int>(e.long_arg(1)), e.long_arg(2), dwo_of(e));
      return 0;
    });
  }
  w.dw_content->On(u"rowfocuschanged", [self](EventContext& e) -> long {
    self->dw_content_rowfocuschanged(e.long_arg(0));
    return 0;
  });

  w.tab_1->On(u"selectionchanged", [self](EventContext& e) -> long {
    self->tab_1_selectionchanged(static_cast<int>(e.long_arg(0)), static_cast<int>(e.long_arg(1)));
    return 0;
  });
}

}  // namespace quality
