#include "app/dorvex/commands.h"

namespace dorvex_cli {

int CmdValidate(Args) { return NotYet("validate"); }

}  // namespace dorvex_cli
