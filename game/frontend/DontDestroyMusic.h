// DontDestroyMusic: keeps one menu music object alive for the whole run.
//
// It sits on the main menu's music object (tagged "music", with an audio
// source). The first load of the menu keeps its music object across every
// later scene load; each later load of the menu brings a fresh copy, which
// sees the kept one and removes itself, so the music plays on without
// starting over. The gameplay scene finds the kept object by its tag.
//
//   engine::GameObject* music = DontDestroyMusic::kept(engine().world());
#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Binding.h"

namespace engine {
class World;
class GameObject;
class AudioSource;
}  // namespace engine

namespace game {

class DontDestroyMusic : public engine::Component {
  SD_COMPONENT(DontDestroyMusic)
 public:
  static constexpr const char* kTag = "music";

  static void describe(engine::Binder<DontDestroyMusic>&) {}
  void awake() override;
  void start() override;

  // The music object that lives on: the first active object tagged "music"
  // that is not on its way out; nullptr when there is none.
  static engine::GameObject* kept(engine::World& world);
  static engine::AudioSource* kept_source(engine::World& world);
};

}  // namespace game
