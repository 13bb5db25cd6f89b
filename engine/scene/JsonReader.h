// JsonReader: the strict JSON reading that scene and scenario files share.
//
// nlohmann's own parser keeps only the last of two equal keys, accepts any
// nesting depth and reports a number too large for a double without a place.
// Files written by hand need each of these caught and pointed at:
//   - a key twice in one object is an error at that key's JSON pointer;
//   - nesting deeper than `max_depth` arrays and objects is an error at the
//     pointer where it happens (readers recurse over what they read);
//   - syntax errors and number overflows give the line and column.
// The message is valid UTF-8 (bytes from the file are shown as "\xNN"), so it can
// go into a report or on screen. Reading takes time linear in the text.
//
//   nlohmann::json doc;
//   if (auto err = read_json(text, doc, 64)) std::cerr << label << err->where() << err->what;
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct JsonReadError {
  bool has_position = false;  // syntax and number errors: line and column
  size_t line = 0, column = 0;
  std::string pointer;        // duplicate keys and depth: where in the document
  std::string what;
  // ":L:C: " after a file name for syntax errors, ": at /pointer: " otherwise.
  std::string where() const;
};

// One key as a JSON pointer step ("~" and "/" escaped).
std::string json_pointer_token(std::string_view key);

// `Json` is nlohmann::json or nlohmann::ordered_json (objects keep file order).
template <class Json>
std::optional<JsonReadError> read_json(std::string_view text, Json& out, int max_depth);

}  // namespace engine
