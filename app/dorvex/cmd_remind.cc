#include "app/dorvex/commands.h"

namespace dorvex_cli {

int CmdRemind(Args) { return NotYet("remind"); }

}  // namespace dorvex_cli
