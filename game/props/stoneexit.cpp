/*
 * Counts tagged exits down and mirrors the number into a text; the panel is tied to exactly 0, so
 * it comes with the twelfth exit at the default count.
 */
#include "game/props/stoneexit.h"

#include <string>

#include "engine/physics/Collider.h"

namespace game {

void stoneexit::describe(engine::Binder<stoneexit>& b) {
  b.field("damage", &stoneexit::damage).field("compltepanel", &stoneexit::compltepanel).field("daamge", &stoneexit::daamge);
}

void stoneexit::on_trigger_exit(engine::Collider& other) {
  if (!other.game_object().compare_tag("rock")) return;
  --daamge;
  if (auto* text = damage.get()) text->text = std::to_string(daamge);
  if (daamge == 0) compltepanel.set_active(true);
}

}  // namespace game
