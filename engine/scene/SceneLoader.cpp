// Scene loader: JSON scene files into unborn objects (format: docs/scene-format.md).
//
// Loading runs in three passes so that errors come out in file order and
// references may point forward:
//   1. expand  - check every object's keys, instantiate prefabs (merging the
//                instance's overrides), collect ids per scope;
//   2. build   - create the objects (scene order) and their components;
//   3. apply   - set every field, resolving references and calls against the
//                finished objects, then check required fields.
// Any failure throws a LoadError internally; the entry points catch it and
// destroy everything built so far, so nothing of a bad file stays in the world.
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "engine/scene/Binding.h"
#include "engine/scene/JsonReader.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr int kMaxDepth = 200;  // nesting of objects (children and prefabs together)
// Each object level is two JSON levels (the object, its "children"), plus room
// for components and their values.
constexpr int kMaxJsonDepth = 2 * kMaxDepth + 16;
// What one scene may expand to: prefabs that each hold two copies of the next
// would otherwise double the objects per level until memory runs out.
constexpr int kMaxObjects = 100000;
// Sixteen prefabs may be open inside each other; instantiate() refuses the seventeenth.
constexpr size_t kMaxPrefabDepth = 16;

// Carries a finished message, place included. fail() and parse() throw it, and Loader::run turns
// it into the error of the SceneBuild.
struct LoadError {
  std::string message;
};

// dump() adds the quotes and escapes the content, so a quote or line break inside a name cannot
// blur where the name ends in a message.
std::string quote(std::string_view s) { return Json(std::string(s)).dump(); }

// A short description of a JSON value for "found ..." in messages.
std::string describe(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "number " + j.dump();
    case Json::value_t::string: {
      std::string s = j.get<std::string>();
      if (s.size() > 40) s = s.substr(0, 37) + "...";
      return "string " + quote(s);
    }
    case Json::value_t::array:
      return j.empty() ? "an empty array" : "an array of " + std::to_string(j.size());
    case Json::value_t::object: return "an object";
    default: return "an unusable value";
  }
}

// Levenshtein distance ignoring case, kept in one row of the table: before its update row[j] is
// the value from the line above, and diag the one above and to the left. Swapped letters cost two
// edits, so "Txet" is 2 away from "Text".
size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// " (did you mean "X"?)" when one candidate is a likely typo of `word`.
std::string suggestion(std::string_view word, const std::vector<std::string>& candidates) {
  const std::string* best = nullptr;
  // The largest distance still taken as a typo, plus one because the test below is strict: 2 edits
  // for words of up to 8 letters, 3 from 9 letters, 4 from 12. Among equally close candidates the
  // first one wins.
  size_t best_d = std::max<size_t>(2, word.size() / 3) + 1;
  for (auto& c : candidates) {
    size_t d = edit_distance(word, c);
    if (d < best_d) {
      best_d = d;
      best = &c;
    }
  }
  return best ? " (did you mean " + quote(*best) + "?)" : "";
}

// One parsed JSON document: the scene file or a prefab file.
struct Doc {
  std::string label;
  Json root;
};

struct Scope;

// Where a value was written (document and JSON pointer) and the scope in which
// the references it holds resolve.
struct Src {
  const Doc* doc = nullptr;
  std::string ptr;
  Scope* scope = nullptr;
  // The key is escaped on the way: at("a/b") on "/objects/0" gives "/objects/0/a~1b".
  Src at(std::string_view key) const { return {doc, ptr + "/" + json_pointer_token(key), scope}; }
  Src at(size_t index) const { return {doc, ptr + "/" + std::to_string(index), scope}; }
};

// The ids defined by the scene file itself or by one prefab instance.
struct Scope {
  // The scope in which the prefab was used; null for the scene file. resolve() walks this chain
  // outwards.
  Scope* parent = nullptr;
  std::string prefab;  // empty for the scene file
  Src used_at;         // the instance object, for prefab scopes
  // Number of the node the instance became, set by instantiate() once the body is expanded.
  // assign_global_ids() takes that node's global id as the prefix for the ids inside. Stays -1 for
  // the scene file's scope.
  int instance_node = -1;
  struct Entry {
    int node;
    std::string ptr;
  };
  std::map<std::string, Entry, std::less<>> ids;
};

struct Value {
  // Points into the tree of a Doc that the Loader owns, so those trees must not be changed while
  // the plan is in use.
  const Json* json = nullptr;
  Src src;
};

struct ComponentSpec {
  const TypeInfo* type = nullptr;
  Src src;
  std::vector<std::pair<std::string, Value>> fields;  // in file order; overrides replace in place
  std::optional<Value> enabled;                         // "enabled": false builds it switched off
};

// An object after prefab expansion: every value still knows where it came from.
struct NodeSpec {
  // Index into node_objects_ and node_gids_. A prefab instance keeps the number given to the
  // prefab's root object, since both are one object in the world.
  int num = -1;
  Src src;
  std::optional<Value> name, tag, active, position, euler, scale;
  // Null when the object has no id. An instance's own id replaces the one its prefab root brought
  // along.
  Scope* id_scope = nullptr;
  std::string local_id;
  std::vector<ComponentSpec> components;
  std::vector<NodeSpec> children;
};

// Prints whole numbers without a fraction, 5 rather than 5.0. The 1e15 limit keeps the cast well
// inside the range of long long.
std::string number_text(double x) {
  if (std::fabs(x) < 1e15 && x == std::floor(x)) return std::to_string(static_cast<long long>(x));
  return Json(x).dump();
}

