/*
 * Exercises a tool bar whose commands can be hidden one by one and whose state is saved as bytes:
 * one digit per command, a comma, then a hash of the command texts. The tests write such a state,
 * read it into a second bar and feed in damaged forms, then check menus, insertion and the link
 * between an action and its button. Apart from the drawing test, each test builds its own Fixture,
 * so no bar state passes between them. Commands are looked up by text, because the action the bar
 * holds need not be the object that was added.
 */
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QToolBar>

#include "UiShots.h"
#include "themes/SystemTheme.h"
#include "widgets/WideBar.h"

class WideBarTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // The window owns the bar as its child. The actions are declared after it, so they are
        // destroyed first and drop out of the bar while it still exists.
        QWidget window;
        WideBar* bar;
        QAction add{QStringLiteral("&Add")};
        QAction remove{QStringLiteral("Remove")};
        QAction update{QStringLiteral("Update")};
        Fixture()
        {
            bar = new WideBar(&window);
            bar->setOrientation(Qt::Vertical);
            bar->addAction(&add);
            bar->addAction(&remove);
            bar->addAction(&update);
        }
        QToolButton* button(QAction* action) const { return qobject_cast<QToolButton*>(bar->widgetForAction(barActionOf(action))); }
        // Goes by the text on the button, so two commands with the same text would both give the
        // first one. Separators are passed over, as their widget is not a tool button.
        QAction* barActionOf(QAction* action) const
        {
            for (QAction* candidate : bar->actions())
                if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(candidate)); button && button->text() == action->text())
                    return candidate;
            return nullptr;
        }
        // Prepares the menu before searching it, so the entry found reflects the bar as it is now.
        // Null means that no entry has that text, which insertAndRemove relies on.
        QAction* toggleFor(const QString& text)
        {
            bar->prepareVisibilityMenu();
            for (QAction* entry : bar->visibilityMenu()->actions())
                if (entry->text() == text)
                    return entry;
            return nullptr;
        }
    };

    // Rebuilds the expected hash apart from the bar: SHA-1 over the Latin-1 texts run together in
    // bar order, then Base64. Order and mnemonic signs count, so "&Add" differs from "Add".
    static QByteArray hashOf(const QStringList& texts)
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const QString& text : texts)
            hash.addData(text.toLatin1());
        return hash.result().toBase64();
    }

