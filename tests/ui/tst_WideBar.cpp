#include <QAction>
#include <QCryptographicHash>
#include <QMenu>
#include <QTest>

#include "UiShots.h"
#include "widgets/WideBar.h"

class WideBarTest : public QObject {
    Q_OBJECT

    struct Fixture {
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
        QAction* barActionOf(QAction* action) const
        {
            for (QAction* candidate : bar->actions())
                if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(candidate)); button && button->text() == action->text())
                    return candidate;
            return nullptr;
        }
        QAction* toggleFor(const QString& text)
        {
            bar->prepareVisibilityMenu();
            for (QAction* entry : bar->visibilityMenu()->actions())
                if (entry->text() == text)
                    return entry;
            return nullptr;
        }
    };

    static QByteArray hashOf(const QStringList& texts)
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const QString& text : texts)
            hash.addData(text.toLatin1());
        return hash.result().toBase64();
    }

private Q_SLOTS:
    void stateRoundTrip()
    {
        Fixture f;
        f.toggleFor(QStringLiteral("Remove"))->setChecked(false);
        const QByteArray state = f.bar->getVisibilityState();
        QCOMPARE(state, QByteArray("101,") + hashOf({"&Add", "Remove", "Update"}));
        QCOMPARE(f.bar->getHash().size(), 28);

        // The setting holds it Base64-encoded once more, per page.
        const QByteArray stored = state.toBase64();
        Fixture restored;
        restored.bar->setVisibilityState(QByteArray::fromBase64(stored));
        QCOMPARE(restored.bar->getVisibilityState(), state);
        QVERIFY(!restored.barActionOf(&restored.remove)->isVisible());
        QVERIFY(restored.barActionOf(&restored.add)->isVisible());
        restored.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&restored.window));
        QVERIFY(!restored.button(&restored.remove)->isVisible());
        QVERIFY(restored.button(&restored.add)->isVisible());
        UiShots::save(&restored.window, QStringLiteral("WideBar"));
    }

    void badStatesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::newRow("wrong hash") << QByteArray("000,") + hashOf({"&Add", "Remove", "Changed"});
        QTest::newRow("no hash") << QByteArray("000");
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
        f.bar->insertActionAfter(&stray, &inserted);
        f.bar->insertActionBefore(&stray, &inserted);
        QCOMPARE(f.bar->getHash(), hashOf({"&Add", "Remove", "Update", "After"}));
        f.bar->insertActionBefore(&f.remove, &inserted);
        QCOMPARE(f.bar->getHash(), hashOf({"&Add", "Inserted", "Remove", "Update", "After"}));
        QVERIFY(f.toggleFor(QStringLiteral("Inserted")));
        f.bar->removeAction(&f.remove);
        QCOMPARE(f.bar->getHash(), hashOf({"&Add", "Inserted", "Update", "After"}));
        QVERIFY(!f.toggleFor(QStringLiteral("Remove")));
        f.bar->removeAction(&stray);
    }

    void visibilityMenuShowsTheState()
    {
        Fixture f;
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
        QToolButton* button = f.button(&f.add);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        f.add.setEnabled(false);
        QVERIFY(!button->isEnabled());
        f.add.setText(QStringLiteral("Add file"));
        QCOMPARE(button->text(), QStringLiteral("Add file"));
        f.add.setVisible(false);
        QVERIFY(button->isHidden());
        int triggered = 0;
        connect(&f.remove, &QAction::triggered, this, [&] { ++triggered; });
        f.button(&f.remove)->click();
        QCOMPARE(triggered, 1);
    }
};

QTEST_MAIN(WideBarTest)
#include "tst_WideBar.moc"
