#include "app/dorvex/commands.h"

namespace dorvex_cli {

int CmdPending(Args) { return NotYet("pending"); }

}  // namespace dorvex_cli
