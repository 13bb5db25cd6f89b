/*
 * Resolves object references and keeps the scene tree, its cached activity flags and the component
 * callbacks in step. Changing the parent or the active flag of a live object first runs
 * refresh_hierarchy, which updates the cached flags down the tree and collects the objects that
 * flipped; their on_disable calls then go out before any awake or on_enable. On an object that is
 * not live the change is stored without callbacks. A component added to a live, active object gets
 * its callbacks from attach instead.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

GameObject* ObjectRef::get() const { return world_ ? world_->resolve(id_) : nullptr; }

void ObjectRef::set_active(bool active) const {
  if (auto* o = get())
    o->set_active(active);
  else
    log_once(LogLevel::Debug, "empty-handle-set-active", "set_active on an empty object reference");
}

bool ObjectRef::active_in_hierarchy() const {
  auto* o = get();
  return o && o->active_in_hierarchy();
}

void ObjectRef::destroy() const {
  if (world_) world_->destroy(*this);
}

GameObject::GameObject(World* world, ObjectId id, std::string name)
    : world_(world), id_(id), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

ObjectRef GameObject::ref() const { return ObjectRef(world_, id_); }
Engine& GameObject::engine() const { return world_->engine(); }
GameObject* GameObject::parent_object() const { return parent_.get(); }

ObjectRef GameObject::child(size_t index) const { return index < children_.size() ? children_[index] : ObjectRef{}; }

// Looks at direct children only and returns the first match in child order, skipping references
// that no longer resolve.
ObjectRef GameObject::find_child(std::string_view name) const {
  for (auto& c : children_)
    if (auto* o = c.get(); o && o->name() == name) return c;
  return {};
}

void GameObject::set_parent(const ObjectRef& parent, bool keep_world_pose) {
  // The world pose is read while the old parent still applies, and written back only after the new
  // link is in place.
  Vec3 wp = transform_.position();
  Quat wr = transform_.rotation();
  if (auto* old = parent_object()) {
    auto& v = old->children_;
    v.erase(std::remove(v.begin(), v.end(), ref()), v.end());
  }
  parent_ = parent;
  ++world_->hierarchy_version_;
  if (auto* p = parent.get()) p->children_.push_back(ref());
  if (keep_world_pose) {
    transform_.set_position(wp);
    transform_.set_rotation(wr);
  }
  if (live_) {
    std::vector<GameObject*> on, off;
    refresh_hierarchy(on, off);
    for (auto* o : off) o->deactivate_components();
    for (auto* o : on) o->activate_components();
  }
}

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  if (!live_) return;
  std::vector<GameObject*> on, off;
  refresh_hierarchy(on, off);
  // All flags are settled before any callback runs, so callbacks see a consistent tree.
  for (auto* o : off)
    if (world_->resolve(o->id_)) o->deactivate_components();
  // An earlier callback of this pass may have hidden or destroyed the object again, so both are
  // checked anew.
  for (auto* o : on)
    if (world_->resolve(o->id_) && o->active_in_hierarchy_) o->activate_components();
}

void GameObject::refresh_hierarchy(std::vector<GameObject*>& on, std::vector<GameObject*>& off) {
  GameObject* p = parent_object();
  // Uses the parent's cached flag, which must already be settled; hence the walk goes from parent
  // to child.
  bool now = active_self_ && (!p || p->active_in_hierarchy_);
  if (now != active_in_hierarchy_) {
    active_in_hierarchy_ = now;
    (now ? on : off).push_back(this);
  } else if (!now) {
    return;  // still hidden: nothing below changes
  }
  for (auto& c : children_)
    if (auto* k = c.get()) k->refresh_hierarchy(on, off);
}

void GameObject::activate_components() {
  Engine& e = engine();
  if (!awoken_) {
    // Set before the loop, so that hiding and showing the object from inside awake() does not wake
    // it twice.
    awoken_ = true;
    for (size_t i = 0; i < components_.size(); ++i) {
      components_[i]->awake();
      if (!active_in_hierarchy_) return;  // awake() hid its own object
    }
  }
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->enabled_) continue;
    c->on_enable();
    e.notify_enabled(*c);
    if (!active_in_hierarchy_) return;
  }
}

void GameObject::deactivate_components() {
  Engine& e = engine();
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    // Comes before the enabled check, so sequences owned by a disabled component end as well.
    e.scheduler().cancel_owner(c);
    if (!c->enabled_ || !awoken_) continue;
    c->on_disable();
  }
}

Component* GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->hooks_ = raw->frame_hooks();
  // Only a hook bit new to the object marks the world dirty: with hooks_ at 0b01, a component with
  // 0b11 leaves 0b10 and does so, while one with 0b01 leaves 0 and does not.
  if (raw->hooks_ & ~hooks_) {
    hooks_ |= raw->hooks_;
    world_->hooks_dirty_ = true;
  }
  components_.push_back(std::move(c));
  if (live_ && active_in_hierarchy_) {
    if (awoken_) raw->awake();
    // The flag is read again because awake() may have hidden the object.
    if (raw->enabled_ && active_in_hierarchy_) {
      raw->on_enable();
      engine().notify_enabled(*raw);
    }
  }
  return raw;
}

Component* GameObject::get_component(std::string_view type_name) const {
  for (auto& c : components_)
    if (type_name == c->type_name()) return c.get();
  return nullptr;
}

void GameObject::dont_destroy_on_load() {
  // Only roots survive on their own; a child goes with its root.
  GameObject* root = this;
  while (auto* p = root->parent_object()) root = p;
  root->keep_on_load_ = true;
}

// Reads the flag of the current root, so moving an object under another root can change the
// answer.
bool GameObject::survives_scene_load() const {
  const GameObject* root = this;
  while (auto* p = root->parent_object()) root = p;
  return root->keep_on_load_;
}

}  // namespace engine
