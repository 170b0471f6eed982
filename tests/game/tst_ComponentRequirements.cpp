/*
 * Checks how gatherRequirementsFromComponents folds the requirements of a list of components into
 * one set, how deepCompare compares two requirement sets, and what the table of known mod loaders
 * holds. The gathering tests build their components in memory, hand them over as a list and look
 * the merged entry up by uid. Each test makes its own lists and sets, so none depends on another
 * having run.
 */
#include <QTest>

#include "MessageCapture.h"
#include "profile/Component.h"
#include "profile/ComponentRequirements.h"
#include "profile/ProfileUtils.h"

namespace {

Meta::Require req(const QString& uid, const QString& equals = QString(), const QString& suggests = QString())
{
    return Meta::Require{uid, equals, suggests};
}

// A loaded component whose version data states the requirements.
ComponentPtr component(const QString& uid, const Meta::RequireSet& requirements)
{
    auto file = std::make_shared<VersionFile>();
    file->uid = uid;
    file->requirements = requirements;
    auto made = makeShared<Component>(nullptr, uid, file);
    // Runs once the file holds its uid and requirements, so that what the component caches is
    // taken from the filled file.
    made->updateCachedData();
    return made;
}

const RequireEx* find(const RequireExSet& set, const QString& uid)
{
    // Only the uid is filled in, so the lookup relies on the set telling entries apart by uid
    // alone. The returned pointer leads into the set and is good only while the set keeps that
    // entry.
    RequireEx probe;
    probe.uid = uid;
    const auto it = set.find(probe);
    return it == set.end() ? nullptr : &*it;
}

}  // namespace

class ComponentRequirementsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void suggestedVersionsTakeTheHigher_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::newRow("lower first") << false;
        QTest::newRow("higher first") << true;
    }

    void suggestedVersionsTakeTheHigher()
    {
        QFETCH(bool, reversed);
        QList<ComponentPtr> list = {component(QStringLiteral("a"), {}),
                                    component(QStringLiteral("b"), {req(QStringLiteral("org.lwjgl3"), {}, QStringLiteral("3.2.2"))}),
                                    component(QStringLiteral("c"), {req(QStringLiteral("org.lwjgl3"), {}, QStringLiteral("3.3.1"))})};
        // Positions 1 and 2 change places, so 3.3.1 is met before 3.2.2. Both rows must end with
        // 3.3.1, which rules out simply keeping the first or the last suggestion.
        if (reversed)
            list.swapItemsAt(1, 2);
        RequireExSet set;
        QVERIFY(gatherRequirementsFromComponents(list, set));
        QCOMPARE(int(set.size()), 1);
        QCOMPARE(find(set, QStringLiteral("org.lwjgl3"))->suggests, QStringLiteral("3.3.1"));
        // Component a sits at index 0 and requires nothing, so the first requirer is at index 1 in
        // either order.
        QCOMPARE(find(set, QStringLiteral("org.lwjgl3"))->firstRequirerIndex, 1u);
    }

    void exactVersionsMerge()
    {
        // The second component names no version. That neither clashes with 1.20.1 nor wipes it
        // out.
        const QList<ComponentPtr> list = {component(QStringLiteral("a"), {req(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"))}),
                                          component(QStringLiteral("b"), {req(QStringLiteral("net.minecraft"))})};
        RequireExSet set;
        QVERIFY(gatherRequirementsFromComponents(list, set));
        QCOMPARE(find(set, QStringLiteral("net.minecraft"))->equals, QStringLiteral("1.20.1"));
    }

    void clashingExactVersions()
    {
        const QList<ComponentPtr> list = {component(QStringLiteral("a"), {req(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"))}),
                                          component(QStringLiteral("b"), {req(QStringLiteral("net.minecraft"), QStringLiteral("1.20.4"))}),
                                          component(QStringLiteral("c"), {req(QStringLiteral("org.later"), {}, QStringLiteral("2"))})};
        RequireExSet set;
        MessageCapture capture;
        // A clash makes the call return false, but the first version stays in the set and the
        // gathering goes on: org.later, required only after the clash, is still found.
        QVERIFY(!gatherRequirementsFromComponents(list, set));
        QCOMPARE(find(set, QStringLiteral("net.minecraft"))->equals, QStringLiteral("1.20.1"));
        QVERIFY(find(set, QStringLiteral("org.later")));
        // The message names the newly met version first and the kept one second.
        QCOMPARE(
            capture.count(QtCriticalMsg, QStringLiteral("Conflicting requirements: \"net.minecraft\" versions: \"1.20.4\" ; \"1.20.1\"")),
            1);
    }

    void emptyList()
    {
        RequireExSet set;
        QVERIFY(gatherRequirementsFromComponents({}, set));
        QVERIFY(set.empty());
    }

    void deepCompareLooksAtEveryField()
    {
        const Meta::RequireSet a = {req(QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("2")), req(QStringLiteral("y"))};
        Meta::RequireSet b;
        // Inserted in the opposite order to a, since the order of insertion must not matter.
        b.insert(req(QStringLiteral("y")));
        b.insert(req(QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("2")));
        QVERIFY(deepCompare(a, b));
        QVERIFY(deepCompare({}, {}));
        // Differs from a only in what x suggests, 3 instead of 2.
        const Meta::RequireSet c = {req(QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("3")), req(QStringLiteral("y"))};
        QVERIFY(!deepCompare(a, c));
        // Every entry here is also in a, but y is lacking, so a subset does not count as equal.
        QVERIFY(!deepCompare(a, {req(QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("2"))}));
    }

    void knownModLoaders()
    {
        QCOMPARE(Component::KNOWN_MODLOADERS.size(), 5);
        QVERIFY(!Component::KNOWN_MODLOADERS.contains(QStringLiteral("net.minecraft")));
        QCOMPARE(Component::KNOWN_MODLOADERS.value(QStringLiteral("com.mumfrey.liteloader")).type, ModPlatform::ModLoaderType::LiteLoader);
        // For a uid that is not in the table, value() returns a default-built entry, so an empty
        // list alone would not prove that the loader is known.
        QVERIFY(Component::KNOWN_MODLOADERS.value(QStringLiteral("com.mumfrey.liteloader")).conflictingUids.isEmpty());
        // Lists compare element by element, so the order of the uids in the table matters here.
        QCOMPARE(Component::KNOWN_MODLOADERS.value(QStringLiteral("net.fabricmc.fabric-loader")).conflictingUids,
                 QStringList(
                     {QStringLiteral("net.minecraftforge"), QStringLiteral("net.neoforged"), QStringLiteral("org.quiltmc.quilt-loader")}));
        for (const auto& entry : Component::KNOWN_MODLOADERS)
            QVERIFY(!entry.conflictingUids.contains(QStringLiteral("com.mumfrey.liteloader")));
    }
};

QTEST_GUILESS_MAIN(ComponentRequirementsTest)
#include "tst_ComponentRequirements.moc"