// A number that is still a number once stored as a float (1e39 is not).
bool is_float(const Json& j) { return j.is_number() && std::isfinite(j.get<float>()); }

bool is_int32(const Json& j) {
  if (!j.is_number_integer()) return false;
  // is_number_integer() is true for unsigned values as well. They are tested as uint64_t, because
  // one above INT64_MAX would turn negative in the signed read below. 2147483647 passes,
  // 2147483648 does not.
  if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
  int64_t v = j.get<int64_t>();
  return v >= INT_MIN && v <= INT_MAX;
}

const char* kind_name(FieldKind k) {
  switch (k) {
    case FieldKind::Bool: return "true or false";
    case FieldKind::Int: return "an integer";
    case FieldKind::Float: return "a number";
    case FieldKind::String: return "a string";
    case FieldKind::Vec3: return "[x, y, z]";
    case FieldKind::Color: return "[r, g, b] or [r, g, b, a]";
    case FieldKind::Rect: return "[x, y, w, h]";
    case FieldKind::Object: return "an object reference (id, /path or null)";
    case FieldKind::ObjectList: return "an array of object references";
    case FieldKind::ComponentRef: return "a reference to an object (id, /path or null)";
    case FieldKind::ComponentList: return "an array of object references";
    case FieldKind::FloatList: return "an array of numbers";
    case FieldKind::StringList: return "an array of strings";
    case FieldKind::CallList: return "an array of calls {\"target\": ..., \"call\": \"Type.Operation\"}";
  }
  return "a value";
}

// What a required field must hold.
std::string required_kind(FieldKind k) {
  // Differs from kind_name() where null or an empty value would do for an optional field:
  // apply_fields() refuses those in a required one.
  switch (k) {
    case FieldKind::Object:
    case FieldKind::ComponentRef: return "a reference (id or /path)";
    case FieldKind::ObjectList:
    case FieldKind::ComponentList: return "at least one reference";
    case FieldKind::FloatList:
    case FieldKind::StringList:
    case FieldKind::CallList: return "at least one entry";
    case FieldKind::String: return "a non-empty string";
    default: return kind_name(k);
  }
}

// Good for one run(): the members start empty and are filled pass by pass. The passes meet through
// node numbers: expand() hands them out, assign_global_ids() and build() fill the vectors indexed
// by them, and resolve() reads the result in pass 3.
class Loader {
 public:
  Loader(Engine& engine, std::string prefab_dir)
      : world_(engine.world()), types_(engine.types()), prefab_dir_(std::move(prefab_dir)) {}

  SceneBuild run(const std::string& text, const std::string& label) {
    SceneBuild out;
    // The order of the handlers matters: std::bad_alloc derives from std::exception and would
    // never reach its own message if it came second. LoadError is a plain struct, so it needs a
    // handler of its own.
    try {
      load(text, label);
      out.ok = true;
      out.objects = objects_;
    } catch (const LoadError& e) {
      out.error = e.message;
    } catch (const std::bad_alloc&) {
      out.error = label + ": could not build the scene: out of memory";
    } catch (const std::exception& e) {
      out.error = label + ": could not build the scene: " + valid_utf8(e.what());
    } catch (...) {
      out.error = label + ": could not build the scene";
    }
    if (!out.ok) {
      // Free the plan first: it may be what used the memory up.
      specs_.clear();
      // clear() alone keeps the vector's storage. built_components_ still holds pointers into the
      // plan after this, so nothing further down may read them.
      specs_.shrink_to_fit();
      try {
        // Roots are enough here, as build() creates each other object beneath one of them. The
        // last one built goes first.
        for (auto it = built_roots_.rbegin(); it != built_roots_.rend(); ++it) world_.destroy_now(*it);
      } catch (const std::exception&) {
        // Out of memory while tearing down: what is left goes with the world.
      }
      out.objects.clear();
    }
    return out;
  }

 private:
  // Never returns, so callers use the checked value right after it without an else. A tag written
  // as 5 reads "a.json: at /objects/0/tag: expected a tag (string), found number 5". at.doc must
  // be set; at.scope may be null.
  [[noreturn]] void fail(const Src& at, const std::string& what) const {
    std::string msg = at.doc->label + ": at " + (at.ptr.empty() ? std::string("(top level)") : at.ptr) + ": " + what;
    throw LoadError{msg + context(at.scope)};
  }

  // " (in prefab "x" used at FILE: POINTER)" for values that came from a prefab.
  static std::string context(const Scope* scope) {
    // Names the innermost prefab only. For a prefab used inside another, used_at is the place in
    // the enclosing prefab's text, not the one in the scene's object list.
    if (!scope || scope->prefab.empty()) return "";
    const Src& u = scope->used_at;
    return " (in prefab " + quote(scope->prefab) + " used at " + u.doc->label + ": " + u.ptr + ")";
  }

  static std::string found(const Json& j) { return ", found " + describe(j); }

  std::unique_ptr<Doc> parse(const std::string& text, const std::string& label, Scope* scope) {
    auto doc = std::make_unique<Doc>();
    doc->label = valid_utf8(label);
    if (auto err = read_json(text, doc->root, kMaxJsonDepth)) {
      if (err->has_position) throw LoadError{doc->label + err->where() + err->what + context(scope)};
      // fail() copies the label into its message before the throw unwinds and frees doc.
      fail({doc.get(), err->pointer, scope}, err->what);
    }
    return doc;
  }

