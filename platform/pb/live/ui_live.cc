// The live session (see ui_live.h).
#include "platform/pb/live/ui_live.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/pb/live/ui_fragments.h"
#include "platform/pb/render/ui_render.h"
#include "platform/pb/render/ui_units.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_tab.h"
#include "platform/pb/ui/ui_user.h"

namespace pb::ui {
namespace {

using nlohmann::json;

std::string Utf8(std::u16string_view s) { return Utf16ToUtf8(s); }

// A text member of an action; "" when absent or no text.
std::string TextOf(const json& action, const char* key) {
  const auto it = action.find(key);
  return it != action.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A whole-number member of an action within [lo, hi].
bool NumberOf(const json& action, const char* key, long lo, long hi, long& out) {
  const auto it = action.find(key);
  if (it == action.end() || !it->is_number_integer()) return false;
  const long long v = it->get<long long>();
  if (v < lo || v > hi) return false;
  out = static_cast<long>(v);
  return true;
}

// The children of the page's body: the window as it sits on the renderer's desktop.
std::string BodyOf(const std::string& page) {
  const std::size_t open = page.find("<body");
  const std::size_t start = open == std::string::npos ? open : page.find('>', open);
  const std::size_t end = page.rfind("</body>");
  if (start == std::string::npos || end == std::string::npos || end < start) return page;
  return page.substr(start + 1, end - start - 1);
}

json BoxJson(const MessageBoxRecord& r) {
  return {{"title", Utf8(r.title)},
          {"text", Utf8(r.text)},
          {"icon", Utf8(IconName(r.icon))},
          {"buttons", Utf8(ButtonsName(r.buttons))},
          {"count", ButtonCount(r.buttons)},
          {"default", r.answer}};
}

}  // namespace

// Cuts the drawing into its pieces; a drawing that cannot be cut is all frame.
void LiveSession::Cut(Drawn& d) {
  std::optional<Fragments> f = SplitFragments(d.html);
  if (!f) {
    d.frame = d.html;
    return;
  }
  d.frame = std::move(f->frame);
  for (int t : f->top) {
    for (int c : f->pieces[t].children) d.controls.push_back(c);
  }
  d.pieces.reserve(f->pieces.size());
  for (Fragment& x : f->pieces) {
    Piece p;
    p.id = std::move(x.id);
    p.html = d.html.substr(x.begin, x.end - x.begin);
    p.skeleton = std::move(x.skeleton);
    p.children = std::move(x.children);
    d.pieces.push_back(std::move(p));
  }
}

LiveSession::LiveSession(LiveOptions options)
    : options_(std::move(options)), thread_([this] { Main(); }) {
  std::unique_lock lock(mutex_);
  published_.wait(lock, [&] { return started_; });
}

LiveSession::~LiveSession() {
  End();
  thread_.join();
}

void LiveSession::End() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  published_.notify_all();
}

long LiveSession::version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

nlohmann::json LiveSession::Act(const json& action) {
  auto job = std::make_unique<Job>();
  job->action = action;
  std::future<json> reply = job->reply.get_future();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return {{"ok", false}, {"error", "the session has ended"}};
    queue_.push_back(std::move(job));
  }
  queued_.notify_one();
  return reply.get();
}

nlohmann::json LiveSession::Changes(long since, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  if (wait.count() > 0) {
    published_.wait_for(lock, wait, [&] { return version_ > since || stopping_; });
  }
  return ChangesLocked(since);
}

nlohmann::json LiveSession::ChangesLocked(long since) const {
  json windows = json::array();
  for (const Drawn& d : drawn_) {
    json w = d.info;
    if (d.frame_version > since) {
      w["html"] = d.html;
    } else if (d.version > since) {
      json controls = json::object();
      CollectChanged(d, d.controls, since, controls);
      if (!controls.empty()) w["controls"] = std::move(controls);
    }
    windows.push_back(std::move(w));
  }
  json out = {
      {"version", version_}, {"windows", std::move(windows)}, {"box", box_}, {"popup", popup_}};
  // The menu seldom changes: a page that has it is not sent it again.
  if (menu_version_ > since) out["menu"] = menu_;
  if (stopping_) out["ended"] = true;
  return out;
}

void LiveSession::CollectChanged(const Drawn& d, const std::vector<int>& pieces, long since,
                                 json& out) {
  for (int k : pieces) {
    const Piece& p = d.pieces[k];
    if (p.version > since) {
      out[p.id] = p.html;
    } else {
      CollectChanged(d, p.children, since, out);
    }
  }
}

