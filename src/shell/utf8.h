#pragma once
#include "common/utf8.h"

namespace shell {
using common::is_valid_utf8;
using common::utf8_lossy;
}  // namespace shell
