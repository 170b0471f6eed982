/*
 * Turns a stored game mode number into an enum value and a text. Both text methods use modeText(),
 * which gives null for Unknown; the kept number then decides between, say, "Unknown (7)" and
 * "Undefined".
 */
#include "GameType.h"

#include <QCoreApplication>

GameType::GameType(std::optional<int> original) : number(original)
{
    if (!original)
        return;
    // The cast is reached for the four listed values alone, so 7 cannot become an enum value
    // without a name.
    switch (*original) {
        case Survival:
        case Creative:
        case Adventure:
        case Spectator:
            mode = static_cast<GameMode>(*original);
            break;
        default:
            mode = Unknown;
            break;
    }
}

namespace {
const char* modeText(GameType::GameMode mode)
{
    switch (mode) {
        case GameType::Survival:
            // Marks the text for translation but returns it in English, so toLogString() can use
            // it unchanged and toTranslatedString() looks it up at each call.
            return QT_TRANSLATE_NOOP("GameType", "Survival");
        case GameType::Creative:
            return QT_TRANSLATE_NOOP("GameType", "Creative");
        case GameType::Adventure:
            return QT_TRANSLATE_NOOP("GameType", "Adventure");
        case GameType::Spectator:
            return QT_TRANSLATE_NOOP("GameType", "Spectator");
        case GameType::Unknown:
            break;
    }
    return nullptr;
}
}  // namespace

QString GameType::toTranslatedString() const
{
    if (const char* text = modeText(mode))
        return QCoreApplication::translate("GameType", text);
    if (number)
        return QCoreApplication::translate("GameType", "Unknown (%1)").arg(*number);
    return QCoreApplication::translate("GameType", "Undefined");
}

QString GameType::toLogString() const
{
    if (const char* text = modeText(mode))
        return QString::fromLatin1(text);
    if (number)
        return QStringLiteral("Unknown (%1)").arg(*number);
    return QStringLiteral("Undefined");
}
