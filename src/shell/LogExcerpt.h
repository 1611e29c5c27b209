// Outside text made fit for one log line: control bytes escaped, long text cut with its size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// At most the first `keep` bytes of `text` (fewer rather than split a UTF-8 sequence), followed by
// "… (N bytes)" when anything was cut, N being the whole size. Control bytes and DEL are written as
// \n, \r, \t or \xHH and a backslash as \\, so one entry stays one line and reads back unambiguously.
std::string LogExcerpt(std::string_view text, size_t keep = 200);
