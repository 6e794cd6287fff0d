// Every case of this suite runs as this program, before main asks anything of it.
#include "shell/app_record.h"

namespace {
const bool app_set = (shell::set_app(shell::lumara_app_record()), true);
}