std::unique_ptr<LiveSession::Job> LiveSession::Next() {
  std::unique_lock lock(mutex_);
  queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
  if (stopping_) return nullptr;
  std::unique_ptr<Job> job = std::move(queue_.front());
  queue_.pop_front();
  return job;
}

void LiveSession::Main() {
  Runtime& rt = Runtime::Current();
  rt.message_boxes().SetPerson([this](const MessageBoxRecord& box) { return AnswerBox(box); });
  rt.SetModalLoop([this](Window& w) { ModalLoop(w); });
  rt.SetMenuPerson([this](Menu& m, int x, int y) { return PickFromPopup(m, x, y); });
  rt.SetRepaint([this] { Repaint(); });
  if (options_.start) options_.start();
  RunPostedUntilIdle();
  FitMaximizedSheets();
  RunPostedUntilIdle();
  // A box of the start may have been answered: that answer's job waits for this outcome.
  Settle();
  while (std::unique_ptr<Job> job = Next()) {
    running_ = std::move(job);
    const std::string error = Run(running_->action, nullptr);
    RunPostedUntilIdle();
    // A sheet opened or a frame sized by the action: its maximised sheets take its workspace.
    FitMaximizedSheets();
    RunPostedUntilIdle();
    Settle(error);
  }
  if (options_.stop) options_.stop();
  rt.message_boxes().SetPerson({});
  rt.SetModalLoop({});
  rt.SetMenuPerson({});
  rt.SetRepaint({});
  std::lock_guard lock(mutex_);
  for (auto& job : queue_) {
    job->reply.set_value({{"ok", false}, {"error", "the session has ended"}});
  }
  queue_.clear();
  published_.notify_all();
}

void LiveSession::Settle(const std::string& error) {
  Publish();
  if (!running_) return;
  long since = -1;
  NumberOf(running_->action, "since", -1, std::numeric_limits<long>::max(), since);
  json reply;
  {
    std::lock_guard lock(mutex_);
    reply = ChangesLocked(since);
  }
  reply["ok"] = error.empty();
  if (!error.empty()) reply["error"] = error;
  running_->reply.set_value(std::move(reply));
  running_.reset();
}

int LiveSession::AnswerBox(const MessageBoxRecord& box) {
  box_record_ = box;
  {
    std::lock_guard lock(mutex_);
    box_ = BoxJson(box);
  }
  // The script that opened the box waits here; the page that caused it learns of the box now.
  Settle();
  int answer = box.answer;
  while (std::unique_ptr<Job> job = Next()) {
    running_ = std::move(job);
    const json& a = running_->action;
    long button = 0;
    const bool answering = TextOf(a, "do") == "answer";
    // The close box and Esc: {"do":"answer","cancel":true}.
    const auto cancel = a.find("cancel");
    if (answering && cancel != a.end() && cancel->is_boolean() && cancel->get<bool>()) {
      if (CancelButton(box.buttons) != 0) {
        answer = CancelButton(box.buttons);
        break;
      }
      Settle("the box has no cancel button");
      continue;
    }
    if (answering && NumberOf(a, "button", 1, ButtonCount(box.buttons), button)) {
      answer = static_cast<int>(button);
      break;
    }
    Settle(answering ? "the box has no such button" : "a message box is waiting for its answer");
  }
  // The answering job is told of the outcome once the script has run on (Settle after it).
  box_record_.reset();
  std::lock_guard lock(mutex_);
  box_ = nullptr;
  return answer;
}

namespace {

// The items a person sees in a popped-up menu, depth-first: hidden items and what lies below
// them are left out.
void PopupItems(const Menu& menu, int depth, bool enabled, json& out) {
  for (const auto& item : menu.Item()) {
    if (!item->Visible()) continue;
    const bool on = enabled && item->Enabled();
    out.push_back({{"item", Utf8(item->name())},
                   {"text", Utf8(item->Text())},
                   {"enabled", on},
                   {"separator", item->Text() == u"-"},
                   {"depth", depth}});
    PopupItems(*item, depth + 1, on, out);
  }
}

// The item of `menu` named `name` that a person can click: shown, enabled, and so is every
// item above it up to `menu`.
const Menu* Clickable(const Menu& menu, const Menu* item) {
  for (const Menu* m = item; m != nullptr && m != &menu; m = m->parent_menu()) {
    if (!m->Visible() || !m->Enabled()) return nullptr;
  }
  return item;
}

}  // namespace

