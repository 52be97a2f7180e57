#pragma once
// The one logging call of the system: one line "[target] message" to standard error.
#include <string_view>

namespace obs {

enum class Level { info, warning, error };

// Never fails; each line is written as one unit, whatever thread calls.
void log(Level level, std::string_view target, std::string_view message);

}  // namespace obs
