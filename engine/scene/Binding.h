// Binding: the one registry of component types, their fields and operations.
//
// Each component class lists its fields and public operations once:
//
//   static void describe(engine::Binder<GamePlay>& b) {
//     b.field("Panel", &GamePlay::Panel);
//     b.op("Pause", &GamePlay::Pause);
//   }
//
// The scene loader sets fields from JSON through it, buttons and sliders call
// operations through it (`Call`), `invoke` finds operations by name, and the
// scenario runner reads reference fields and calls operations through it.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

// An operation's single argument: none, a bool (`stage` of hold-down controls) or an int.
using OpArg = std::variant<std::monostate, bool, int>;
enum class ArgKind { None, Bool, Int };

// A bound call, as buttons and sliders hold it: "Class.Operation" on a target object.
struct Call {
  ObjectRef target;
  std::string type;  // component type on the target
  std::string op;
  OpArg arg;
  bool has_arg = false;  // an explicit argument given in the scene
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

// Rectangle of a UI element on the 1280x720 reference canvas: x, y of the top-left
// corner, width, height.
struct UiRect {
  float x = 0, y = 0, w = 100, h = 30;
};

enum class FieldKind {
  Bool, Int, Float, String, Vec3, Color, Rect,
  Object, ObjectList, ComponentRef, ComponentList,
  FloatList, StringList, CallList
};

struct FieldInfo {
  std::string name;
  FieldKind kind;
  std::string ref_type;  // component type for ComponentRef / ComponentList
  bool required = false;
  // Values the scene loader refuses besides those of the wrong kind: numbers
  // outside [min, max] (each element of vectors and lists), strings `accepts`
  // turns down; `accepted` says what is allowed, for the error.
  std::optional<double> min, max;
  std::function<bool(std::string_view)> accepts;
  // The same for values that name a file beside the prefabs: also given the
  // folder the scene's prefabs are read from.
  std::function<bool(std::string_view value, const std::string& prefab_dir)> accepts_beside_prefabs;
  std::string accepted;
  // Address of the member for the scalar kinds and Object/ObjectList/FloatList/StringList/CallList.
  std::function<void*(Component&)> address;
  // For ComponentRef (size 1) and ComponentList: element access by index.
  std::function<size_t(Component&)> size;
  std::function<void(Component&, size_t)> resize;
  std::function<ObjectRef&(Component&, size_t)> element;

  // The object this field holds at `index` (lists) or the object itself (single refs).
  std::optional<ObjectRef> object_at(Component& c, std::optional<size_t> index) const;
  bool is_reference() const {
    return kind == FieldKind::Object || kind == FieldKind::ObjectList || kind == FieldKind::ComponentRef ||
           kind == FieldKind::ComponentList;
  }
  bool is_list() const { return kind == FieldKind::ObjectList || kind == FieldKind::ComponentList; }
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
};

template <class T>
class Binder {
 public:
  explicit Binder(TypeInfo& info) : info_(info) {}

  template <class M>
  Binder& field(std::string name, M T::*member) {
    return field_via<M>(std::move(name), [member](T& t) -> M& { return t.*member; });
  }