Menu* LiveSession::PickFromPopup(Menu& menu, int x, int y) {
  // The pointer's position is in units from the left and top of the window it was over.
  int left = 0, top = 0;
  Window* over = menu.ParentWindow().get();
  if (over == nullptr || !over->IsOpen()) over = acting_.get();
  {
    std::lock_guard lock(mutex_);
    for (const Drawn& d : drawn_) {
      if (d.window.get() == over) {
        left = d.info.value("left", 0);
        top = d.info.value("top", 0);
      }
    }
    json items = json::array();
    PopupItems(menu, 0, true, items);
    popup_ = {{"x", left + kPageMargin + UnitsToPixelsX(x)},
              {"y", top + kPageMargin + UnitsToPixelsY(y)},
              {"items", std::move(items)}};
  }
  Settle();
  Menu* picked = nullptr;
  while (std::unique_ptr<Job> job = Next()) {
    running_ = std::move(job);
    const json& a = running_->action;
    if (TextOf(a, "do") != "popup") {
      Settle("a menu is open");
      continue;
    }
    const std::string name = TextOf(a, "item");
    if (name.empty()) break;  // dismissed
    const std::optional<std::u16string> name16 = Utf8ToUtf16Strict(name);
    Menu* item = name16 ? menu.Find(*name16) : nullptr;
    if (item == nullptr || Clickable(menu, item) == nullptr) {
      // A disabled item does not close the menu: the person can still pick another.
      Settle(item == nullptr ? "the menu has no item " + name : "the item " + name + " is disabled");
      continue;
    }
    picked = item;
    break;
  }
  // The job that picked is told of the outcome once the script has run on.
  std::lock_guard lock(mutex_);
  popup_ = nullptr;
  return picked;
}

// A progress bar moved while a script runs: the page is shown it, at most once per interval.
void LiveSession::Repaint() {
  // Before the start's first drawing the session's owner still waits for it: a drawing now
  // would let the owner go on while the start is half done.
  if (!started_) return;
  const auto now = options_.clock();
  if (now - last_repaint_ < options_.repaint_every) return;
  last_repaint_ = now;
  Publish();
}

void LiveSession::ModalLoop(Window& w) {
  modal_stack_.emplace_back(&w);
  Settle();
  while (w.IsOpen()) {
    std::unique_ptr<Job> job = Next();
    if (!job) break;
    running_ = std::move(job);
    const std::string error = Run(running_->action, &w);
    RunPostedUntilIdle();
    // The job that closed the window is answered by the script that opened it, as it runs on.
    if (!w.IsOpen() && error.empty()) break;
    Settle(error);
  }
  modal_stack_.pop_back();
}

int LiveSession::IdOf(Window& w) {
  for (const auto& [id, ref] : ids_) {
    if (ref.get() == &w) return id;
  }
  const int id = next_id_++;
  ids_.emplace(id, Ref<Window>(&w));
  return id;
}

