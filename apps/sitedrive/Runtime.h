// The windowed runtime: a real window, drawing, sound and the player's input.
#pragma once
#include <string>
#include <utility>

#include "CommandLine.h"
#include "engine/app/ScenarioRunner.h"

namespace sitedrive {

class GameSession;

// Runs the game loop without a window on the first scene and says what it did.
int run_headless(const Options& options, const std::string& data_dir);
// Plays the game in a window until the player quits; returns the exit status.
int run_windowed(const Options& options, const std::string& data_dir);
// Plays a scenario in a window, drawing every frame; returns the result and report.
std::pair<engine::ScenarioResult, std::string> run_scenario_windowed(GameSession& session, const Options& options);

}  // namespace sitedrive