  void load(const std::string& text, const std::string& label) {
    // The first scope is the scene file's own. Its empty prefab name marks it as such for
    // context() and assign_global_ids().
    Scope& file_scope = scopes_.emplace_back();
    scene_ = parse(text, label, nullptr);
    const Json& root = scene_->root;
    Src top{scene_.get(), "", &file_scope};
    if (!root.is_object()) fail(top, "expected a scene object {\"objects\": [...]}" + found(root));
    for (auto it = root.begin(); it != root.end(); ++it)
      if (it.key() != "objects" && it.key() != "prefabs")
        fail(top.at(it.key()), "unknown key " + quote(it.key()) + " (a scene has \"objects\" and \"prefabs\")");
    auto objs = root.find("objects");
    if (objs == root.end()) fail(top, "expected \"objects\": [...], found no \"objects\"");
    if (!objs->is_array()) fail(top.at("objects"), "expected an array of objects" + found(*objs));
    if (auto p = root.find("prefabs"); p != root.end() && !p->is_object())
      fail(top.at("prefabs"), "expected an object of named prefabs {\"name\": {...}}" + found(*p));

    for (size_t i = 0; i < objs->size(); ++i) specs_.push_back(expand((*objs)[i], top.at("objects").at(i), 0));
    // next_node_ is final only now that all objects are expanded, so the vectors indexed by node
    // number get their full size here and are not resized later.
    node_objects_.assign(static_cast<size_t>(next_node_), ObjectRef{});
    node_gids_.assign(static_cast<size_t>(next_node_), std::nullopt);
    for (auto& s : specs_) assign_global_ids(s);
    // build() keeps pointers to the ComponentSpecs inside specs_, so specs_ must not grow, shrink
    // or be reordered until apply_fields() has run on them.
    for (auto& s : specs_) build(s, ObjectRef{});
    for (auto& b : built_components_) apply_fields(*b.component, *b.spec);
  }

  // ---- pass 1: expansion ----

