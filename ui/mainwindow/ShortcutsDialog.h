#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QMenuBar;

// A read-only list of the launcher's keyboard shortcuts: a fixed general section, then one
// section per menu of the menu bar with the entries that have shortcuts, as they are now.
class ShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    struct Entry {
        QString label;
        QString keys;
    };
    struct Section {
        QString title;
        QList<Entry> entries;
    };

    ShortcutsDialog(const QList<Section>& sections, QWidget* parent = nullptr, bool embedded = false);

    // The general section followed by the menus' sections, built fresh from the menu bar.
    static QList<Section> sectionsFor(const QMenuBar* menuBar);
    // A menu text without its mnemonics: "&&" stays as one "&", every other "&" goes.
    static QString stripMnemonic(QString text);

    const QList<Section>& sections() const { return m_sections; }

Q_SIGNALS:
    void embeddedFinished(int result);

public Q_SLOTS:
    void reject() override;

private:
    QList<Section> m_sections;
    bool m_embedded;
};
