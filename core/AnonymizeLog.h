#pragma once

#include <QString>

// Masks personal data in a log text before it leaves the program: the user name in home-folder
// paths, the game's session id, refresh tokens and device codes. Changes the text in place.
void anonymizeLog(QString& log);