  NodeSpec expand(const Json& j, const Src& src, int depth) {
    static const std::vector<std::string> keys{"id", "name", "tag", "active", "transform", "components", "children", "prefab"};
    // depth starts at 0 and rises by one for a child and for entering a prefab's body. The limit
    // therefore also bounds the recursion of assign_global_ids() and build(), which walk the same
    // tree.
    if (depth > kMaxDepth) fail(src, "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
    if (next_node_ >= kMaxObjects)
      fail(src, "the scene expands to more than " + std::to_string(kMaxObjects) + " objects" + prefab_chain());
    if (!j.is_object()) fail(src, "expected an object {\"name\": ...}" + found(j));
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
        fail(src.at(it.key()), "unknown object key " + quote(it.key()) + suggestion(it.key(), keys) +
                                   "; an object has id, name, tag, active, transform, components, children, prefab");

    NodeSpec node;
    if (auto p = j.find("prefab"); p != j.end()) {
      // Starts from the prefab's expanded tree, which the keys below then adjust: name, tag,
      // active and the transform parts replace the prefab's values, components merge by type, and
      // children are added.
      node = instantiate(*p, src, depth);
    } else {
      node.num = next_node_++;
    }
    // Complaints about the object as a whole, such as a missing name, then point at the instance
    // rather than into the prefab.
    node.src = src;
    // Components up to this index came from the prefab and can be overridden. For a plain object
    // it is 0, so two components of one type in its list stay two.
    size_t base_components = node.components.size();

    if (auto it = j.find("id"); it != j.end()) {
      Src at = src.at("id");
      if (!it->is_string() || it->get_ref<const std::string&>().empty())
        fail(at, "expected an id (a non-empty string)" + found(*it));
      const std::string& id = it->get_ref<const std::string&>();
      if (id.find('/') != std::string::npos)
        fail(at, "expected an id without \"/\" (a reference starting with / is a path, and \"a/b\" names object b "
                 "inside prefab instance a), found " + quote(id));
      // Ids are unique per scope only, so two instances of one prefab can hold the same inner ids.
      auto [pos, fresh] = src.scope->ids.try_emplace(id, Scope::Entry{node.num, at.ptr});
      if (!fresh) fail(at, "id " + quote(id) + " is already used by the object at " + pos->second.ptr);
      // For an instance this replaces the scope and id of the prefab's root: outside, the object
      // goes by the instance's id. The inner id stays in the prefab's own scope, where references
      // inside the prefab still find it.
      node.id_scope = src.scope;
      node.local_id = id;
    }
    auto text_key = [&](const char* key, std::optional<Value>& slot, bool (Json::*check)() const, const char* want) {
      auto it = j.find(key);
      // A missing key leaves the slot alone, so a value that came from the prefab survives.
      if (it == j.end()) return;
      if (!((*it).*check)()) fail(src.at(key), std::string("expected ") + want + found(*it));
      slot = Value{&*it, src.at(key)};
    };
    text_key("name", node.name, &Json::is_string, "a name (string)");
    text_key("tag", node.tag, &Json::is_string, "a tag (string)");
    text_key("active", node.active, &Json::is_boolean, "true or false");

    if (auto t = j.find("transform"); t != j.end()) {
      Src at = src.at("transform");
      if (!t->is_object()) fail(at, "expected {\"position\": [x,y,z], \"euler\": [...], \"scale\": [...]}" + found(*t));
      for (auto it = t->begin(); it != t->end(); ++it) {
        // Each part is replaced separately: an instance that gives only "position" keeps the
        // prefab's euler and scale. The numbers themselves are checked by vec3() in pass 2.
        Value v{&it.value(), at.at(it.key())};
        if (it.key() == "position") node.position = v;
        else if (it.key() == "euler") node.euler = v;
        else if (it.key() == "scale") node.scale = v;
        else fail(v.src, "unknown transform key " + quote(it.key()) + " (expected position, euler or scale)");
      }
    }

    if (auto cs = j.find("components"); cs != j.end()) {
      Src at = src.at("components");
      if (!cs->is_array()) fail(at, "expected an array of components" + found(*cs));
      // Lets each prefab component be overridden once. If the prefab has two AudioSources, the
      // instance's first one adjusts the first, its second the second, and a third finds no match
      // and is added as a new component.
      std::vector<bool> overridden(base_components, false);
      for (size_t i = 0; i < cs->size(); ++i) {
        ComponentSpec c = expand_component((*cs)[i], at.at(i));
        size_t match = base_components;
        for (size_t b = 0; b < base_components; ++b)
          if (!overridden[b] && node.components[b].type == c.type) {
            match = b;
            break;
          }
        if (match == base_components) {
          node.components.push_back(std::move(c));
          continue;
        }
        overridden[match] = true;
        ComponentSpec& base = node.components[match];
        base.src = c.src;  // a missing required field is fixed at the instance
        if (c.enabled) base.enabled = c.enabled;
        for (auto& field : c.fields) {
          const auto& [name, value] = field;
          auto same = std::find_if(base.fields.begin(), base.fields.end(), [&](auto& f) { return f.first == field.first; });
          // The value is replaced whole, so a list given by the instance is not joined to the
          // prefab's list. Its Src comes along, so references in it resolve in the instance's
          // scope while untouched fields keep resolving inside the prefab.
          if (same != base.fields.end()) same->second = value;
          else base.fields.emplace_back(name, value);
        }
      }
    }

    // Added behind the children the prefab brought. An instance can add children but not change
    // those of the prefab.
    if (auto ch = j.find("children"); ch != j.end()) {
      Src at = src.at("children");
      if (!ch->is_array()) fail(at, "expected an array of child objects" + found(*ch));
      for (size_t i = 0; i < ch->size(); ++i) node.children.push_back(expand((*ch)[i], at.at(i), depth + 1));
    }
    return node;
  }

  // Settles the type and the key names now and keeps the field values unread for apply(), which
  // needs the finished objects. Only "enabled" has its value checked here, because build() uses it
  // without another test.
  ComponentSpec expand_component(const Json& j, const Src& src) {
    if (!j.is_object()) fail(src, "expected a component {\"type\": ...}" + found(j));
    auto t = j.find("type");
    if (t == j.end()) fail(src, "expected \"type\": a component type name, found no \"type\"");
    if (!t->is_string()) fail(src.at("type"), "expected a component type name (string)" + found(*t));
    const std::string& type_name = t->get_ref<const std::string&>();
    ComponentSpec c;
    c.type = types_.find(type_name);
    if (!c.type) fail(src.at("type"), "unknown component type " + quote(type_name) + suggestion(type_name, types_.names()));
    c.src = src;
    for (auto it = j.begin(); it != j.end(); ++it) {
      // "type" and "enabled" are taken before the field lookup, so a component field with either
      // name could not be set from a scene.
      if (it.key() == "type") continue;
      if (it.key() == "enabled") {
        if (!it.value().is_boolean()) fail(src.at("enabled"), "expected true or false" + found(it.value()));
        c.enabled = Value{&it.value(), src.at("enabled")};
        continue;
      }
      if (!c.type->field(it.key())) {
        std::vector<std::string> names;
        for (auto& f : c.type->fields) names.push_back(f.name);
        fail(src.at(it.key()), "unknown field " + quote(it.key()) + " of " + type_name + suggestion(it.key(), names));
      }
      c.fields.emplace_back(it.key(), Value{&it.value(), src.at(it.key())});
    }
    return c;
  }

  NodeSpec instantiate(const Json& name_json, const Src& instance, int depth) {
    Src at = instance.at("prefab");
    if (!name_json.is_string() || name_json.get_ref<const std::string&>().empty())
      fail(at, "expected a prefab name (string)" + found(name_json));
    const std::string& name = name_json.get_ref<const std::string&>();
    // Tested before the depth limit so that a prefab using itself is reported as a cycle, for
    // example "prefab cycle: a -> b -> a", and not as deep nesting.
    if (std::find(prefab_stack_.begin(), prefab_stack_.end(), name) != prefab_stack_.end()) {
      std::string chain;
      for (auto& p : prefab_stack_) chain += p + " -> ";
      fail(at, "prefab cycle: " + chain + name);
    }
    if (prefab_stack_.size() >= kMaxPrefabDepth)
      fail(at, "prefabs nest deeper than " + std::to_string(kMaxPrefabDepth) + " levels" + prefab_chain(name));
    // A new scope for each use, even of the same prefab, keeps the ids of separate instances
    // apart. The reference stays valid while nested expansions append further scopes, because
    // scopes_ is a deque.
    Scope& scope = scopes_.emplace_back();
    scope.parent = instance.scope;
    scope.prefab = name;
    scope.used_at = instance;

    const Json* body = nullptr;
    Src body_src;
    // The scene file's own "prefabs" win over a file of the same name in the prefab folder. This
    // also holds for names used inside prefab files, because the lookup goes to the scene's root
    // each time.
    auto file_prefabs = scene_->root.find("prefabs");
    if (file_prefabs != scene_->root.end() && file_prefabs->contains(name)) {
      body = &(*file_prefabs)[name];
      body_src = {scene_.get(), "/prefabs/" + json_pointer_token(name), &scope};
    } else {
      const Doc& doc = prefab_file(name, at, scope);
      body = &doc.root;
      // The parsed document is shared by all uses of the prefab. What tells the instances apart is
      // the scope in body_src, which each value read from the body inherits.
      body_src = {&doc, "", &scope};
    }
    prefab_stack_.push_back(name);
    NodeSpec node = expand(*body, body_src, depth + 1);
    prefab_stack_.pop_back();
    // Known only after the body is expanded. When the body is itself an instance of another
    // prefab, both scopes end up with the same node number.
    scope.instance_node = node.num;
    return node;
  }

  // " (prefab chain: a -> b -> c)" for the prefabs being expanded, if any.
  std::string prefab_chain(const std::string& next = "") const {
    if (prefab_stack_.empty() && next.empty()) return "";
    std::string chain;
    for (auto& p : prefab_stack_) chain += (chain.empty() ? "" : " -> ") + p;
    if (!next.empty()) chain += (chain.empty() ? "" : " -> ") + next;
    return " (prefab chain: " + chain + ")";
  }

  // Reads each prefab file once per Loader and returns the cached document afterwards. The
  // reference stays good because the map owns the Doc through a pointer. `scope` serves only to
  // name the prefab and its use in a parse error.
  const Doc& prefab_file(const std::string& name, const Src& at, Scope& scope) {
    if (auto it = prefab_files_.find(name); it != prefab_files_.end()) return *it->second;
    fs::path rel(name);
    // Subfolders such as "doors/oak" are accepted. A backslash is refused by itself because
    // fs::path splits at it only on Windows, so elsewhere the test for ".." parts would not see
    // it.
    bool escapes = rel.is_absolute() || name.find('\\') != std::string::npos ||
                   std::any_of(rel.begin(), rel.end(), [](const fs::path& part) { return part == ".."; });
    if (escapes) fail(at, "expected a prefab name inside the prefab folder, found " + quote(name));
    std::string not_here = "prefab " + quote(name) + " not found: not in this file's \"prefabs\"";
    if (prefab_dir_.empty()) fail(at, not_here + " and no prefab folder is set");
    // Appended to the text, not set as an extension, so a dot in the name stays: "lamp.v2" becomes
    // "lamp.v2.json".
    fs::path file = fs::path(prefab_dir_) / (name + ".json");
    // With an error_code is_regular_file() does not throw; a folder that cannot be examined is
    // reported as a missing prefab.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) fail(at, not_here + " and no file " + file.string());
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) fail(at, "prefab " + quote(name) + ": cannot read " + file.string());
    auto doc = parse(text.str(), file.string(), &scope);
    return *(prefab_files_[name] = std::move(doc));
  }