  // A field reached through an accessor, for members of nested structs:
  //   b.field_via<Color>("color", [](MeshRenderer& m) -> Color& { return m.material().color; });
  template <class M, class F>
  Binder& field_via(std::string name, F get) {
    FieldInfo f;
    f.name = std::move(name);
    f.address = [get](Component& c) -> void* { return &get(static_cast<T&>(c)); };
    if constexpr (std::is_same_v<M, bool>) f.kind = FieldKind::Bool;
    else if constexpr (std::is_same_v<M, int>) f.kind = FieldKind::Int;
    else if constexpr (std::is_same_v<M, float>) f.kind = FieldKind::Float;
    else if constexpr (std::is_same_v<M, std::string>) f.kind = FieldKind::String;
    else if constexpr (std::is_same_v<M, Vec3>) f.kind = FieldKind::Vec3;
    else if constexpr (std::is_same_v<M, Color>) f.kind = FieldKind::Color;
    else if constexpr (std::is_same_v<M, UiRect>) f.kind = FieldKind::Rect;
    else if constexpr (std::is_same_v<M, ObjectRef>) f.kind = FieldKind::Object;
    else if constexpr (std::is_same_v<M, std::vector<ObjectRef>>) f.kind = FieldKind::ObjectList;
    else if constexpr (std::is_same_v<M, std::vector<float>>) f.kind = FieldKind::FloatList;
    else if constexpr (std::is_same_v<M, std::vector<std::string>>) f.kind = FieldKind::StringList;
    else if constexpr (std::is_same_v<M, std::vector<Call>>) f.kind = FieldKind::CallList;
    else if constexpr (is_cref<M>::value) {
      f.kind = FieldKind::ComponentRef;
      f.ref_type = is_cref<M>::value_type::kTypeName;
      f.size = [](Component&) -> size_t { return 1; };
      f.resize = [](Component&, size_t) {};
      f.element = [get](Component& c, size_t) -> ObjectRef& { return get(static_cast<T&>(c)); };
    } else if constexpr (is_cref_vector<M>::value) {
      f.kind = FieldKind::ComponentList;
      f.ref_type = is_cref_vector<M>::value_type::kTypeName;
      f.size = [get](Component& c) -> size_t { return get(static_cast<T&>(c)).size(); };
      f.resize = [get](Component& c, size_t n) { get(static_cast<T&>(c)).resize(n); };
      f.element = [get](Component& c, size_t i) -> ObjectRef& { return get(static_cast<T&>(c))[i]; };
    } else {
      static_assert(sizeof(M) == 0, "Binder::field: unsupported member type; add a FieldKind for it");
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Marks the last declared field as one the scene must fill in.
  Binder& required() {
    if (!info_.fields.empty()) info_.fields.back().required = true;
    return *this;
  }
  // The last declared (numeric) field takes values from lo to hi only.
  Binder& range(double lo, double hi) {
    if (!info_.fields.empty()) info_.fields.back().min = lo, info_.fields.back().max = hi;
    return *this;
  }
  // The last declared (string) field takes only the values `ok` accepts, named by `what`.
  Binder& one_of(std::function<bool(std::string_view)> ok, std::string what) {
    if (!info_.fields.empty()) {
      info_.fields.back().accepts = std::move(ok);
      info_.fields.back().accepted = std::move(what);
    }
    return *this;
  }
  // The same for a value that names a file beside the scene's prefabs.
  Binder& one_of(std::function<bool(std::string_view value, const std::string& prefab_dir)> ok, std::string what) {
    if (!info_.fields.empty()) {
      info_.fields.back().accepts_beside_prefabs = std::move(ok);
      info_.fields.back().accepted = std::move(what);
    }
    return *this;
  }

  Binder& op(std::string name, void (T::*fn)()) {
    info_.ops.push_back({std::move(name), ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  // A timed sequence bound by name: each call starts a new run of it on the component.
  Binder& op(std::string name, Sequence (T::*fn)()) {
    info_.ops.push_back({std::move(name), ArgKind::None, [fn](Component& c, const OpArg&) {
                           c.start_sequence((static_cast<T&>(c).*fn)());
                         }});
    return *this;
  }
  Binder& op(std::string name, void (T::*fn)(bool)) {
    info_.ops.push_back({std::move(name), ArgKind::Bool, [fn](Component& c, const OpArg& a) {
                           (static_cast<T&>(c).*fn)(std::holds_alternative<bool>(a) ? std::get<bool>(a) : false);
                         }});
    return *this;
  }
  Binder& op(std::string name, void (T::*fn)(int)) {
    info_.ops.push_back({std::move(name), ArgKind::Int, [fn](Component& c, const OpArg& a) {
                           (static_cast<T&>(c).*fn)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
                         }});
    return *this;
  }

 private:
  template <class X>
  struct is_cref : std::false_type {};
  template <class X>
  struct is_cref<CRef<X>> : std::true_type {
    using value_type = X;
  };
  template <class X>
  struct is_cref_vector : std::false_type {};
  template <class X>
  struct is_cref_vector<std::vector<CRef<X>>> : std::true_type {
    using value_type = X;
  };
  TypeInfo& info_;
};

// The registry of component types by name.
class TypeRegistry {
 public:
  template <class T>
  void add() {
    TypeInfo info;
    info.name = T::kTypeName;
    info.create = [] { return std::unique_ptr<Component>(new T()); };
    Binder<T> b(info);
    T::describe(b);
    types_[info.name] = std::move(info);
  }
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* info_of(const Component& c) const { return find(c.type_name()); }
  std::vector<std::string> names() const;

  // Runs a registered operation of `c`; false when it has none of that name.
  bool call(Component& c, std::string_view op, const OpArg& arg = {}) const;
  // Runs a bound call: finds the component of `call.type` on the target and its operation.
  bool invoke(const Call& call, const OpArg& runtime_arg = {}) const;

 private:
  std::map<std::string, TypeInfo, std::less<>> types_;
};

}  // namespace engine

// CRef<T>::get needs the full GameObject; defined here so that headers declaring
// CRef fields stay light.
template <class T>
T* engine::CRef<T>::get() const {
  GameObject* o = ObjectRef::get();
  return o ? o->get_component<T>() : nullptr;
}
