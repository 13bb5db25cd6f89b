// "Sound on" and "Sound off" show which of the two is in force.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/GameTypes.h"
#include "game/level/SoundButton.h"

namespace {

bool same(const engine::Color& a, const engine::Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(SoundButton, TheButtonOfWhatIsInForceStandsOut) {
  engine::Engine e;
  game::register_game_types(e.types());
  const engine::Color own{0.2f, 0.2f, 0.25f, 0.85f}, selected = game::SoundButton{}.selected_color;
  std::vector<engine::ObjectRef> made;
  auto add = [&](bool on) {
    engine::ObjectRef o = e.world().create(on ? "SoundOn" : "SoundOff");
    o.get()->add_component<engine::Button>()->color = own;
    o.get()->add_component<game::SoundButton>()->on = on;
    made.push_back(o);
    return o.get()->get_component<engine::Button>();
  };
  engine::Button* on = add(true);
  engine::Button* off = add(false);
  e.world().bring_to_life(made);
  e.frame(1.0 / 60);
  EXPECT_TRUE(same(on->color, selected));
  EXPECT_TRUE(same(off->color, own));
  e.set_listener_volume(0);  // no level music to go by: the listener tells
  e.frame(1.0 / 60);
  EXPECT_TRUE(same(on->color, own));
  EXPECT_TRUE(same(off->color, selected));

  // With the level's "audio" source: a pause quiets the listener, the choice stays in view.
  engine::ObjectRef music = e.world().create("Music");
  music.get()->set_tag("audio");
  auto* source = music.get()->add_component<engine::AudioSource>();
  e.world().bring_to_life({music});
  source->play();
  e.frame(1.0 / 60);
  EXPECT_TRUE(same(on->color, selected)) << "paused: still the player's sound on";
  source->stop();  // "Sound off"
  e.set_listener_volume(1);
  e.frame(1.0 / 60);
  EXPECT_TRUE(same(off->color, selected));
}

}  // namespace