Window* LiveSession::WindowById(const json& action, std::string& error) {
  long id = 0;
  if (!NumberOf(action, "window", 1, 1'000'000'000, id)) {
    error = "the action names no window";
    return nullptr;
  }
  const auto it = ids_.find(static_cast<int>(id));
  Window* w = it == ids_.end() ? nullptr : it->second.get();
  if (w == nullptr || !w->IsOpen()) {
    error = "window " + std::to_string(id) + " is not open";
    return nullptr;
  }
  return w;
}

void LiveSession::Point(Window& w, const Control& c, long px, long py) {
  const std::optional<PixelBox> place = ControlPlace(w, c);
  if (!place) return;
  std::lock_guard lock(mutex_);
  int left = 0, top = 0;
  for (const Drawn& d : drawn_) {
    if (d.window.get() == &w) {
      left = d.info.value("left", 0);
      top = d.info.value("top", 0);
    }
  }
  // The point on the page, then in each open window's own terms: a script may pop a menu over
  // another window (the frame) than the one the person pointed in.
  const long x = left + place->x + px, y = top + place->y + py;
  for (const Drawn& d : drawn_) {
    if (Window* over = d.window.get()) {
      over->SetPointer(PixelsToUnitsX(static_cast<std::int32_t>(x - d.info.value("left", 0))),
                       PixelsToUnitsY(static_cast<std::int32_t>(y - d.info.value("top", 0))));
    }
  }
}

std::string LiveSession::Run(const json& action, Window* modal) {
  if (!action.is_object()) return "an action is a JSON object";
  const std::string verb = TextOf(action, "do");
  if (verb == "answer") return "no message box is waiting";
  if (verb == "popup") return "no menu is open";
  if (verb == "menu") {
    if (modal != nullptr) return "a response window is open";
    if (!options_.open_entry) return "there is no menu";
    const std::string entry = TextOf(action, "entry");
    if (entry.empty()) return "the action names no menu entry";
    return options_.open_entry(entry) == 1 ? "" : "the entry " + entry + " opens nothing";
  }

  std::string error;
  Window* w = WindowById(action, error);
  if (w == nullptr) return error;
  if (modal != nullptr && w != modal) return "a response window is open";
  acting_ = Ref<Window>(w);
  if (verb == "close") return w->CloseFromTitleBar() == 1 ? "" : "the window cannot close";
  if (verb == "resize") {
    // The page drags in pixels; the window's layout works in units.
    long width = 0, height = 0;
    if (!NumberOf(action, "width", 0, 8192, width) ||
        !NumberOf(action, "height", 0, 8192, height)) {
      return "resize takes a width and a height in pixels from 0 to 8192";
    }
    w->UserResize(PixelsToUnitsX(static_cast<std::int32_t>(width)),
                  PixelsToUnitsY(static_cast<std::int32_t>(height)));
    return "";
  }

  const std::string name = TextOf(action, "control");
  const std::optional<std::u16string> name16 = Utf8ToUtf16Strict(name);
  Control* c = name16 && !name16->empty() ? FindControl(*w, *name16) : nullptr;
  if (c == nullptr) return "no control " + name + " in window " + Utf8(w->name());
  if (verb == "click" || verb == "dblclick" || verb == "rclick") {
    if (auto* dw = dynamic_cast<DataWindowControl*>(c)) {
      if (!dw->Visible() || !dw->Enabled()) return "the control is disabled";
      long row = 0;
      if (action.contains("row") && !NumberOf(action, "row", 0, 2'000'000'000, row)) {
        return "row is a whole number from 0";
      }
      // Where the pointer was, in pixels from the control's corner, when the page tells it: the
      // events take it in units (a popup menu opens there).
      long px = 0, py = 0;
      if ((action.contains("x") && !NumberOf(action, "x", 0, 8192, px)) ||
          (action.contains("y") && !NumberOf(action, "y", 0, 8192, py))) {
        return "x and y are pixels from 0 to 8192";
      }
      const int x = PixelsToUnitsX(static_cast<std::int32_t>(px));
      const int y = PixelsToUnitsY(static_cast<std::int32_t>(py));
      if (action.contains("x") || action.contains("y")) Point(*w, *dw, px, py);
      if (verb == "click") {
        dw->Click(row, x, y);
      } else if (verb == "dblclick") {
        dw->DoubleClick(row, x, y);
      } else {
        dw->RButtonDown(row, x, y);
      }
      return "";
    }
    if (verb == "click") {
      if (auto* button = dynamic_cast<PictureButton*>(c)) {
        return button->Click() == 1 ? "" : "the button is disabled";
      }
    }
    if (!c->Visible() || !c->Enabled()) return "the control is disabled";
    c->TriggerEvent(verb == "click"      ? u"clicked"
                    : verb == "dblclick" ? u"doubleclicked"
                                         : u"rbuttondown");
    return "";
  }
  if (verb == "scroll") {
    auto* dw = dynamic_cast<DataWindowControl*>(c);
    if (dw == nullptr) return "the control " + name + " does not scroll";
    const long rows = dw->engine().RowCount();
    long row = 0;
    if (!NumberOf(action, "row", 1, std::max(rows, 1L), row)) {
      return "the list has no row to scroll to there (rows 1 to " + std::to_string(rows) + ")";
    }
    dw->ScrollTo(row);
    return "";
  }
  if (verb == "key") {
    // A key that moves the list's current row goes through the events a click on the row
    // raises, so that whatever a click is refused (the rights gate) the key is refused too.
    auto* dw = dynamic_cast<DataWindowControl*>(c);
    if (dw == nullptr) return "the control " + name + " is no DataWindow";
    if (!dw->Visible() || !dw->Enabled()) return "the control is disabled";
    long page = 1;
    if (action.contains("page") && !NumberOf(action, "page", 1, 10'000, page)) {
      return "page is a count of rows from 1 to 10000";
    }
    const std::string key = TextOf(action, "key");
    const long rows = dw->engine().RowCount(), current = dw->engine().GetRow();
    long row = current;
    if (key == "up") row = current - 1;
    else if (key == "down") row = current + 1;
    else if (key == "pageup") row = current - page;
    else if (key == "pagedown") row = current + page;
    else if (key == "home") row = 1;
    else if (key == "end") row = rows;
    else return "unknown key " + key;
    row = std::clamp(row, std::min(rows, 1L), rows);
    if (row >= 1 && row != current) dw->Click(row);
    return "";
  }
  if (verb == "type") {
    auto* sle = dynamic_cast<SingleLineEdit*>(c);
    if (sle == nullptr) return "the control " + name + " takes no text";
    const std::optional<std::u16string> text = Utf8ToUtf16Strict(TextOf(action, "text"));
    if (!text) return "the text is not UTF-8";
    return sle->Type(*text) == 1 ? "" : "the edit takes no text";
  }
  if (verb == "edit") {
    // A person's entry in a cell (a pick from a drop-down list is one): itemchanged decides.
    auto* dw = dynamic_cast<DataWindowControl*>(c);
    if (dw == nullptr) return "the control " + name + " is no DataWindow";
    if (!dw->Visible() || !dw->Enabled()) return "the control is disabled";
    const DwDefinition* def = dw->engine().definition();
    const std::optional<std::u16string> column = Utf8ToUtf16Strict(TextOf(action, "column"));
    if (def == nullptr || !column || column->empty() || def->FindColumn(*column) < 0) {
      return "the list has no column " + TextOf(action, "column");
    }
    const long rows = dw->engine().RowCount();
    long row = 0;
    if (!NumberOf(action, "row", 1, std::max(rows, 1L), row) || row > rows) {
      return "the list has no row there (rows 1 to " + std::to_string(rows) + ")";
    }
    const auto data = action.find("data");
    if (data == action.end() || !data->is_string()) return "edit takes its data as text";
    const std::optional<std::u16string> text = Utf8ToUtf16Strict(data->get<std::string>());
    if (!text) return "the text is not UTF-8";
    return dw->Type(row, *column, *text) == 1 ? "" : "the entry was not accepted";
  }
  if (verb == "tab" || verb == "closetab") {
    auto* tab = dynamic_cast<Tab*>(c);
    if (tab == nullptr) return "the control " + name + " is no tab control";
    long index = 0;
    if (!NumberOf(action, "index", 1, tab->PageCount(), index)) return "the tab has no such page";
    if (verb == "tab") return tab->SelectTab(static_cast<int>(index)) == 1 ? "" : "refused";
    return tab->CloseTab(*tab->Page(static_cast<int>(index))) == 1 ? "" : "refused";
  }
  return "unknown action " + verb;
}

void LiveSession::FitMaximizedSheets() {
  for (Window* w : Runtime::Current().windows()) {
    Window* frame = w->ParentWindow().get();
    if (!w->IsOpen() || frame == nullptr || w->State() != WindowState::Maximized) continue;
    const PixelBox area = SheetArea(*frame);
    const int width = PixelsToUnitsX(area.w), height = PixelsToUnitsY(area.h);
    // The runtime's own sizetype for a maximised window.
    if (w->Width() != width || w->Height() != height) w->UserResize(width, height, 2);
  }
}

void LiveSession::Publish() {
  // Windows in the order opened, except that the sheets of a frame stack in the order they
  // were activated, the active one on top. A sheet sits in its frame's workspace at its X and
  // Y; a response window is centred over the window opened before it.
  std::vector<Window*> open;
  for (Window* w : Runtime::Current().windows()) {
    if (w->IsOpen() && w->Visible()) open.push_back(w);
  }
  // Response windows stay over every sheet, whichever is active.
  auto layer = [](Window* w) {
    if (w->Type() == WindowType::Response) return 3;
    const Window* frame = w->ParentWindow().get();
    if (frame == nullptr) return 0;
    return frame->GetActiveSheet().get() == w ? 2 : 1;
  };
  std::stable_sort(open.begin(), open.end(),
                   [&](Window* a, Window* b) { return layer(a) < layer(b); });
  std::vector<Drawn> now;
  std::map<Window*, std::pair<int, int>> place;
  Window* last_top = nullptr;
  Window* box_owner = nullptr;  // the window a message box is centred over
  for (Window* w : open) {
    Drawn d;
    d.id = IdOf(*w);
    d.window = Ref<Window>(w);
    d.html = BodyOf(RenderPage(*w, memos_[d.id]));
    int left = 0, top = 0;
    json parent = nullptr;
    const Window* frame = w->ParentWindow().get();
    if (frame != nullptr && place.count(const_cast<Window*>(frame))) {
      const auto [fx, fy] = place[const_cast<Window*>(frame)];
      const PixelBox area = SheetArea(*frame);
      // A maximised sheet fills the workspace whatever its own X and Y.
      const bool maximized = w->State() == WindowState::Maximized;
      left = fx + area.x + (maximized ? 0 : UnitsToPixelsX(w->X()));
      top = fy + area.y + (maximized ? 0 : UnitsToPixelsY(w->Y()));
      parent = IdOf(*const_cast<Window*>(frame));
    } else if (w->Type() == WindowType::Response && last_top != nullptr) {
      const auto [px, py] = place[last_top];
      left = px + (UnitsToPixelsX(last_top->Width()) - UnitsToPixelsX(w->Width())) / 2;
      top = py + (UnitsToPixelsY(last_top->Height()) - UnitsToPixelsY(w->Height())) / 2;
      parent = IdOf(*last_top);
    }
    place[w] = {left, top};
    if (w->Type() != WindowType::Response) last_top = w;
    // A box belongs to the frame of the sheet a script runs in, or to a response window.
    if (frame == nullptr) box_owner = w;
    bool modal = false;
    for (const Ref<Window>& m : modal_stack_) modal = modal || m.get() == w;
    d.info = {{"id", d.id},     {"name", Utf8(w->name())}, {"title", Utf8(w->Title())},
              {"left", left},   {"top", top},              {"parent", parent},
              {"modal", modal}};
    now.push_back(std::move(d));
  }

  for (auto it = memos_.begin(); it != memos_.end();) {
    const bool shown =
        std::any_of(now.begin(), now.end(), [&](const Drawn& d) { return d.id == it->first; });
    it = shown ? std::next(it) : memos_.erase(it);
  }
  json menu = options_.menu ? options_.menu() : json::array();
  std::string box_html;
  if (box_record_ && box_owner != nullptr) {
    // The renderer's pages sit on their desktop at its margin: so does the box.
    const auto [bx, by] = place[box_owner];
    box_html = RenderMessageBox(*box_record_, {bx + kPageMargin, by + kPageMargin,
                                               UnitsToPixelsX(box_owner->Width()),
                                               UnitsToPixelsY(box_owner->Height())});
  }

  std::lock_guard lock(mutex_);
  if (box_.is_object() && !box_html.empty()) box_["html"] = std::move(box_html);
  const long next = version_ + 1;
  bool changed = now.size() != drawn_.size() || menu != menu_;
  if (menu != menu_ || menu_version_ == 0) menu_version_ = next;
  menu_ = std::move(menu);
  for (Drawn& d : now) {
    const Drawn* before = nullptr;
    for (const Drawn& b : drawn_) {
      if (b.id == d.id) before = &b;
    }
    Cut(d);
    d.version = before != nullptr && before->html == d.html && before->info == d.info
                    ? before->version
                    : next;
    d.frame_version = before != nullptr && before->frame == d.frame ? before->frame_version : next;
    std::map<std::string_view, const Piece*> old;
    if (before != nullptr) {
      for (const Piece& p : before->pieces) old.emplace(p.id, &p);
    }
    for (Piece& p : d.pieces) {
      const auto it = old.find(p.id);
      p.version = it != old.end() && it->second->skeleton == p.skeleton ? it->second->version : next;
    }
    changed = changed || d.version == next;
  }
  for (std::size_t i = 0; !changed && i < now.size(); ++i) changed = now[i].id != drawn_[i].id;
  if (box_ != published_box_ || popup_ != published_popup_) changed = true;
  published_box_ = box_;
  published_popup_ = popup_;
  drawn_ = std::move(now);
  if (!started_) {
    started_ = true;
    published_.notify_all();
  }
  if (changed) {
    version_ = next;
    published_.notify_all();
  }
}

}  // namespace pb::ui