  // Objects inside a prefab instance with an id are reachable from outside as
  // "<instance id>/<local id>" (nested: "a/b/c"); an instance without an id keeps
  // its inner ids to itself.
  void assign_global_ids(const NodeSpec& n) {
    if (n.id_scope) {
      // The walk goes parents first because the instance's own global id must exist before the
      // objects inside ask for it as a prefix. An instance "door" whose prefab has an object
      // "knob" yields "door/knob"; if the instance has no id, the prefix is unset and "knob" gets
      // no global name.
      std::optional<std::string> gid;
      if (n.id_scope->prefab.empty()) gid = n.local_id;
      else if (auto& prefix = node_gids_[static_cast<size_t>(n.id_scope->instance_node)]; prefix && n.id_scope->instance_node != n.num)
        gid = *prefix + "/" + n.local_id;
      if (gid) {
        node_gids_[static_cast<size_t>(n.num)] = gid;
        globals_.emplace(*gid, n.num);
      }
    }
    for (auto& c : n.children) assign_global_ids(c);
  }

  // ---- pass 2: objects and components ----

  Vec3 vec3(const Value& v) {
    const Json& j = *v.json;
    if (!j.is_array() || j.size() != 3 || !std::all_of(j.begin(), j.end(), is_float))
      fail(v.src, "expected [x, y, z] (3 numbers)" + found(j));
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  }

  // Walks depth first and creates each object before its children, which need it as their parent.
  // Keys absent from the plan leave the new object's defaults alone.
  void build(const NodeSpec& n, const ObjectRef& parent) {
    // Checked here and not in expand(), because a prefab body may omit the name and leave it to
    // the instance.
    if (!n.name) fail(n.src, "expected \"name\" (a string), found an object without a name");
    ObjectRef ref = world_.create(n.name->json->get<std::string>(), parent);
    // An empty parent marks a root. The list serves cleanup after a failure as well as the first
    // step of /path references.
    if (!parent) built_roots_.push_back(ref);
    objects_.push_back(ref);
    node_objects_[static_cast<size_t>(n.num)] = ref;
    GameObject& obj = *ref.get();
    if (n.tag) obj.set_tag(n.tag->json->get<std::string>());
    if (n.active) obj.set_active(n.active->json->get<bool>());
    if (n.position) obj.transform().set_local_position(vec3(*n.position));
    if (n.euler) obj.transform().set_local_euler(vec3(*n.euler));
    if (n.scale) obj.transform().set_local_scale(vec3(*n.scale));
    for (auto& spec : n.components) {
      // Fields are not set yet: they may refer to objects that come later. The raw pointer is kept
      // for pass 3, so no component may be removed before then.
      Component* c = obj.add_component(spec.type->create());
      if (spec.enabled) c->set_enabled(spec.enabled->json->get<bool>());
      built_components_.push_back({c, &spec});
    }
    for (auto& child : n.children) build(child, ref);
  }

