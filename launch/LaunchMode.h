#pragma once

// How a launch signs in: with the account's online session, offline under a player name,
// or as the game's demo. The numbers are those the command line and the menus pass.
enum class LaunchMode { Normal = 0, Offline = 1, Demo = 2 };
