// Utf8: text from outside (file contents, parser messages) made safe to put into
// a JSON report or on screen. Every byte that is not part of a well-formed UTF-8
// sequence is written as "\xNN", so nothing that serialises the text can throw.
#pragma once
#include <string>
#include <string_view>

namespace engine {

std::string valid_utf8(std::string_view text);

// `text` cut to at most `max_bytes` (on a character boundary), with "..." when cut.
std::string excerpt(std::string_view text, size_t max_bytes);

}  // namespace engine