  // ---- pass 3: fields ----

  // The object a reference names: an id (the value's own prefab instance first,
  // then enclosing ones, then "instance/id" names), or a /path from this file's roots.
  ObjectRef resolve(const Value& v) {
    const std::string& s = v.json->get_ref<const std::string&>();
    if (s.empty()) fail(v.src, "expected a reference (an id or a /path), found an empty string");
    if (s.front() == '/') return resolve_path(s, v.src);
    // The nearest scope wins, so "lamp" inside a prefab means that prefab's lamp even if the scene
    // file has one too. Ids cannot contain "/", so "door/knob" falls through to globals_; such a
    // name must be complete from the scene file's level, wherever it is written.
    for (const Scope* sc = v.src.scope; sc; sc = sc->parent)
      if (auto it = sc->ids.find(s); it != sc->ids.end()) return node_objects_[static_cast<size_t>(it->second.node)];
    if (auto it = globals_.find(s); it != globals_.end()) return node_objects_[static_cast<size_t>(it->second)];
    fail(v.src, "reference " + quote(s) + " names no object");
  }

  ObjectRef resolve_path(const std::string& path, const Src& src) {
    std::vector<std::string> steps;
    // Starts at 1 to skip the leading slash: "/Room/Lamp" gives the steps "Room" and "Lamp". A
    // trailing slash gives an empty last step, which is looked up like any other name.
    for (size_t start = 1;;) {
      size_t slash = path.find('/', start);
      steps.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    ObjectRef cur;
    // Searches the roots built from this scene, not those already in the world. If several share a
    // name, the first in file order is taken.
    for (auto& r : built_roots_)
      if (r.get()->name() == steps[0]) {
        cur = r;
        break;
      }
    if (!cur) fail(src, "reference " + quote(path) + " names no object (no root object " + quote(steps[0]) + " in this file)");
    for (size_t i = 1; i < steps.size(); ++i) {
      ObjectRef next = cur.get()->find_child(steps[i]);
      if (!next)
        fail(src, "reference " + quote(path) + " names no object (" + world_.path_of(*cur.get()) + " has no child " +
                      quote(steps[i]) + ")");
      cur = next;
    }
    return cur;
  }

  ObjectRef reference_or_null(const Value& v, const std::string& what) {
    // Null means "no object" and yields an empty reference. For a required field apply_fields()
    // refuses it afterwards.
    if (v.json->is_null()) return {};
    if (!v.json->is_string()) fail(v.src, "expected " + what + found(*v.json));
    return resolve(v);
  }

  void check_carries(const ObjectRef& target, const std::string& type, const Value& v, const std::string& why) {
    // An empty reference passes, so null is allowed wherever the caller allowed it. The lookup
    // relies on pass 2 having attached every component, including those of objects further down
    // the file.
    if (!target || target.get()->get_component(type)) return;
    fail(v.src, why + ": " + world_.path_of(*target.get()) + " has no " + type + " component");
  }

  Call make_call(const Value& v) {
    const Json& j = *v.json;
    if (!j.is_object()) fail(v.src, "expected a call {\"target\": ..., \"call\": \"Type.Operation\"}" + found(j));
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "target" && it.key() != "call" && it.key() != "args")
        fail(v.src.at(it.key()), "unknown call key " + quote(it.key()) + " (a call has target, call, args)");
    auto name = j.find("call");
    if (name == j.end()) fail(v.src, "expected \"call\": \"Type.Operation\", found no \"call\"");
    Value name_v{&*name, v.src.at("call")};
    const std::string* s = name->is_string() ? &name->get_ref<const std::string&>() : nullptr;
    // Splits at the first dot: "SceneLink.Load" has it at index 9, giving type "SceneLink" and
    // operation "Load". The test below refuses text without a dot and text with nothing before or
    // after it, such as ".Load" or "SceneLink.".
    size_t dot = s ? s->find('.') : std::string::npos;
    if (!s || dot == 0 || dot == std::string::npos || dot + 1 == s->size())
      fail(name_v.src, "expected \"Type.Operation\"" + found(*name));
    Call call;
    call.type = s->substr(0, dot);
    call.op = s->substr(dot + 1);
    const TypeInfo* type = types_.find(call.type);
    if (!type) fail(name_v.src, "unknown component type " + quote(call.type) + suggestion(call.type, types_.names()));
    const OpInfo* op = type->op(call.op);
    if (!op) {
      std::vector<std::string> ops;
      for (auto& o : type->ops) ops.push_back(o.name);
      fail(name_v.src, call.type + " has no operation " + quote(call.op) + suggestion(call.op, ops));
    }

    // With no "args", or with [], has_arg is left as Call starts it. The call is accepted even if
    // the operation takes an argument.
    if (auto args = j.find("args"); args != j.end()) {
      Src at = v.src.at("args");
      if (!args->is_array() || args->size() > 1) fail(at, "expected [] or [one argument]" + found(*args));
      if (!args->empty()) {
        const Json& a = (*args)[0];
        if (op->arg == ArgKind::None) fail(at.at(0), *s + " takes no argument" + found(a));
        if (op->arg == ArgKind::Bool) {
          if (!a.is_boolean()) fail(at.at(0), "expected true or false for " + *s + found(a));
          call.arg = a.get<bool>();
        } else {
          // Any argument kind other than None and Bool ends up here and is read as an integer, so
          // a new ArgKind needs a branch of its own.
          if (!is_int32(a)) fail(at.at(0), "expected an integer for " + *s + found(a));
          call.arg = a.get<int>();
        }
        call.has_arg = true;
      }
    }

    auto target = j.find("target");
    if (target == j.end()) fail(v.src, "expected \"target\": the object whose " + call.type + " runs " + call.op + ", found no \"target\"");
    Value target_v{&*target, v.src.at("target")};
    // Unlike a reference field, a call's target may not be null.
    if (!target->is_string()) fail(target_v.src, "expected a reference to the call's target (id or /path)" + found(*target));
    call.target = resolve(target_v);
    check_carries(call.target, call.type, target_v, "call " + quote(*s));
    return call;
  }

