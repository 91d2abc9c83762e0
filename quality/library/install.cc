// The library's one install call (see install.h). Each part registers itself with the client;
// here is the one place that knows them all, so that no front can leave one out.
#include "quality/library/install.h"

#include "quality/checkrun/check_run.h"
#include "quality/pending/w_waitdeal.h"
#include "quality/validators/m_check_pop.h"

namespace quality {

void InstallLibrary() {
  InstallCheckWindow();
  RegisterPendingWindow();
  InstallCheckPop();
}

}  // namespace quality
