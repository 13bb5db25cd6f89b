/*
 * Keeps game objects in reusable slots and hands out ids of slot index plus generation, so an id
 * of a destroyed object stops resolving even after its slot is taken again. Creation appends the
 * id to order_, which the searches and hook lists walk. Destruction frees the slot at once but
 * leaves the dead id in order_ until flush_destroyed compacts it, so readers of order_ resolve
 * each id first. That compaction also marks the hook lists for rebuilding by refresh_hooks.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

World::World(Engine* engine) : engine_(engine) {}

World::~World() {
  // Reverse of creation; no callbacks run while the world itself goes away.
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) it->object.reset();
}

ObjectRef World::create(std::string name, const ObjectRef& parent) {
  uint32_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& s = slots_[index];
  ObjectId id{index, s.generation};
  s.object = std::make_unique<GameObject>(this, id, std::move(name));
  ++alive_;
  order_.push_back(id);
  ObjectRef r(this, id);
  if (parent) s.object->set_parent(parent);
  return r;
}

ObjectRef World::spawn(std::string name, const ObjectRef& parent) {
  ObjectRef r = create(std::move(name), parent);
  bring_to_life({r});
  return r;
}

// Dead references and objects already live are skipped, so a repeated call does not wake an object
// twice.
void World::bring_to_life(const std::vector<ObjectRef>& objects) {
  std::vector<GameObject*> list;
  for (auto& r : objects)
    if (auto* o = r.get(); o && !o->live_) list.push_back(o);
  // Hierarchy flags first, so every awake() sees the whole scene's activation.
  for (auto* o : list) {
    o->live_ = true;
    GameObject* p = o->parent_object();
    o->active_in_hierarchy_ = o->active_self_ && (!p || p->active_in_hierarchy_);
  }
  // Children listed after parents: recompute in order so flags are consistent.
  for (auto* o : list) {
    GameObject* p = o->parent_object();
    // This method sets the hierarchy flag only on objects it makes live; for a parent that is not
    // live, its own active_self_ decides.
    o->active_in_hierarchy_ = o->active_self_ && (!p || (p->live_ ? p->active_in_hierarchy_ : p->active_self_));
  }
  // The flag is read at each object's turn, so a change made by an earlier object's callbacks
  // counts.
  for (auto* o : list) {
    if (!resolve(o->id())) continue;
    if (o->active_in_hierarchy_) o->activate_components();
  }
}

// Generation 0 marks a null id. If {3, 1} is destroyed, slot 3 moves on to generation 2, so {3, 1}
// gives null while a new object there answers to {3, 2}. The object check covers a slot emptied
// without a new generation, as in the destructor of World.
GameObject* World::resolve(ObjectId id) const {
  if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  if (s.generation != id.generation || !s.object) return nullptr;
  return s.object.get();
}

// The flag keeps a second call from queueing the object again. Children are not flagged; they go
// with the parent in destroy_tree.
void World::destroy(const ObjectRef& r) {
  GameObject* o = r.get();
  if (!o || o->pending_destroy_) return;
  o->pending_destroy_ = true;
  pending_destroy_.push_back(r);
}

void World::destroy_now(const ObjectRef& r) {
  if (GameObject* o = r.get()) destroy_tree(o);
}

void World::destroy_tree(GameObject* obj) {
  // Children first (copy: the child list changes as they go).
  auto kids = obj->children_;
  // A child may already have been destroyed by a sibling's callback; its reference then gives
  // null.
  for (auto& c : kids)
    if (auto* k = c.get()) destroy_tree(k);
  // Objects that were never brought to life go without callbacks.
  if (obj->live_) {
    if (obj->active_in_hierarchy_) obj->deactivate_components();
    for (auto& c : obj->components_) {
      c->on_destroy();
      // After on_destroy(), so that sequences started there are cancelled too; tasks are keyed by
      // the component's address, which is about to become invalid.
      engine_->scheduler().cancel_owner(c.get());
    }
  }
  if (auto* p = obj->parent_object()) {
    auto& v = p->children_;
    v.erase(std::remove(v.begin(), v.end(), obj->ref()), v.end());
  }
  engine_->forget_components(*obj);
  ObjectId id = obj->id();
  // Looked up only after the callbacks: they may create objects, and growing slots_ moves its
  // elements.
  Slot& s = slots_[id.index];
  s.object.reset();
  // On wrap-around skip 0, which resolve() treats as null.
  if (++s.generation == 0) s.generation = 1;
  free_slots_.push_back(id.index);
  --alive_;
  order_dirty_ = true;
}

void World::flush_destroyed() {
  // Callbacks may queue further objects; they land in the emptied list and are handled in the next
  // round, not while the batch is being walked.
  while (!pending_destroy_.empty()) {
    auto batch = std::move(pending_destroy_);
    pending_destroy_.clear();
    for (auto& r : batch)
      if (auto* o = r.get()) destroy_tree(o);
  }
  if (order_dirty_) {
    order_.erase(std::remove_if(order_.begin(), order_.end(), [&](ObjectId id) { return !resolve(id); }),
                 order_.end());
    order_dirty_ = false;
    hooks_dirty_ = true;
  }
}

namespace {
// Any value other than the first two falls to the late update list, so pass a single hook, not a
// mask.
int hook_index(unsigned hook) { return hook == Component::kFixedUpdate ? 0 : hook == Component::kUpdate ? 1 : 2; }
}  // namespace

const std::vector<ObjectId>& World::objects_with_hook(unsigned hook) const { return hooked_[hook_index(hook)]; }

void World::refresh_hooks() {
  if (!hooks_dirty_) return;
  hooks_dirty_ = false;
  for (auto& list : hooked_) list.clear();
  for (ObjectId id : order_) {
    const GameObject* o = resolve(id);
    if (!o) continue;
    if (o->hooks_ & Component::kFixedUpdate) hooked_[0].push_back(id);
    if (o->hooks_ & Component::kUpdate) hooked_[1].push_back(id);
    if (o->hooks_ & Component::kLateUpdate) hooked_[2].push_back(id);
  }
}

void World::destroy_scene_objects() {
  // Gathered first, since destroy_tree runs callbacks that may append to order_. Only roots are
  // tested: a child's own keep_on_load_ does not save it from a doomed root.
  std::vector<ObjectRef> doomed;
  for (auto id : order_) {
    GameObject* o = resolve(id);
    if (o && !o->parent_object() && !o->keep_on_load_) doomed.push_back(ref(id));
  }
  for (auto& r : doomed)
    if (auto* o = r.get()) destroy_tree(o);
  pending_destroy_.erase(std::remove_if(pending_destroy_.begin(), pending_destroy_.end(),
                                        [](const ObjectRef& r) { return !r.get(); }),
                         pending_destroy_.end());
  flush_destroyed();
}

std::vector<GameObject*> World::objects_in_order() const {
  std::vector<GameObject*> out;
  out.reserve(order_.size());
  for (auto id : order_)
    if (auto* o = resolve(id); o && o->live_) out.push_back(o);
  return out;
}

std::vector<ObjectRef> World::roots() const {
  std::vector<ObjectRef> out;
  for (auto id : order_)
    if (auto* o = resolve(id); o && !o->parent_object()) out.push_back(o->ref());
  return out;
}

ObjectRef World::find_with_tag(std::string_view tag) const {
  for (auto id : order_)
    if (auto* o = resolve(id); o && o->live_ && o->active_in_hierarchy_ && o->tag_ == tag) return o->ref();
  return {};
}

std::vector<ObjectRef> World::find_all_with_tag(std::string_view tag) const {
  std::vector<ObjectRef> out;
  for (auto id : order_)
    if (auto* o = resolve(id); o && o->live_ && o->active_in_hierarchy_ && o->tag_ == tag) out.push_back(o->ref());
  return out;
}

// Unlike the tag searches, this also matches inactive roots and ones not yet live.
ObjectRef World::find_root(std::string_view name) const {
  for (auto id : order_)
    if (auto* o = resolve(id); o && !o->parent_object() && o->name_ == name) return o->ref();
  return {};
}

// "/A/B" loses its first slash, finds root "A", then looks for child "B". There is no
// backtracking: if the first "A" lacks a "B", a second root named "A" is not tried.
ObjectRef World::find_path(std::string_view path) const {
  if (path.empty()) return {};
  if (path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  ObjectRef cur = find_root(path.substr(0, slash));
  while (cur && slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
    slash = path.find('/');
    cur = cur.get()->find_child(path.substr(0, slash));
  }
  return cur;
}

// Names need not be unique, so find_path on the result may return an earlier object with the same
// path.
std::string World::path_of(const GameObject& object) const {
  std::string p = "/" + object.name();
  for (GameObject* a = object.parent_object(); a; a = a->parent_object()) p = "/" + a->name() + p;
  return p;
}

}  // namespace engine
