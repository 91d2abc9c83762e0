// Message boxes: one service through which every box of every script goes.
//
// Two users answer boxes. The scripted one (tests, the dorvex command's jobs): each box takes
// the next queued answer, or, when none is queued, its default button. The person (dorvex ui):
// once a person is set, a box with no queued answer is handed to it and the script waits for
// its answer. Either way the box, with the answer it got, is recorded and handed to the hook
// (the dorvex command prints every box through it).
//
// The icon and button sets are the runtime's enumerations in their listing order, whose codes
// count from 0 (Information! 0 .. None! 4; OK! 0 .. AbortRetryIgnore! 5): a script that names
// them by code (icon 3, buttons 4) gets Question! and RetryCancel!. As the runtime does, a
// default beyond the buttons shown falls back to 1; so does a queued answer beyond them (the
// box is still recorded with the answer it actually gave).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pb::ui {

enum class Icon { Information = 0, StopSign = 1, Exclamation = 2, Question = 3, None = 4 };
enum class Buttons {
  OK = 0,
  OKCancel = 1,
  YesNo = 2,
  YesNoCancel = 3,
  RetryCancel = 4,
  AbortRetryIgnore = 5
};

// Buttons of a set (1, 2 or 3); a code out of range counts as OK!.
int ButtonCount(Buttons buttons);
// The button that the box's close box and Esc answer as: its cancel button, or the one OK of a
// box that has no other; 0 when the set has none (Yes/No, Abort/Retry/Ignore: the box must be
// answered by a button).
int CancelButton(Buttons buttons);
Icon IconFromCode(int code);        // out of range: Information!
Buttons ButtonsFromCode(int code);  // out of range: OK!
std::u16string_view IconName(Icon icon);        // "Information!"
std::u16string_view ButtonsName(Buttons b);     // "YesNo!"
// The caption of button `i` (1-based) of a set, as the box shows it: "重试(R)".
std::u16string_view ButtonLabel(Buttons set, int i);

struct MessageBoxRecord {
  std::u16string title;
  std::u16string text;
  Icon icon = Icon::Information;
  Buttons buttons = Buttons::OK;
  int default_button = 1;  // as given by the script
  int answer = 1;          // the button taken, 1-based
  bool queued = false;     // the answer came from the queue (else the default was taken)
};

// One line for a person reading the run: "[title] text (Icon!, Buttons!, default n) -> answer".
std::u16string DescribeBox(const MessageBoxRecord& r);

class MessageBoxService {
 public:
  // Shows a box: returns the button taken (1-based).
  int Show(std::u16string_view title, std::u16string_view text, Icon icon = Icon::Information,
           Buttons buttons = Buttons::OK, int default_button = 1);

  // Answers for the next boxes, in order.
  void QueueAnswer(int button) { answers_.push_back(button); }
  // The answer for the next box titled `title`, whatever boxes come before it; it is taken
  // before the queue, which the other boxes keep using.
  void AnswerTitled(std::u16string title, int button) {
    titled_.push_back({std::move(title), button});
  }
  std::size_t pending_answers() const { return answers_.size(); }
  // The person who answers boxes for which no answer is queued: called with the box (its
  // answer still the fallback) and returns the button taken. Empty: nobody, the default is
  // taken. Replaces the previous person.
  void SetPerson(std::function<int(const MessageBoxRecord&)> person) { person_ = std::move(person); }
  // Called with each box after its answer is known; replaces the previous hook.
  void SetHook(std::function<void(const MessageBoxRecord&)> hook) { hook_ = std::move(hook); }

  const std::vector<MessageBoxRecord>& records() const { return records_; }
  void Clear() {
    records_.clear();
    answers_.clear();
    titled_.clear();
  }

 private:
  struct TitledAnswer {
    std::u16string title;
    int button;
  };
  std::deque<int> answers_;
  std::vector<TitledAnswer> titled_;
  std::vector<MessageBoxRecord> records_;
  std::function<void(const MessageBoxRecord&)> hook_;
  std::function<int(const MessageBoxRecord&)> person_;
};

// The runtime's MessageBox(title, text {, icon {, button {, default}}}) on the current runtime's
// service.
int MessageBox(std::u16string_view title, std::u16string_view text, Icon icon = Icon::Information,
               Buttons buttons = Buttons::OK, int default_button = 1);

}  // namespace pb::ui