  // The cast is unchecked: T must be the type the field was bound with. The switch in apply() is
  // what pairs each FieldKind with its T, so a new kind needs both to agree.
  template <class T>
  T& member(Component& c, const FieldInfo& f) {
    return *static_cast<T*>(f.address(c));
  }

  void in_range(const Component& c, const FieldInfo& f, const Value& v) {
    if (!f.min && !f.max) return;
    // get<double>() throws on anything but a number (or a boolean), so callers test the type
    // first. Both limits are inclusive, and the value is compared as written, before it is rounded
    // to float.
    const double x = v.json->get<double>();
    if ((f.min && x < *f.min) || (f.max && x > *f.max))
      fail(v.src, "expected a number from " + number_text(f.min.value_or(-HUGE_VAL)) + " to " +
                      number_text(f.max.value_or(HUGE_VAL)) + " for " + c.type_name() + "." + f.name + found(*v.json));
  }

  void apply(Component& c, const FieldInfo& f, const Value& v) {
    const Json& j = *v.json;
    // Ends in fail() and so throws; the code after each wrong() relies on the type it has just
    // tested.
    auto wrong = [&]() { fail(v.src, std::string("expected ") + kind_name(f.kind) + " for " + c.type_name() + "." + f.name + found(j)); };
    // For fixed-size groups of numbers. A wrong length or a non-number is reported for the whole
    // array, a number out of range at its own index. The field's min and max apply to each
    // element, so they limit x, y and z alike.
    auto numbers = [&](size_t lo, size_t hi) {
      if (!j.is_array() || j.size() < lo || j.size() > hi || !std::all_of(j.begin(), j.end(), is_float)) wrong();
      for (size_t i = 0; i < j.size(); ++i) in_range(c, f, {&j[i], v.src.at(i)});
    };
    switch (f.kind) {
      case FieldKind::Bool:
        if (!j.is_boolean()) wrong();
        member<bool>(c, f) = j.get<bool>();
        break;
      case FieldKind::Int:
        if (!is_int32(j)) wrong();
        in_range(c, f, v);
        member<int>(c, f) = j.get<int>();
        break;
      case FieldKind::Float:
        if (!is_float(j)) wrong();
        in_range(c, f, v);
        member<float>(c, f) = j.get<float>();
        break;
      case FieldKind::String:
        if (!j.is_string()) wrong();
        // Either test may be unset. The second also receives the prefab folder, and f.accepted
        // supplies the wording of what would have been valid.
        if ((f.accepts && !f.accepts(j.get_ref<const std::string&>())) ||
            (f.accepts_beside_prefabs && !f.accepts_beside_prefabs(j.get_ref<const std::string&>(), prefab_dir_)))
          fail(v.src, "expected " + f.accepted + " for " + c.type_name() + "." + f.name + found(j));
        member<std::string>(c, f) = j.get<std::string>();
        break;
      case FieldKind::Vec3:
        numbers(3, 3);
        member<Vec3>(c, f) = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
        break;
      case FieldKind::Color:
        numbers(3, 4);
        // Alpha is optional: [1, 0, 0] is stored with alpha 1.
        member<Color>(c, f) = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
        break;
      case FieldKind::Rect:
        numbers(4, 4);
        member<UiRect>(c, f) = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
        break;
      case FieldKind::FloatList: {
        if (!j.is_array()) wrong();
        // Entries gather in a local vector that replaces the field at the end, so the component's
        // default entries do not remain and a bad entry leaves the field as it was.
        std::vector<float> out;
        for (size_t i = 0; i < j.size(); ++i) {
          if (!is_float(j[i])) fail(v.src.at(i), "expected a number in " + std::string(c.type_name()) + "." + f.name + found(j[i]));
          in_range(c, f, {&j[i], v.src.at(i)});
          out.push_back(j[i].get<float>());
        }
        member<std::vector<float>>(c, f) = std::move(out);
        break;
      }
      case FieldKind::StringList: {
        if (!j.is_array()) wrong();
        std::vector<std::string> out;
        for (size_t i = 0; i < j.size(); ++i) {
          if (!j[i].is_string()) fail(v.src.at(i), "expected a string in " + std::string(c.type_name()) + "." + f.name + found(j[i]));
          out.push_back(j[i].get<std::string>());
        }
        member<std::vector<std::string>>(c, f) = std::move(out);
        break;
      }
      case FieldKind::Object:
        if (!j.is_null() && !j.is_string()) wrong();
        member<ObjectRef>(c, f) = reference_or_null(v, kind_name(f.kind));
        break;
      case FieldKind::ComponentRef: {
        if (!j.is_null() && !j.is_string()) wrong();
        ObjectRef target = reference_or_null(v, kind_name(f.kind));
        // Checked against the type the field refers to, so a reference to an existing object
        // without that component is an error in the scene file.
        check_carries(target, f.ref_type, v, std::string(c.type_name()) + "." + f.name + " needs a " + f.ref_type);
        f.element(c, 0) = target;
        break;
      }
      case FieldKind::ObjectList:
      case FieldKind::ComponentList: {
        if (!j.is_array()) wrong();
        std::vector<ObjectRef> refs;
        for (size_t i = 0; i < j.size(); ++i) {
          Value e{&j[i], v.src.at(i)};
          // A null entry is kept as an empty reference, so the entries after it keep their index.
          refs.push_back(reference_or_null(e, "an object reference (id, /path or null)"));
          if (f.kind == FieldKind::ComponentList)
            check_carries(refs.back(), f.ref_type, e, std::string(c.type_name()) + "." + f.name + " needs a " + f.ref_type);
        }
        if (f.kind == FieldKind::ObjectList) {
          member<std::vector<ObjectRef>>(c, f) = std::move(refs);
        } else {
          // Only the name of the referenced type is known here, so the list is written through the
          // field's own resize and element functions. The resize comes first because the loop
          // writes by index.
          f.resize(c, refs.size());
          for (size_t i = 0; i < refs.size(); ++i) f.element(c, i) = refs[i];
        }
        break;
      }
      case FieldKind::CallList: {
        if (!j.is_array()) wrong();
        std::vector<Call> calls;
        for (size_t i = 0; i < j.size(); ++i) calls.push_back(make_call({&j[i], v.src.at(i)}));
        member<std::vector<Call>>(c, f) = std::move(calls);
        break;
      }
    }
  }

