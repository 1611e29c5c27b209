// How log text is written out: a NUL byte inside a line is shown as the four characters \x00.
#pragma once

#include <string>
#include <string_view>

namespace Engine {

// `text` with every NUL byte replaced by "\x00", so that files and terminals show the whole line instead
// of cutting it or carrying a raw NUL. Other bytes are left as they are.
std::string EscapeNulInLogText(std::string_view text);

}  // namespace Engine
