// A live session of the window model for a person at a browser: the runtime's one
// user-interface thread, the actions the page sends and the changes it is told to draw.
//
// Every script runs on the session's own thread, which owns the runtime (Runtime::Current is per
// thread). Other threads (the HTTP server's) only hand actions in and read what was drawn:
// actions wait their turn in one queue, so scripts never run two at a time. A person's action
// raises the event a test would raise (Click, UserResize, SelectTab ...), then the posted events
// run, as the platform returns to its message loop.
//
// Modal windows wait for the person. A message box without a queued answer, and a response window
// without a queued scripted action, block the script that opened them on the session's thread:
// the thread keeps taking actions from the queue, answers the box or runs the actions aimed at
// the response window, and refuses every other action, as the platform's modal loop does. A page
// reloaded meanwhile reads the same state, the box still waiting. A popup menu without a
// queued choice waits the same way for the person's pick ({"do":"popup","item":NAME}, or ""
// to dismiss it); the page is told of it under "popup".
//
// What the page is told: each open window drawn by the renderer (ui_render.h) at its place (a
// sheet in its frame, a response window centred over the window opened before it; a control
// with its redraw off as the page was last shown it), the version at which its drawing last
// changed, and the waiting box. A reply carries only what changed after
// the version the page says it has: a window's whole drawing when the page lacks it or its frame
// changed (size, title bar), otherwise the outer HTML of the smallest id'd elements of it that
// changed (ui_fragments.h), each kept with the version at which it last changed; the module menu
// only when it changed after that version.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/pb/render/ui_render.h"
#include "platform/pb/ui/ui_menu.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "platform/pb/ui/ui_object.h"
#include "platform/pb/ui/ui_window.h"

namespace pb::ui {

struct LiveOptions {
  // Runs first on the session's thread: opens the windows the person starts with. Boxes it
  // shows already wait for the person.
  std::function<void()> start;
  // Runs last on the session's thread, after the person's last action (closes the windows).
  std::function<void()> stop;
  // The action {"do":"menu","entry":"..."}: opens a module-menu entry; returns its result.
  std::function<int(const std::string& entry)> open_entry;
  // The menu the page shows: [{"entry":"...","title":"..."}, ...] (run on the session's thread).
  std::function<nlohmann::json()> menu;
  // The clock that paces drawing while a script runs (tests drive it by hand), and the least
  // time between two such drawings: a progress bar moved in a loop is shown moving without
  // drawing every step. The state at the script's end is always drawn.
  std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
  std::chrono::milliseconds repaint_every{100};
};

class LiveSession {
 public:
  // Starts the session's thread and returns once `start` has run or waits for the person.
  explicit LiveSession(LiveOptions options);
  // Refuses the actions still queued, lets a waiting box take its default and a response window
  // close from its title bar, runs `stop` and joins the thread.
  ~LiveSession();
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;

  // One action from the page (any thread). Waits its turn, then until the action has run (its
  // posted events included) or has opened a modal box or window that now waits for the person.
  // The reply: {"ok":true, ...changes since action["since"]} or {"ok":false,"error":"..."}
  // with the changes too, so that the page can redraw what is true.
  nlohmann::json Act(const nlohmann::json& action);

  // The changes after version `since` (any thread): at once when there are any, else after
  // waiting up to `wait` for one (long polling).
  nlohmann::json Changes(long since, std::chrono::milliseconds wait = {});

  // The latest version drawn.
  long version() const;

  // Ends the session from any thread: the actions still queued and those that come later are
  // refused, and every long poll answers at once with "ended". The session thread then winds
  // down as the destructor describes; the destructor waits for it.
  void End();

 private:
  struct Job {
    nlohmann::json action;
    std::promise<nlohmann::json> reply;
  };
  // An id'd element of a window's drawing.
  struct Piece {
    std::string id;
    std::string html;      // its outer HTML
    std::string skeleton;  // the same with its children's pieces marked
    long version = 0;      // when its skeleton last changed
    std::vector<int> children;
  };
  struct Drawn {
    int id = 0;
    Ref<Window> window;
    std::string html;
    long version = 0;        // when anything of it last changed
    long frame_version = 0;  // when it appeared or its frame last changed
    std::string frame;       // the drawing with its controls marked
    std::vector<Piece> pieces;
    std::vector<int> controls;  // the pieces just below the window's own element
    nlohmann::json info;        // id, name, title, place, parent, modal
  };

  void Main();
  // Takes the next job; nullptr once the session stops.
  std::unique_ptr<Job> Next();
  // Runs one action; "" or the reason it was refused.
  std::string Run(const nlohmann::json& action, Window* modal);
  // Records where the person pointed, `px`, `py` pixels from the corner of `c` in `w`, as
  // every open window's PointerX / PointerY.
  void Point(Window& w, const Control& c, long px, long py);
  // Draws every open window and the box into the published state.
  void Publish();
  // Sizes each maximised sheet to its frame's workspace, as the platform keeps it (resize
  // events run).
  void FitMaximizedSheets();
  // Publishes and answers the job that waits for the outcome of the running script.
  void Settle(const std::string& error = "");
  int AnswerBox(const MessageBoxRecord& box);
  Menu* PickFromPopup(Menu& menu, int x, int y);
  void Repaint();
  void ModalLoop(Window& w);
  int IdOf(Window& w);
  Window* WindowById(const nlohmann::json& action, std::string& error);
  nlohmann::json ChangesLocked(long since) const;
  static void Cut(Drawn& d);
  static void CollectChanged(const Drawn& d, const std::vector<int>& pieces, long since,
                             nlohmann::json& out);

  LiveOptions options_;
  // The session thread's own.
  std::map<int, Ref<Window>> ids_;
  int next_id_ = 1;
  std::unique_ptr<Job> running_;  // the job whose outcome is still to be told
  std::vector<Ref<Window>> modal_stack_;
  Ref<Window> acting_;  // the window the running action is aimed at
  std::chrono::steady_clock::time_point last_repaint_{};
  std::optional<MessageBoxRecord> box_record_;  // the box waiting for the person
  std::map<int, RedrawMemo> memos_;  // per window id: what the page was shown of its controls

  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable published_;
  std::deque<std::unique_ptr<Job>> queue_;
  bool stopping_ = false;
  bool started_ = false;  // the first drawing is published
  long version_ = 0;
  std::vector<Drawn> drawn_;
  nlohmann::json box_;  // null when no box waits
  nlohmann::json published_box_;
  nlohmann::json popup_;  // null when no popup menu waits
  nlohmann::json published_popup_;
  nlohmann::json menu_ = nlohmann::json::array();  // the menu as last published
  long menu_version_ = 0;                          // when it last changed
  std::thread thread_;
};

}  // namespace pb::ui
