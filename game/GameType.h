#pragma once

#include <QString>
#include <optional>

// The game mode of a world, from the "GameType" number of its level.dat.
struct GameType {
    enum GameMode { Unknown = -1, Survival = 0, Creative = 1, Adventure = 2, Spectator = 3 };

    GameType() = default;
    // No number gives Unknown; 0 to 3 their modes; any other number Unknown, keeping the number.
    explicit GameType(std::optional<int> original);

    QString toTranslatedString() const;
    // The same texts, untranslated, for the log.
    QString toLogString() const;

    GameMode mode = Unknown;
    std::optional<int> number;
};
