#include "app/dorvex/commands.h"

namespace dorvex_cli {

int CmdProbe(Args) { return NotYet("probe"); }

}  // namespace dorvex_cli
