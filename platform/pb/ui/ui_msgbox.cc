// Message boxes: answers from a queue or the default button, every box recorded.
#include "platform/pb/ui/ui_msgbox.h"

#include <optional>

#include "platform/pb/core/strings.h"
#include "platform/pb/ui/ui_app.h"

namespace pb::ui {

int CancelButton(Buttons buttons) {
  switch (buttons) {
    case Buttons::OK: return 1;
    case Buttons::OKCancel:
    case Buttons::RetryCancel: return 2;
    case Buttons::YesNoCancel: return 3;
    case Buttons::YesNo:
    case Buttons::AbortRetryIgnore: break;
  }
  return 0;
}

int ButtonCount(Buttons buttons) {
  switch (buttons) {
    case Buttons::OKCancel:
    case Buttons::YesNo:
    case Buttons::RetryCancel:
      return 2;
    case Buttons::YesNoCancel:
    case Buttons::AbortRetryIgnore:
      return 3;
    case Buttons::OK:
      break;
  }
  return 1;
}

Icon IconFromCode(int code) {
  return code >= 0 && code <= 4 ? static_cast<Icon>(code) : Icon::Information;
}

Buttons ButtonsFromCode(int code) {
  return code >= 0 && code <= 5 ? static_cast<Buttons>(code) : Buttons::OK;
}

std::u16string_view IconName(Icon icon) {
  switch (icon) {
    case Icon::Information: return u"Information!";
    case Icon::StopSign: return u"StopSign!";
    case Icon::Exclamation: return u"Exclamation!";
    case Icon::Question: return u"Question!";
    case Icon::None: return u"None!";
  }
  return u"Information!";
}

std::u16string_view ButtonLabel(Buttons set, int i) {
  switch (set) {
    case Buttons::OK: return u"确定";
    case Buttons::OKCancel: return i == 1 ? u"确定" : u"取消";
    case Buttons::YesNo: return i == 1 ? u"是(Y)" : u"否(N)";
    case Buttons::YesNoCancel: return i == 1 ? u"是(Y)" : i == 2 ? u"否(N)" : u"取消";
    case Buttons::RetryCancel: return i == 1 ? u"重试(R)" : u"取消";
    case Buttons::AbortRetryIgnore: return i == 1 ? u"终止(A)" : i == 2 ? u"重试(R)" : u"忽略(I)";
  }
  return u"确定";
}

std::u16string_view ButtonsName(Buttons b) {
  switch (b) {
    case Buttons::OK: return u"OK!";
    case Buttons::OKCancel: return u"OKCancel!";
    case Buttons::YesNo: return u"YesNo!";
    case Buttons::YesNoCancel: return u"YesNoCancel!";
    case Buttons::RetryCancel: return u"RetryCancel!";
    case Buttons::AbortRetryIgnore: return u"AbortRetryIgnore!";
  }
  return u"OK!";
}

std::u16string DescribeBox(const MessageBoxRecord& r) {
  std::u16string out = u"[" + r.title + u"] " + r.text + u" (";
  out += IconName(r.icon);
  out += u", ";
  out += ButtonsName(r.buttons);
  out += u", default " + pb::StringOf(Value::Long(r.default_button)) + u") -> " +
         pb::StringOf(Value::Long(r.answer));
  return out;
}

int MessageBoxService::Show(std::u16string_view title, std::u16string_view text, Icon icon,
                            Buttons buttons, int default_button) {
  const int count = ButtonCount(buttons);
  const int fallback = default_button >= 1 && default_button <= count ? default_button : 1;
  MessageBoxRecord r{std::u16string(title), std::u16string(text), icon, buttons,
                     default_button, fallback, false};
  std::optional<int> queued;
  for (auto it = titled_.begin(); it != titled_.end(); ++it) {
    if (it->title == title) {
      queued = it->button;
      titled_.erase(it);
      break;
    }
  }
  if (!queued && !answers_.empty()) {
    queued = answers_.front();
    answers_.pop_front();
  }
  if (queued) {
    r.queued = true;
    // An answer the box cannot give (a test's mistake) is taken as the default, visibly so in
    // the record, rather than handing the script a button that does not exist.
    r.answer = *queued >= 1 && *queued <= count ? *queued : fallback;
  } else if (person_) {
    const int a = person_(r);
    r.answer = a >= 1 && a <= count ? a : fallback;
  }
  records_.push_back(r);
  if (hook_) hook_(records_.back());
  return r.answer;
}

int MessageBox(std::u16string_view title, std::u16string_view text, Icon icon, Buttons buttons,
               int default_button) {
  return Runtime::Current().message_boxes().Show(title, text, icon, buttons, default_button);
}

}  // namespace pb::ui