  void apply_fields(Component& c, const ComponentSpec& spec) {
    // field() cannot return null here: expand_component() has already refused names the type does
    // not have.
    for (auto& [name, value] : spec.fields) apply(c, *spec.type->field(name), value);
    for (auto& f : spec.type->fields) {
      if (!f.required) continue;
      // Looks at what the scene wrote, not at the component's current value, so a default set in
      // C++ does not satisfy a required field.
      auto given = std::find_if(spec.fields.begin(), spec.fields.end(), [&](auto& p) { return p.first == f.name; });
      std::string what = "required field " + spec.type->name + "." + f.name;
      if (given == spec.fields.end()) fail(spec.src, what + " is not set (expected " + required_kind(f.kind) + ")");
      const Json& j = *given->second.json;
      // Zero and false count as set; only null, "" and [] are treated as empty.
      if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty()) || (j.is_array() && j.empty()))
        fail(given->second.src, what + " is left empty: expected " + required_kind(f.kind) + found(j));
    }
  }

  World& world_;
  const TypeRegistry& types_;
  std::string prefab_dir_;
  std::unique_ptr<Doc> scene_;
  // Parsed prefab files by name. Held by pointer so that a Doc keeps its address, which Src and
  // Value store.
  std::map<std::string, std::unique_ptr<Doc>> prefab_files_;
  std::deque<Scope> scopes_;  // stable addresses: values point at their scope
  // Names of the prefabs being expanded, outermost first; empty between top-level objects. Used
  // for the cycle test, the depth limit and the chain shown in messages.
  std::vector<std::string> prefab_stack_;
  // The next free node number and, equally, the count of objects so far, which expand() holds
  // against kMaxObjects.
  int next_node_ = 0;
  std::vector<NodeSpec> specs_;
  std::vector<ObjectRef> node_objects_;
  // By node number; unset for an object that has no name reachable from the scene file's level.
  std::vector<std::optional<std::string>> node_gids_;
  std::map<std::string, int, std::less<>> globals_;
  struct BuiltComponent {
    Component* component;
    const ComponentSpec* spec;
  };
  // In the order build() created them, which is also the order in which pass 3 applies fields and
  // meets errors.
  std::vector<BuiltComponent> built_components_;
  std::vector<ObjectRef> built_roots_;
  std::vector<ObjectRef> objects_;
};

}  // namespace

SceneBuild build_scene_text(Engine& engine, const std::string& text, const std::string& file_label,
                            const std::string& prefab_dir) {
  // A new Loader for each call, so ids, node numbers and cached prefab files do not carry over;
  // the next scene reads its prefab files from disk again.
  return Loader(engine, prefab_dir).run(text, file_label);
}

SceneBuild build_scene_file(Engine& engine, const std::string& path, const std::string& prefab_dir) {
  // Binary mode hands over the bytes unchanged, so the line and column of a syntax error match the
  // file on disk.
  std::ifstream in(path, std::ios::binary);
  if (!in) return {false, path + ": cannot open the scene file", {}};
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return {false, path + ": cannot read the scene file", {}};
  // The path doubles as the label that starts each error message.
  return build_scene_text(engine, text.str(), path, prefab_dir);
}

}  // namespace engine
