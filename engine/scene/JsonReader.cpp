/*
 * Parses JSON text strictly by turning nlohmann's SAX events into a DOM. Each event writes into
 * the caller's root through a stack of open containers, and the first duplicate key, excess
 * nesting or syntax error stops the parse. read_json then resets the output to null and returns
 * the error, so a caller never sees half a document. Syntax errors carry a line and column, the
 * builder's own refusals a JSON pointer worked out from the stack.
 */
#include "engine/scene/JsonReader.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Utf8.h"

namespace engine {

// Escapes in a single pass, so the "~" that an escape adds is not escaped again: "a/b~c" becomes
// "a~1b~0c".
std::string json_pointer_token(std::string_view key) {
  std::string out;
  for (char ch : key) {
    if (ch == '~') out += "~0";
    else if (ch == '/') out += "~1";
    else out += ch;
  }
  return out;
}

namespace {

constexpr size_t kMaxMessage = 200;

// Builds the document like nlohmann's own DOM parser, adding the checks above.
// (nlohmann's callback mode would do the key check too, but rescans the parent
// array at the end of every object: quadratic in the object count.)
template <class Json>
class StrictBuilder {
 public:
  using number_integer_t = typename Json::number_integer_t;
  using number_unsigned_t = typename Json::number_unsigned_t;
  using number_float_t = typename Json::number_float_t;
  using string_t = typename Json::string_t;
  using binary_t = typename Json::binary_t;
  using object_t = typename Json::object_t;
  using array_t = typename Json::array_t;

  StrictBuilder(Json& root, int max_depth) : root_(root), max_depth_(max_depth) {}

  bool null() { return place(Json(nullptr)); }
  bool boolean(bool v) { return place(Json(v)); }
  bool number_integer(number_integer_t v) { return place(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return place(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return place(Json(v)); }
  bool string(string_t& v) { return place(Json(std::move(v))); }
  bool binary(binary_t& v) { return place(Json::binary(std::move(v))); }

  bool start_object(std::size_t) { return open(Json(nlohmann::detail::value_t::object), false); }
  bool start_array(std::size_t) { return open(Json(nlohmann::detail::value_t::array), true); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // Runs before the event of the member's value, so f.key names what insert() adds next. A
  // repeated key is stored too before refusing, because pointer() takes its last step from f.key.
  bool key(string_t& k) {
    Frame& f = stack_.back();
    if (!f.keys.insert(k).second) {
      f.key = k;
      return refuse("key appears twice in one object (only one value would be kept)");
    }
    f.key = std::move(k);
    return true;
  }

  // A template because nlohmann passes different exception types here: parse_error for syntax,
  // out_of_range for a number too large for a double.
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& ex) {
    error_ = JsonReadError{};
    error_->has_position = true;
    byte_ = position;
    std::string what = ex.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
    if (what.rfind("[json.exception.", 0) == 0)
      if (size_t close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
    if (what.rfind("parse error", 0) == 0)
      if (size_t colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
    error_->what = excerpt(valid_utf8(what), kMaxMessage);
    return false;
  }

  std::optional<JsonReadError>& error() { return error_; }
  size_t error_byte() const { return byte_; }

 private:
  struct Frame {
    // Stays valid although arrays and ordered objects are vectors that may reallocate: nothing is
    // appended to a container while one of its children is still open.
    Json* value;
    bool array;
    string_t key;
    std::unordered_set<string_t> keys;
  };

  Json* insert(Json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = stack_.back();
    if (f.array) {
      auto& arr = f.value->template get_ref<array_t&>();
      arr.push_back(std::move(v));
      return &arr.back();
    }
    auto& obj = f.value->template get_ref<object_t&>();
    // Keys are known to be new: ordered_json's own insert would search them all again.
    if constexpr (requires { typename object_t::Container; }) {
      auto& items = static_cast<typename object_t::Container&>(obj);
      items.emplace_back(f.key, std::move(v));
      return &items.back().second;
    } else {
      return &obj.emplace(f.key, std::move(v)).first->second;
    }
  }
  bool place(Json&& v) {
    insert(std::move(v));
    return true;
  }
  bool open(Json&& v, bool array) {
    // Checked before inserting, so pointer() can use the array's size as the index of the refused
    // element. With max_depth 2, "[[[" is refused at the third bracket, at "/0/0".
    if (static_cast<int>(stack_.size()) >= max_depth_)
      return refuse("nesting deeper than " + std::to_string(max_depth_) + " levels of arrays and objects");
    Json* at = insert(std::move(v));
    stack_.push_back(Frame{at, array, {}, {}});
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  std::string pointer() const {
    std::string p;
    for (size_t i = 0; i < stack_.size(); ++i) {
      const Frame& f = stack_[i];
      // An array's last element is the one open above it; the top array's next is refused.
      if (f.array) p += "/" + std::to_string(f.value->size() - (i + 1 < stack_.size() ? 1 : 0));
      else p += "/" + json_pointer_token(f.key);
      if (p.size() > kMaxMessage) return excerpt(valid_utf8(p), kMaxMessage);
    }
    return valid_utf8(p);
  }
  bool refuse(std::string why) {
    error_ = JsonReadError{};
    error_->pointer = pointer();
    error_->what = std::move(why);
    return false;
  }

  Json& root_;
  int max_depth_;
  std::vector<Frame> stack_;
  std::optional<JsonReadError> error_;
  size_t byte_ = 0;
};

}  // namespace

// Both forms end in ": ", so `what` can follow directly.
std::string JsonReadError::where() const {
  if (has_position) return ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
  return ": at " + (pointer.empty() ? std::string("(top level)") : pointer) + ": ";
}

template <class Json>
std::optional<JsonReadError> read_json(std::string_view text, Json& out, int max_depth) {
  out = Json();
  StrictBuilder<Json> builder(out, max_depth);
  bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
  auto& err = builder.error();
  if (ok && !err) return std::nullopt;
  out = Json();
  if (!err) return JsonReadError{false, 0, 0, "", "the document could not be read"};
  if (err->has_position) {
    // The parser's byte offset counts from 1 and points at the last character read.
    size_t at = builder.error_byte() > 0 ? std::min(builder.error_byte() - 1, text.size()) : 0;
    size_t line = 1, line_start = 0;
    for (size_t i = 0; i < at; ++i)
      if (text[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    err->line = line;
    err->column = at - line_start + 1;
  }
  return err;
}

// The template is defined in this source file, so a Json type not instantiated here would fail to
// link.
template std::optional<JsonReadError> read_json<nlohmann::json>(std::string_view, nlohmann::json&, int);
template std::optional<JsonReadError> read_json<nlohmann::ordered_json>(std::string_view, nlohmann::ordered_json&, int);

}  // namespace engine
