// World: owns every GameObject of the running game in generation-checked slots.
//
// Objects are created "unborn" (not live): a scene loader fills them in and then
// calls `bring_to_life`, which wakes everything active in scene order. Objects
// created at run time go through `spawn` (create + components + bring_to_life).
// Destroy is deferred to `flush_destroyed` at the end of the frame.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class Engine;

class World {
 public:
  explicit World(Engine* engine);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Engine& engine() const { return *engine_; }

  // A new, not yet live object (optionally under `parent`), appended to scene order.
  ObjectRef create(std::string name, const ObjectRef& parent = {});
  // Makes these objects live: awake/on_enable for those active in hierarchy, in order.
  void bring_to_life(const std::vector<ObjectRef>& objects);
  ObjectRef spawn(std::string name, const ObjectRef& parent = {});  // create + bring_to_life

  GameObject* resolve(ObjectId id) const;
  ObjectRef ref(ObjectId id) { return ObjectRef(this, id); }

  void destroy(const ObjectRef& object);  // deferred
  void destroy_now(const ObjectRef& object);  // used by loaders undoing a failed build
  void flush_destroyed();
  // Destroys every object that does not survive scene loads, at once.
  void destroy_scene_objects();

  // Active objects only, in scene order.
  ObjectRef find_with_tag(std::string_view tag) const;
  std::vector<ObjectRef> find_all_with_tag(std::string_view tag) const;
  // "/Root/Child" path of names; the first object matching each step.
  ObjectRef find_path(std::string_view path) const;
  ObjectRef find_root(std::string_view name) const;
  std::string path_of(const GameObject& object) const;

  // Live objects in scene order (may include objects pending destroy).
  std::vector<GameObject*> objects_in_order() const;
  // Objects with a component that overrides `hook` (Component::kFixedUpdate,
  // kUpdate or kLateUpdate), in scene order, as of the last refresh_hooks(). The
  // list may name destroyed or not yet live objects: resolve_live() each entry.
  const std::vector<ObjectId>& objects_with_hook(unsigned hook) const;
  void refresh_hooks();
  GameObject* resolve_live(ObjectId id) const {
    GameObject* o = resolve(id);
    return o && o->live_ ? o : nullptr;
  }
  size_t object_count() const { return alive_; }
  // Bumped whenever an object changes parent, so caches of parent chains know to look again.
  uint64_t hierarchy_version() const { return hierarchy_version_; }
  std::vector<ObjectRef> roots() const;

 private:
  friend class GameObject;
  void destroy_tree(GameObject* obj);
  struct Slot {
    std::unique_ptr<GameObject> object;
    uint32_t generation = 1;
  };
  Engine* engine_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_slots_;
  std::vector<ObjectId> order_;
  std::vector<ObjectRef> pending_destroy_;
  size_t alive_ = 0;
  bool order_dirty_ = false;
  std::vector<ObjectId> hooked_[3];  // fixed_update, update, late_update
  bool hooks_dirty_ = false;
  uint64_t hierarchy_version_ = 0;
};

}  // namespace engine