private Q_SLOTS:
    // A bar draws in the style of the theme, as a plain tool bar beside it does, and under any
    // theme its overflow button keeps a text line's room for its sign.
    void drawsInTheThemesStyle_data()
    {
        QTest::addColumn<QString>("style");
        QTest::newRow("windows") << QStringLiteral("Windows");
        QTest::newRow("fusion") << QStringLiteral("Fusion");
    }
    void drawsInTheThemesStyle()
    {
        QFETCH(QString, style);
        const QPalette palette = QApplication::palette();
        const QString styleName = QApplication::style()->name();
        // Style, palette and style sheet belong to the whole application, so they are put back
        // even when a check returns early. The theme and the widgets are declared later and are
        // gone by the time this runs.
        const auto restore = qScopeGuard([&] {
            qApp->setStyleSheet(QString());
            QApplication::setPalette(palette);
            QApplication::setStyle(QStyleFactory::create(styleName));
        });
        SystemTheme theme(style, palette, false);
        theme.apply(false);

        QWidget window;
        auto* bar = new WideBar(&window);
        auto* plain = new QToolBar(&window);
        QAction add(QStringLiteral("Add"));
        QAction remove(QStringLiteral("Remove"));
        // Filled through QToolBar pointers, so both bars go through the same non-virtual functions
        // and hold the same actions. Any difference in drawing then comes from the style.
        for (QToolBar* each : {static_cast<QToolBar*>(bar), plain}) {
            each->setFloatable(false);
            each->setMovable(false);
            each->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            each->addAction(&add);
            each->addSeparator();
            each->addAction(&remove);
            each->resize(200, 32);
        }
        plain->move(0, 40);
        window.resize(200, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        UiShots::save(&window, QStringLiteral("WideBar-") + style);
        // A separator, which the style alone draws, drawn by each bar's style alike.
        const auto separatorOf = [](QToolBar* each) {
            QImage image(8, 24, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOption option;
            option.initFrom(each);
            option.rect = image.rect();
            option.state |= QStyle::State_Horizontal;
            each->style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, each);
            return image;
        };
        QCOMPARE(separatorOf(bar), separatorOf(plain));
        QVERIFY(bar->style()->pixelMetric(QStyle::PM_ToolBarExtensionExtent, nullptr, bar) >= bar->fontMetrics().height() + 12);
    }

    void stateRoundTrip()
    {
        Fixture f;
        // setChecked emits toggled but not triggered, so the bar has to react to the change of the
        // check mark itself.
        f.toggleFor(QStringLiteral("Remove"))->setChecked(false);
        const QByteArray state = f.bar->getVisibilityState();
        QCOMPARE(state, QByteArray("101,") + hashOf({"&Add", "Remove", "Update"}));
        // 20 bytes of SHA-1 make 28 Base64 characters, padding included.
        QCOMPARE(f.bar->getHash().size(), 28);

        // The setting holds it Base64-encoded once more, per page.
        const QByteArray stored = state.toBase64();
        Fixture restored;
        restored.bar->setVisibilityState(QByteArray::fromBase64(stored));
        QCOMPARE(restored.bar->getVisibilityState(), state);
        QVERIFY(!restored.barActionOf(&restored.remove)->isVisible());
        QVERIFY(restored.barActionOf(&restored.add)->isVisible());
        // A widget inside an unshown window reports itself as not visible, so the button checks
        // would mean nothing before this.
        restored.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&restored.window));
        QVERIFY(!restored.button(&restored.remove)->isVisible());
        QVERIFY(restored.button(&restored.add)->isVisible());
        UiShots::save(&restored.window, QStringLiteral("WideBar"));
    }

    // The rows with digits ask for "000" while a new bar stands at "111", so a state taken by
    // mistake would show.
    void badStatesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::newRow("wrong hash") << QByteArray("000,") + hashOf({"&Add", "Remove", "Changed"});
        QTest::newRow("no hash") << QByteArray("000");
        // fromBase64 skips characters outside the alphabet by default, so this yields a few
        // meaningless bytes rather than an empty array.
        QTest::newRow("bad base64") << QByteArray::fromBase64("!!!not base64!!!");
        QTest::newRow("empty") << QByteArray();
    }
    void badStatesChangeNothing()
    {
        QFETCH(QByteArray, state);
        Fixture f;
        const QByteArray before = f.bar->getVisibilityState();
        f.bar->setVisibilityState(std::move(state));
        QCOMPARE(f.bar->getVisibilityState(), before);
    }

    // Digits are matched from the left. "0" hides the first command and leaves the other two at 1,
    // giving "011"; of "11011111" the first three count and the surplus is ignored, giving "110".
    void shortStateLeavesTheRest()
    {
        Fixture f;
        f.bar->setVisibilityState(QByteArray("0,") + f.bar->getHash());
        QCOMPARE(f.bar->getVisibilityState().left(3), QByteArray("011"));
        f.bar->setVisibilityState(QByteArray("11011111,") + f.bar->getHash());
        QCOMPARE(f.bar->getVisibilityState().left(3), QByteArray("110"));
    }

    void hashFollowsTextsNotSeparators()
    {
        Fixture f;
        const QByteArray hash = f.bar->getHash();
        f.bar->addSeparator();
        f.bar->insertSpacer(&f.update);
        QCOMPARE(f.bar->getHash(), hash);
        // The hash follows the live text, so renaming a command makes a state saved earlier no
        // longer match.
        f.update.setText(QStringLiteral("Update all"));
        QVERIFY(f.bar->getHash() != hash);
    }

    void insertAndRemove()
    {
        Fixture f;
        QAction after(QStringLiteral("After"));
        QAction stray(QStringLiteral("Stray"));
        QAction inserted(QStringLiteral("Inserted"));
        f.bar->insertActionAfter(&f.update, &after);
        QCOMPARE(f.bar->getHash(), hashOf({"&Add", "Remove", "Update", "After"}));
        // An anchor that is not in the bar makes both insertions do nothing, rather than append at
        // an end.
        f.bar->insertActionAfter(&stray, &inserted);
        f.bar->insertActionBefore(&stray, &inserted);
        QCOMPARE(f.bar->getHash(), hashOf({"&Add", "Remove", "Update", "After"}));
        f.bar->insertActionBefore(&f.remove, &inserted);
        QCOMPARE(f.bar->getHash(), hashOf({"&Add", "Inserted", "Remove", "Update", "After"}));
        QVERIFY(f.toggleFor(QStringLiteral("Inserted")));
        f.bar->removeAction(&f.remove);
        QCOMPARE(f.bar->getHash(), hashOf({"&Add", "Inserted", "Update", "After"}));
        QVERIFY(!f.toggleFor(QStringLiteral("Remove")));
        // Nothing is compared afterwards: removing an action the bar does not hold just has to
        // return.
        f.bar->removeAction(&stray);
    }

    void visibilityMenuShowsTheState()
    {
        Fixture f;
        // The entry is fetched anew for the next check, so that check sees the menu after another
        // preparation.
        f.toggleFor(QStringLiteral("Update"))->setChecked(false);
        QVERIFY(!f.toggleFor(QStringLiteral("Update"))->isChecked());
        QVERIFY(f.toggleFor(QStringLiteral("&Add"))->isChecked());
    }

    void contextMenuHoldsTheCommands()
    {
        Fixture f;
        f.bar->addSeparator();
        QAction extra(QStringLiteral("Extra"));
        f.bar->addAction(&extra);
        // Created without a parent, so the pointer owns the menu. Its entries are the added
        // actions themselves: three commands, a separator and the extra one make five.
        std::unique_ptr<QMenu> menu(f.bar->createContextMenu(nullptr, QStringLiteral("Mods")));
        const QList<QAction*> entries = menu->actions();
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries.at(0), &f.add);
        QVERIFY(entries.at(3)->isSeparator());
        QCOMPARE(entries.at(4), &extra);
    }

    void buttonsFollowTheirActions()
    {
        Fixture f;
        f.window.show();
        // Kept in a variable because lookup goes by text, and the text changes below.
        QToolButton* button = f.button(&f.add);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        f.add.setEnabled(false);
        QVERIFY(!button->isEnabled());
        f.add.setText(QStringLiteral("Add file"));
        QCOMPARE(button->text(), QStringLiteral("Add file"));
        f.add.setVisible(false);
        // isHidden tells that the button itself was hidden, whether or not the window is on the
        // screen yet.
        QVERIFY(button->isHidden());
        int triggered = 0;
        connect(&f.remove, &QAction::triggered, this, [&] { ++triggered; });
        f.button(&f.remove)->click();
        QCOMPARE(triggered, 1);
    }
};

QTEST_MAIN(WideBarTest)
#include "tst_WideBar.moc"
