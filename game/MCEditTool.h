#pragma once

#include <QString>
#include <memory>

class SettingsObject;

// The outside world editor MCEdit: where the user installed it ("MCEditPath") and which of its
// start scripts is there.
class MCEditTool {
public:
    explicit MCEditTool(std::shared_ptr<SettingsObject> settings);

    QString path() const;
    void setPath(const QString& path);
    // Whether the folder holds a start script.
    bool check(const QString& toolPath, QString& error) const;
    // The start script of the configured folder, "mcedit.sh" or "mcedit.py"; empty when neither.
    QString getProgramPath() const;
    static QString programIn(const QString& folder);

private:
    std::shared_ptr<SettingsObject> m_settings;
};
