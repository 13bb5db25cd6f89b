// Handles to scene objects.
//
// Nothing in the game keeps a raw pointer to an object that can be destroyed:
// fields hold an ObjectRef (world, slot index, generation). `get()` checks the
// generation and reads nullptr once the object is gone. The helpers below do
// nothing on an empty handle, and say so once at debug level.
//
//   ObjectRef panel = ...;  panel.set_active(true);   // safe when empty
//   CRef<AudioSource> src;  if (auto* s = src.get()) s->play();
#pragma once
#include <cstdint>

namespace engine {

class World;
class GameObject;
class Component;

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live object
  bool operator==(const ObjectId&) const = default;
};

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(World* world, ObjectId id) : world_(world), id_(id) {}

  GameObject* get() const;
  explicit operator bool() const { return get() != nullptr; }
  bool empty() const { return get() == nullptr; }
  ObjectId id() const { return id_; }
  World* world() const { return world_; }
  bool operator==(const ObjectRef& o) const { return id_ == o.id_ && (id_.generation == 0 || world_ == o.world_); }

  // Null-safe shortcuts for the most common operations of game code.
  void set_active(bool active) const;
  bool active_in_hierarchy() const;
  void destroy() const;

 private:
  World* world_ = nullptr;
  ObjectId id_{};
};

// A reference to a component of type T on an object. It stores the object; the
// component is looked up on use, so it empties with its object.
template <class T>
class CRef : public ObjectRef {
 public:
  CRef() = default;
  explicit CRef(const ObjectRef& o) : ObjectRef(o) {}
  T* get() const;
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectRef object() const { return *this; }
};

}  // namespace engine
