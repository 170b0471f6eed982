#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// The ATLauncher API's answer to a share code: a pack version and the on/off state of its
// optional mods.
namespace ATLauncher {

struct ShareCodeMod {
    bool selected = false;
    QString name;
};

struct ShareCode {
    QString pack;
    QString version;
    QList<ShareCodeMod> mods;
};

struct ShareCodeResponse {
    bool error = false;
    int code = 0;
    QString message;
    ShareCode data;
};

// Fills response from the answer's object; throws Json::JsonException at the first required key
// that is missing or mistyped. "data" is read only when "error" is false.
void loadShareCodeResponse(ShareCodeResponse& response, const QJsonObject& obj);

}  // namespace ATLauncher
