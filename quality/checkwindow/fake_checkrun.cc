// The check run's stand-in (see fake_checkrun.h).
#include "quality/checkwindow/fake_checkrun.h"

namespace quality {

namespace testing {
// Supplies the check run's member functions of w_dorvex so that the window links and runs without
// a real run. This hook is shared by all windows and outlives each test, so a script left
// installed would also run in the next one.
std::function<void(w_dorvex&)> fake_check_run;
}  // namespace testing

void w_dorvex::cb_check_clicked() {
  // Tested first because calling an empty std::function throws.
  if (testing::fake_check_run) testing::fake_check_run(*this);
}
void w_dorvex::wf_check() {}
std::int32_t w_dorvex::wf_check_filter(const std::u16string&, const std::u16string&) { return 0; }
std::int32_t w_dorvex::wf_retrieve() { return 0; }
void w_dorvex::wf_recheck() {}
void w_dorvex::wf_recheck_filter(const std::u16string&, const std::u16string&, bool) {}
void w_dorvex::wf_rowcount() {}
std::int32_t w_dorvex::wf_modelretrieve() { return 0; }
std::int32_t w_dorvex::wf_getcount(const std::u16string&) { return 0; }
std::int32_t w_dorvex::wf_issave1() { return 0; }
std::int32_t w_dorvex::wf_save3() { return 0; }

}  // namespace quality
