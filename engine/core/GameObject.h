// GameObject: a named, tagged node of a scene with a transform, children and
// components. Objects live in a World and are reached through ObjectRef.
//
// Activation follows the engine contract: `set_active` changes `active_self`;
// `active_in_hierarchy` is cached and true only when the object and all its
// parents are active. On a real change, components hear on_enable/on_disable;
// `awake` runs once, on first activation; deactivation ends every sequence running
// on the object's components.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class Engine;

class GameObject {
 public:
  GameObject(World* world, ObjectId id, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool compare_tag(std::string_view t) const { return tag_ == t; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  ObjectRef ref() const;
  ObjectId id() const { return id_; }
  World& world() const { return *world_; }
  Engine& engine() const;

  ObjectRef parent() const { return parent_; }
  GameObject* parent_object() const;
  void set_parent(const ObjectRef& parent, bool keep_world_pose = false);
  size_t child_count() const { return children_.size(); }
  ObjectRef child(size_t index) const;  // empty when out of range
  ObjectRef find_child(std::string_view name) const;
  const std::vector<ObjectRef>& children() const { return children_; }

  // Components. A component added to a live, active object wakes at once.
  template <class T, class... Args>
  T* add_component(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  Component* add_component(std::unique_ptr<Component> c) { return attach(std::move(c)); }
  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  Component* get_component(std::string_view type_name) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Kept across scene loads (with its children).
  void dont_destroy_on_load();
  bool survives_scene_load() const;
  bool pending_destroy() const { return pending_destroy_; }

 private:
  friend class World;
  friend class Component;
  Component* attach(std::unique_ptr<Component> c);
  void refresh_hierarchy(std::vector<GameObject*>& became_active, std::vector<GameObject*>& became_inactive);
  void activate_components();
  void deactivate_components();

  World* world_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool live_ = false;  // false while a scene file is still being built
  bool awoken_ = false;
  bool keep_on_load_ = false;
  bool pending_destroy_ = false;
  unsigned hooks_ = 0;  // frame hooks of its components, together
  Transform transform_;
  ObjectRef parent_;
  std::vector<ObjectRef> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
