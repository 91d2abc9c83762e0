#include "app/dorvex/commands.h"

namespace dorvex_cli {

int CmdSeed(Args) { return NotYet("seed"); }

}  // namespace dorvex_cli
