// Message boxes: queued answers, defaults, records and the hook.
#include "platform/pb/ui/ui_msgbox.h"

#include <gtest/gtest.h>

#include "platform/pb/ui/ui_app.h"

namespace pb::ui {
namespace {

TEST(UiMessageBoxTest, AnswersComeFromTheQueueElseTheDefault) {
  struct Case {
    const char* what;
    Buttons buttons;
    int default_button;
    int queued;  // 0: none queued
    int answer;
  };
  const Case cases[] = {
      {"ok box, nothing queued", Buttons::OK, 1, 0, 1},
      {"default second", Buttons::YesNo, 2, 0, 2},
      {"queued answer wins", Buttons::YesNoCancel, 1, 3, 3},
      {"default beyond the buttons falls back to 1", Buttons::YesNo, 3, 0, 1},
      {"queued answer beyond the buttons: the default", Buttons::OKCancel, 2, 5, 2},
      {"queued 0: the default", Buttons::AbortRetryIgnore, 3, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedRuntime rt;
    if (c.queued != 0) rt->message_boxes().QueueAnswer(c.queued);
    EXPECT_EQ(MessageBox(u"提示", u"文本", Icon::Question, c.buttons, c.default_button),
              c.answer);
    ASSERT_EQ(rt->message_boxes().records().size(), 1u);
    const MessageBoxRecord& r = rt->message_boxes().records()[0];
    EXPECT_EQ(r.answer, c.answer);
    EXPECT_EQ(r.queued, c.queued != 0);
    EXPECT_EQ(r.default_button, c.default_button);
    EXPECT_EQ(rt->message_boxes().pending_answers(), 0u);
  }
}

// An answer meant for one box reaches it even when other boxes come first; they keep the queue.
TEST(UiMessageBoxTest, AnswerByTitleSkipsEarlierBoxes) {
  ScopedRuntime rt;
  MessageBoxService& boxes = rt->message_boxes();
  boxes.AnswerTitled(u"待办事务提醒", 2);
  boxes.QueueAnswer(2);
  EXPECT_EQ(MessageBox(u"?.issave", u"x", Icon::Question, Buttons::YesNo), 2);  // the queue's
  EXPECT_EQ(MessageBox(u"?.issave", u"y", Icon::Question, Buttons::YesNo), 1);  // default
  EXPECT_EQ(MessageBox(u"待办事务提醒", u"z", Icon::Question, Buttons::RetryCancel), 2);
  EXPECT_TRUE(boxes.records()[2].queued);
  EXPECT_EQ(MessageBox(u"待办事务提醒", u"again", Icon::Question, Buttons::RetryCancel), 1);
  EXPECT_FALSE(boxes.records()[3].queued);
}

TEST(UiMessageBoxTest, EveryBoxIsRecordedInOrderAndHooked) {
  ScopedRuntime rt;
  std::vector<std::u16string> hooked;
  rt->message_boxes().SetHook([&](const MessageBoxRecord& r) { hooked.push_back(r.title); });
  rt->message_boxes().QueueAnswer(2);
  MessageBox(u"待办事务提醒", u"有3条", IconFromCode(3), ButtonsFromCode(4), 1);
  MessageBox(u"提示信息", u"您没有操作【人口】的权限!");
  const auto& r = rt->message_boxes().records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].text, u"有3条");
  EXPECT_EQ(r[0].icon, Icon::Question);
  EXPECT_EQ(r[0].buttons, Buttons::RetryCancel);
  EXPECT_EQ(r[0].answer, 2);
  // Title and text only: the information icon and a single OK button.
  EXPECT_EQ(r[1].icon, Icon::Information);
  EXPECT_EQ(r[1].buttons, Buttons::OK);
  EXPECT_EQ(r[1].answer, 1);
  EXPECT_EQ(hooked, (std::vector<std::u16string>{u"待办事务提醒", u"提示信息"}));
  EXPECT_EQ(DescribeBox(r[0]),
            u"[待办事务提醒] 有3条 (Question!, RetryCancel!, default 1) -> 2");
  EXPECT_EQ(ButtonsName(ButtonsFromCode(99)), u"OK!");
}

}  // namespace
}  // namespace pb::ui
