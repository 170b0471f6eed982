/*
 * Checks how a page container takes over the pages of a provider, lists them, opens and closes
 * them and builds its header. Most tests build a TestPageProvider from "id:Name" strings, hand it
 * to a PageContainer and then steer the pages through the pointers in provider.created, whose
 * indexes follow the order of those strings. After a change to a page's listed field the tests
 * call refreshContainer() or invalidate the filter model before they look at rows or selection,
 * because the field is set behind the container's back.
 */
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QTest>

#include "BuildConfig.h"
#include "ShownText.h"
#include "TestPages.h"
#include "UiShots.h"
#include "pages/GenericPageProvider.h"
#include "pages/PageContainer.h"
#include "pages/PageEntryFilterModel.h"
#include "pages/PageModel.h"
#include "pages/PageSelectorDelegate.h"
#include "pages/PageView.h"

namespace {
// Overrides just the id, the name and the icon, so whatever else a test asks of it is answered by
// BasePage itself.
class DefaultPage : public QWidget, public BasePage {
public:
    QString id() const override { return QStringLiteral("plain"); }
    QString displayName() const override { return QStringLiteral("Plain"); }
    QIcon icon() const override { return QIcon(); }
};

// Receives links in place of a browser. QDesktopServices calls the handler by the name of its
// slot, so open() has to stay a slot that takes a QUrl, and the class needs Q_OBJECT.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

// Stands in for the window around a container: it agrees to each close request and counts them. It
// leaves getPage() alone, so the inherited answer can be tested too.
class HostContainer : public BasePageContainer {
public:
    bool selectPage(const QString&) override { return false; }
    BasePage* selectedPage() const override { return nullptr; }
    void refreshContainer() override {}
    bool requestClose() override
    {
        ++closeRequests;
        return true;
    }
    int closeRequests = 0;
};
}  // namespace

class PageContainerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultPageKeepsDefaults()
    {
        DefaultPage page;
        QVERIFY(page.apply());
        QVERIFY(page.shouldDisplay());
        QVERIFY(page.helpPage().isEmpty());
        // opened() and closed() are called directly here, which shows that isOpen is kept by the
        // base class and needs no help from a container.
        page.opened();
        QVERIFY(page.isOpen);
        page.closed();
        QVERIFY(!page.isOpen);
        page.retranslate();
        HostContainer host;
        // The inherited getPage() finds nothing, even for an id that a page in this test really
        // has.
        QCOMPARE(host.getPage(QStringLiteral("plain")), nullptr);
    }

    void genericProviderMakesFreshPagesInOrder()
    {
        GenericPageProvider provider(QStringLiteral("Settings"));
        provider.addPage<DefaultPage>();
        provider.addPageFactory([] { return new TestPage(QStringLiteral("second"), QStringLiteral("Second")); });
        QCOMPARE(provider.dialogTitle(), QStringLiteral("Settings"));
        const QList<BasePage*> first = provider.getPages();
        const QList<BasePage*> second = provider.getPages();
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(0)->id(), QStringLiteral("plain"));
        QCOMPARE(first.at(1)->id(), QStringLiteral("second"));
        // Both entries are compared by pointer: pages registered by type and pages made by a
        // factory must each be built anew for a second caller.
        QVERIFY(first.at(0) != second.at(0) && first.at(1) != second.at(1));
        // No container has adopted these pages, so the test has to delete both lists itself.
        qDeleteAll(first);
        qDeleteAll(second);
    }

    void emptyProviderLeavesBlankContainer()
    {
        TestPageProvider provider({});
        PageContainer container(&provider, QStringLiteral("any"));
        QCOMPARE(container.filterModel()->rowCount(), 0);
        QCOMPARE(container.selectedPage(), nullptr);
        QVERIFY(container.headerLabel()->text().isEmpty());
        // With no row at all there is nothing to fall back to, so this is a case where
        // selectPage() reports false.
        QVERIFY(!container.selectPage(QStringLiteral("any")));
        container.refreshContainer();
        // With no page to refuse, applying everything counts as success, yet the close request
        // that follows is still declined because no parent container is set.
        QVERIFY(container.applyAllForClose());
        QVERIFY(!container.requestClose());
    }

    void selectPageFallsBack_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known") << "c"
                               << "c";
        QTest::newRow("unknown") << "nope"
                                 << "a";
        QTest::newRow("hidden") << "b"
                                << "a";
        QTest::newRow("duplicate takes first") << "d"
                                               << "d";
    }
    void selectPageFallsBack()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, expected);
        // Two pages share the id d. They sit at created indexes 3 and 4, and lookups by id have to
        // settle on index 3.
        TestPageProvider provider({"a:Alpha", "b:Beta", "c:Gamma", "d:First D", "d:Second D"});
        PageContainer container(&provider, QStringLiteral("a"));
        provider.created.at(1)->listed = false;
        container.refreshContainer();
        // True also for an id that is unknown or hidden: "nope" and "b" both end on the first
        // listed page, a, so the result says that some page is selected, not that the wanted one
        // is.
        QVERIFY(container.selectPage(wanted));
        QCOMPARE(container.selectedPage()->id(), expected);
        // Both d pages give the same id, so only the pointer tells which of them was taken.
        if (wanted == QLatin1String("d"))
            QCOMPARE(container.selectedPage(), provider.created.at(3));
        // Unlike selectPage(), getPage() also finds a page that is not listed at the moment.
        QCOMPARE(container.getPage(QStringLiteral("b")), provider.created.at(1));
        QCOMPARE(container.getPage(QStringLiteral("d")), provider.created.at(3));
        QCOMPARE(container.getPage(QStringLiteral("nope")), nullptr);
    }

    void pagesAreAdoptedInOrder()
    {
        TestPageProvider provider({"a", "b", "c"});
        PageContainer container(&provider, QStringLiteral("b"));
        for (int i = 0; i < 3; ++i) {
            TestPage* page = provider.created.at(i);
            QCOMPARE(page->listPosition, i);
            // The place in the stack is one above the place in the list: a, b and c have list
            // positions 0, 1, 2 and stack positions 1, 2, 3. Index 0 of the stack belongs to none
            // of them, so the two numbers must not be mixed up.
            QCOMPARE(page->stackPosition, i + 1);
            // The cast matters because QCOMPARE wants both sides to have the same type, and the
            // page keeps its container as the BasePageContainer base.
            QCOMPARE(page->container, static_cast<BasePageContainer*>(&container));
            QCOMPARE(page->parentWidget(), &container);
        }
        QVERIFY(provider.created.at(1)->isOpen);
        // Building the container must open the initial page exactly once, not first the default
        // row and then the wanted one with extra calls on b.
        QCOMPARE(provider.created.at(1)->openedCount, 1);
        QVERIFY(!provider.created.at(0)->isOpen);
    }

    void hidingTheCurrentPageMovesTheSelection()
    {
        TestPageProvider provider({"a", "b", "c"});
        PageContainer container(&provider, QStringLiteral("b"));
        TestPage* b = provider.created.at(1);
        QList<QPair<BasePage*, BasePage*>> changes;
        connect(&container, &PageContainer::selectedPageChanged, this,
                [&](BasePage* previous, BasePage* selected) { changes.append(qMakePair(previous, selected)); });
        // The current page b loses its row, so the selection goes to the first row, a. Page b has
        // to be closed once, and the change has to be announced with a single signal that names b
        // as the previous page.
        b->listed = false;
        container.refreshContainer();
        QCOMPARE(container.selectedPage(), provider.created.at(0));
        QVERIFY(!b->isOpen);
        QCOMPARE(b->closedCount, 1);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first, b);
        QCOMPARE(container.filterModel()->rowCount(), 2);

        // Listing b again puts it back between a and c, at row 1, but does not give it the
        // selection it lost.
        b->listed = true;
        container.refreshContainer();
        QCOMPARE(container.filterModel()->rowCount(), 3);
        QCOMPARE(container.filterModel()->index(1, 0).data().toString(), QStringLiteral("b"));
        QCOMPARE(container.selectedPage(), provider.created.at(0));
    }

    // Nothing was listed at first, so there is no current page; a refresh lists what appeared.
    void refreshWithoutCurrentPageSelectsFirstRow()
    {
        TestPageProvider provider({"a"});
        provider.created.clear();
        QList<BasePage*> pages;
        {
            PageContainer* container = nullptr;
            auto* page = new TestPage(QStringLiteral("a"), QStringLiteral("A"));
            page->listed = false;
            GenericPageProvider generic(QStringLiteral("t"));
            // This factory hands out one page made beforehand, so the test can change it while the
            // container holds it. It suits a single getPages() call only, as a second one would
            // return the same pointer again.
            generic.addPageFactory([page] { return page; });
            container = new PageContainer(&generic, QStringLiteral("a"));
            QCOMPARE(container->selectedPage(), nullptr);
            // A refresh with still nothing to list must leave the container without a current page
            // rather than pick the hidden one.
            container->refreshContainer();
            QCOMPARE(container->selectedPage(), nullptr);
            page->listed = true;
            container->refreshContainer();
            QCOMPARE(container->selectedPage(), page);
            QVERIFY(page->isOpen);
            // The page was adopted as a child widget, so deleting the container deletes it as
            // well.
            delete container;
        }
    }

    void headerText_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << ""
                               << ""
                               << "Mods";
        // The parts are joined as prefix, " > ", caption and info: "Instance", "Mods" and " (3)"
        // give "Instance > Mods (3)".
        QTest::newRow("prefix and info") << "Instance"
                                         << " (3)"
                                         << "Instance > Mods (3)";
        // A prefix that equals the caption is dropped, otherwise the header would read "Mods >
        // Mods".
        QTest::newRow("prefix equal to caption") << "Mods"
                                                 << ""
                                                 << "Mods";
        // An instance's name is shown as it is written.
        QTest::newRow("markup in the name") << "<b>My</b> <a href=\"smb://host/share\">Pack</a>"
                                            << " (3)"
                                            << "<b>My</b> <a href=\"smb://host/share\">Pack</a> > Mods (3)";
    }
    void headerText()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, info);
        QFETCH(QString, expected);
        TestPageProvider provider({"mods:Mods", "other:Other"});
        PageContainer container(&provider, QStringLiteral("mods"));
        container.headerPrefix = prefix;
        // The prefix is set first, so that the header text made for this callback already contains
        // it.
        provider.created.at(0)->headerInfoCallback(QStringLiteral("mods"), info);
        QCOMPARE(container.headerLabel()->text(), expected);
        // The label's text() returns markup as it was set, so it cannot show whether tags were
        // interpreted. The ShownText helpers check that side: the tags must appear as plain
        // characters and must not produce a link.
        QCOMPARE(ShownText::texts(container.headerLabel()), QStringList{expected});
        QVERIFY(ShownText::links(container.headerLabel()).isEmpty());
        // A page that is not current cannot change the header.
        provider.created.at(1)->headerInfoCallback(QStringLiteral("other"), QStringLiteral(" (9)"));
        QCOMPARE(container.headerLabel()->text(), expected);
    }

    void categoryCaptionsShowOncePerRun()
    {
        TestPageProvider provider({"a", "b", "hidden", "c", "d", "e"});
        PageContainer container(&provider, QStringLiteral("a"));
        // Bound by reference, since the entries must land in the model's own map and not in a
        // copy.
        auto& categories = container.pageModel()->categories;
        categories.insert(QStringLiteral("a"), QStringLiteral("GAME"));
        categories.insert(QStringLiteral("b"), QStringLiteral("GAME"));
        categories.insert(QStringLiteral("hidden"), QStringLiteral("OTHER"));
        categories.insert(QStringLiteral("c"), QStringLiteral("GAME"));
        categories.insert(QStringLiteral("d"), QStringLiteral("LAUNCHER"));
        provider.created.at(2)->listed = false;
        // The filter has to run again because listed was changed on the page directly, with no
        // signal to the model.
        container.filterModel()->invalidate();
        auto* model = container.filterModel();
        // The visible rows are a, b, c, d, e with the categories GAME, GAME, GAME, LAUNCHER and
        // none. A caption appears where the category differs from that of the visible row above,
        // so c stays without one although the hidden page between b and c belongs to OTHER.
        QCOMPARE(PageSelectorDelegate::categoryCaption(model->index(0, 0)), QStringLiteral("GAME"));
        QCOMPARE(PageSelectorDelegate::categoryCaption(model->index(1, 0)), QString());
        QCOMPARE(PageSelectorDelegate::categoryCaption(model->index(2, 0)), QString());
        QCOMPARE(PageSelectorDelegate::categoryCaption(model->index(3, 0)), QStringLiteral("LAUNCHER"));
        QCOMPARE(PageSelectorDelegate::categoryCaption(model->index(4, 0)), QString());

        PageSelectorDelegate delegate;
        QStyleOptionViewItem option;
        option.font = container.font();
        // Row 4 has no caption and row 3 has one, so the difference in height is the room that the
        // caption takes.
        const int plain = delegate.sizeHint(option, model->index(4, 0)).height();
        const int captioned = delegate.sizeHint(option, model->index(3, 0)).height();
        QVERIFY(plain >= 38);
        QVERIFY(captioned > plain);
        container.resize(600, 400);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        UiShots::save(&container, QStringLiteral("PageContainer"));
    }

    void modelRoles()
    {
        TestPageProvider provider({"a:Alpha"});
        PageContainer container(&provider);
        const QModelIndex index = container.pageModel()->index(0);
        QCOMPARE(index.data(Qt::DisplayRole).toString(), QStringLiteral("Alpha"));
        QVERIFY(!index.data(Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(index.data(PageModel::CategoryRole).toString(), QString());
        QVERIFY(!index.data(Qt::ToolTipRole).isValid());
        // The model is a flat list, so a row must report no children of its own; a view would
        // otherwise look for nested rows.
        QCOMPARE(container.pageModel()->rowCount(index), 0);
    }

    void applyAllForCloseStopsAtFirstRefusal()
    {
        TestPageProvider provider({"a", "b", "c"});
        PageContainer container(&provider, QStringLiteral("a"));
        provider.created.at(1)->applyResult = false;
        // Pages are applied in order until one refuses: a is applied, b refuses and c is not
        // asked. The close is then off, so the current page has to stay open.
        QVERIFY(!container.applyAllForClose());
        QCOMPARE(provider.created.at(0)->applied, 1);
        QCOMPARE(provider.created.at(1)->applied, 1);
        QCOMPARE(provider.created.at(2)->applied, 0);
        QVERIFY(provider.created.at(0)->isOpen);

        // The second attempt starts from the first page again and gets through to c, and only such
        // a full pass closes the current page.
        provider.created.at(1)->applyResult = true;
        QVERIFY(container.applyAllForClose());
        QCOMPARE(provider.created.at(2)->applied, 1);
        QVERIFY(!provider.created.at(0)->isOpen);
    }

    void languageChangeRetranslatesEveryPage()
    {
        TestPageProvider provider({"a:Alpha", "b:Beta"});
        PageContainer container(&provider, QStringLiteral("a"));
        provider.created.at(1)->listed = false;
        container.refreshContainer();
        // The info text is set so that its disappearance can be seen: after the language change
        // the header is "Alpha translated", without " (2)".
        provider.created.at(0)->headerInfoCallback(QStringLiteral("a"), QStringLiteral(" (2)"));
        provider.created.at(0)->suffix = QStringLiteral(" translated");
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&container, &change);
        QCOMPARE(provider.created.at(0)->retranslated, 1);
        // Page b is not listed at this point and still has to be retranslated, or it would come
        // back with old texts.
        QCOMPARE(provider.created.at(1)->retranslated, 1);
        QCOMPARE(container.headerLabel()->text(), QStringLiteral("Alpha translated"));
    }

    void requestCloseGoesToTheParent()
    {
        TestPageProvider provider({"a"});
        PageContainer container(&provider);
        QVERIFY(!container.requestClose());
        HostContainer host;
        container.setParentContainer(&host);
        QVERIFY(container.requestClose());
        QCOMPARE(host.closeRequests, 1);
    }

    void helpOpensTheArticle()
    {
        UrlCatcher catcher;
        // Both schemes are caught, so the test does not depend on which of them the configured
        // template uses.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        TestPageProvider provider({"a", "b"});
        PageContainer container(&provider, QStringLiteral("a"));
        container.help();
        // Page a names no article, so asking for help must open nothing.
        QVERIFY(catcher.urls.isEmpty());
        provider.created.at(1)->help = QStringLiteral("Mod-management");
        container.selectPage(QStringLiteral("b"));
        container.help();
        QCOMPARE(catcher.urls.size(), 1);
        // The template is copied into a new QString first because replace() changes the string it
        // is called on.
        QCOMPARE(catcher.urls.first().toString(),
                 QString(BuildConfig.helpUrlTemplate).replace(QStringLiteral("%1"), QStringLiteral("Mod-management")));
        // The handlers are registered for the whole process while the catcher is local to this
        // test, so they are taken out before it goes away.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    void captionShowsWhileSetAndListVisible()
    {
        TestPageProvider provider({"a"});
        PageContainer container(&provider);
        container.show();
        // isHidden() asks about the label's own state, which here follows two conditions: it has a
        // text, and the page list is shown.
        QVERIFY(container.captionLabel()->isHidden());
        container.setCaptionText(QStringLiteral("SOURCE"));
        QVERIFY(!container.captionLabel()->isHidden());
        // The list is hidden directly, without going through the container, and the caption still
        // has to follow it both ways.
        container.pageList()->hide();
        QVERIFY(container.captionLabel()->isHidden());
        container.pageList()->show();
        QVERIFY(!container.captionLabel()->isHidden());
        container.setCaptionText(QString());
        QVERIFY(container.captionLabel()->isHidden());
    }
};

QTEST_MAIN(PageContainerTest)
#include "tst_PageContainer.moc"
