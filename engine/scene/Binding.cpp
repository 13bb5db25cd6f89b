/*
 * Finds component types, fields and operations by name and runs operations on live components.
 * `invoke` goes from a bound call's target object to the component on it, then hands over to
 * `call`, which looks up the operation and runs its stored function. A failed lookup gives null,
 * nullopt or false.
 */
#include "engine/scene/Binding.h"

#include "engine/core/Log.h"

namespace engine {

// No index means element 0, and a single reference accepts no other index. The result is a copy,
// so changing it leaves the field alone.
std::optional<ObjectRef> FieldInfo::object_at(Component& c, std::optional<size_t> index) const {
  switch (kind) {
    case FieldKind::Object:
      if (index && *index != 0) return std::nullopt;
      return *static_cast<ObjectRef*>(address(c));
    case FieldKind::ObjectList: {
      auto& v = *static_cast<std::vector<ObjectRef>*>(address(c));
      size_t i = index.value_or(0);
      if (i >= v.size()) return std::nullopt;
      return v[i];
    }
    case FieldKind::ComponentRef:
      if (index && *index != 0) return std::nullopt;
      return element(c, 0);
    case FieldKind::ComponentList: {
      size_t i = index.value_or(0);
      // `element` indexes the vector unchecked, so the bound is tested first; an empty list gives
      // nullopt.
      if (i >= size(c)) return std::nullopt;
      return element(c, i);
    }
    default:
      return std::nullopt;
  }
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : types_) out.push_back(n);
  return out;
}

bool TypeRegistry::call(Component& c, std::string_view op, const OpArg& arg) const {
  const TypeInfo* t = info_of(c);
  const OpInfo* o = t ? t->op(op) : nullptr;
  if (!o) return false;
  o->call(c, arg);
  return true;
}

bool TypeRegistry::invoke(const Call& call, const OpArg& runtime_arg) const {
  GameObject* target = call.target.get();
  if (!target) {
    log_once(LogLevel::Debug, "call-empty-" + call.type + "." + call.op, "bound call on an empty object: " + call.type + "." + call.op);
    return false;
  }
  Component* c = target->get_component(call.type);
  if (!c) {
    log_once(LogLevel::Warn, "call-missing-" + call.type, "bound call: no " + call.type + " on " + target->name());
    return false;
  }
  // A runtime value wins over the scene's: with `call.arg` 1, a runtime 3 passes 3, and an empty
  // runtime argument passes 1.
  const OpArg& arg = std::holds_alternative<std::monostate>(runtime_arg) ? call.arg : runtime_arg;
  return this->call(*c, call.op, arg);
}

}  // namespace engine
