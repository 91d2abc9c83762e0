#include "app/dorvex/commands.h"

namespace dorvex_cli {

int CmdCheck(Args) { return NotYet("check"); }

}  // namespace dorvex_cli
