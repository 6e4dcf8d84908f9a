// Starts the built game in its own window and lets the launcher watch it.
#pragma once

#include <string>

std::wstring game_command(const std::wstring& game_path);

// Writes every dirty configuration file (settings, mod list, button map),
// then starts the game: status "Running" or "Could not start the game.".
void start_game();
