#include "app/dorvex/run_result.h"

#include <gtest/gtest.h>

namespace dorvex_cli {
namespace {

using pb::ui::Buttons;
using pb::ui::Icon;

// Each box keeps what the text line of it tells: its icon and buttons by name, the default the
// script gave and the button actually taken, which differ when the answer came from the queue.
TEST(MessagesJson, EveryBoxWithItsButtonsAndAnswer) {
  const std::vector<pb::ui::MessageBoxRecord> boxes = {
      {u"提示信息", u"数据合格率为83.36!", Icon::Information, Buttons::OK, 1, 1, false},
      {u"提示", u"是否保存?", Icon::Question, Buttons::YesNoCancel, 3, 2, true},
      {u"错误", u"", Icon::StopSign, Buttons::RetryCancel, 1, 2, true},
  };
  EXPECT_EQ(JsonLine(MessagesJson(boxes)),
            R"([{"title":"提示信息","text":"数据合格率为83.36!","icon":"Information!",)"
            R"("buttons":"OK!","default":1,"answer":1},)"
            R"({"title":"提示","text":"是否保存?","icon":"Question!","buttons":"YesNoCancel!",)"
            R"("default":3,"answer":2},)"
            R"({"title":"错误","text":"","icon":"StopSign!","buttons":"RetryCancel!",)"
            R"("default":1,"answer":2}])");
  EXPECT_EQ(JsonLine(MessagesJson({})), "[]");
}

}  // namespace
}  // namespace dorvex_cli
