/*
 * Shows the scene manager's load failure in a centred window. The failure text is the only state:
 * it makes the notice modal and visible, and OK clears it through the manager.
 */
#include "engine/app/LoadFailureNotice.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/Utf8.h"
#include "engine/scene/SceneManager.h"

namespace engine {

bool LoadFailureNotice::modal() const { return !scenes_.load_failure().empty(); }

void LoadFailureNotice::draw(UiRenderer&, int w, int h) {
  if (scenes_.load_failure().empty()) return;
  ImGui::SetNextWindowPos(ImVec2(w * 0.5f, h * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // A 1000 pixel window gives 800, a 2000 pixel one stops at 900; height 0 fits the text.
  ImGui::SetNextWindowSize(ImVec2(std::min(w * 0.8f, 900.0f), 0));
  ImGui::Begin("A scene could not be loaded", nullptr,
               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoSavedSettings);
  ImGui::TextWrapped("%s", excerpt(scenes_.load_failure(), 600).c_str());
  if (ImGui::Button("OK")) scenes_.dismiss_load_failure();
  ImGui::End();
}

}  // namespace engine
