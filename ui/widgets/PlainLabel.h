#pragma once

#include <QLabel>

// A label for text that may come from outside (names from packs, worlds, servers, mods, menus that
// list them): the text is shown as written, never read as markup, whatever it holds.
class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(const QString& text = QString(), QWidget* parent = nullptr) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
    }
    explicit PlainLabel(QWidget* parent) : PlainLabel(QString(), parent) {}
};
