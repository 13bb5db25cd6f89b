/*
 * Moves each enabled clip's progress between 0 and 1 and writes the eased pose to its target. Game
 * code sets a boolean; update() reads it for every clip on the same object and steps towards 1
 * while it is true, else towards 0. A parameter nobody set reads as false.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

void AnimClip::describe(Binder<AnimClip>& b) {
  b.field("parameter", &AnimClip::parameter)
      .field("target", &AnimClip::target)
      .field("off_position", &AnimClip::off_position)
      .field("on_position", &AnimClip::on_position)
      .field("off_euler", &AnimClip::off_euler)
      .field("on_euler", &AnimClip::on_euler)
      .field("seconds", &AnimClip::seconds)
      .field("animate_position", &AnimClip::animate_position)
      .field("animate_rotation", &AnimClip::animate_rotation);
}

void Animator::describe(Binder<Animator>& b) { b.field("true_parameters", &Animator::true_parameters); }

void Animator::awake() {
  for (auto& p : true_parameters) params_[p] = true;
}

void Animator::update() {
  // Clips are components beside the animator; an off animator freezes them.
  float dt = time().delta_time;
  for (auto* clip : game_object().get_components<AnimClip>()) {
    if (!clip->enabled()) continue;
    float dir = get_bool(clip->parameter) ? 1.0f : -1.0f;
    // With 2 seconds and a frame of 0.1 s the step is 0.05. A duration of zero or less gives a
    // full step, so the clip jumps to its end in one update.
    float step = clip->seconds > 0 ? dt / clip->seconds : 1.0f;
    float before = clip->progress;
    clip->progress = std::clamp(clip->progress + dir * step, 0.0f, 1.0f);
    // A started clip resting at either end writes nothing, which leaves its target free for other
    // code to move.
    if (before == clip->progress && clip->started()) continue;
    GameObject* t = clip->target.get();
    if (!t) t = &game_object();
    float k = clip->progress * clip->progress * (3 - 2 * clip->progress);  // ease in and out
    if (clip->animate_position) t->transform().set_local_position(lerp(clip->off_position, clip->on_position, k));
    if (clip->animate_rotation)
      t->transform().set_local_rotation(slerp(Quat::euler(clip->off_euler), Quat::euler(clip->on_euler), k));
  }
}

}  // namespace engine
