/*
 * Checks the ModPlatform values in their text, integer and stream forms, the starting values of
 * its records, and the helpers that compare ids, clean file names and classify folders. Many tests
 * come as a pair: a slot ending in _data fills a table of named rows, and the slot without that
 * ending runs once per row and fetches the columns by name. Column names and types in the two
 * halves must therefore agree. Enums travel through the tables as int, so rows can also hold
 * combined or undefined values. The class has no fields, so no test depends on another having run.
 */
#include <QBuffer>
#include <QDataStream>
#include <QTest>

#include "modplatform/ModIdKey.h"
#include "modplatform/ModIndex.h"

using namespace ModPlatform;

// The platform vocabulary and its stored text forms, the record helpers and the fixed tables.
class ModPlatformTypesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loaderIds_data()
    {
        QTest::addColumn<int>("loaders");
        QTest::addColumn<QString>("id");
        QTest::newRow("fabric") << int(ModLoaderType::Fabric) << "fabric";
        QTest::newRow("bta") << int(ModLoaderType::BTA) << "bta-babric";
        QTest::newRow("legacy fabric") << int(ModLoaderType::LegacyFabric) << "legacy-fabric";
        QTest::newRow("data pack") << int(ModLoaderType::DataPack) << "datapack";
        // Only a single known flag has a name. The flags are summed as ints, which equals a
        // bitwise or for distinct single bits, and the combination gives empty text rather than
        // the name of one of them.
        QTest::newRow("two loaders") << int(ModLoaderType::Fabric) + int(ModLoaderType::Quilt) << "";
        QTest::newRow("none") << 0 << "";
        // 1 << 14 is 16384, a bit that has no loader name, so it gives the same empty text as no
        // flag at all.
        QTest::newRow("unknown bit") << (1 << 14) << "";
    }

    void loaderIds()
    {
        QFETCH(int, loaders);
        QFETCH(QString, id);
        QCOMPARE(getModLoaderAsString(static_cast<ModLoaderType>(loaders)), id);
    }

    void loaderFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("loader");
        QTest::newRow("bta") << "bta-babric" << int(ModLoaderType::BTA);
        QTest::newRow("neoforge") << "neoforge" << int(ModLoaderType::NeoForge);
        QTest::newRow("rift") << "rift" << int(ModLoaderType::Rift);
        // Matching is case-sensitive, and 0 stands for text that names no loader.
        QTest::newRow("capital") << "Fabric" << 0;
        // The data pack flag converts one way only: it is written as "datapack" above, but that
        // text is not read back as a loader.
        QTest::newRow("data pack is no loader") << "datapack" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void loaderFromString()
    {
        QFETCH(QString, text);
        QFETCH(int, loader);
        QCOMPARE(int(getModLoaderFromString(text)), loader);
    }

    void loaderList_data()
    {
        QTest::addColumn<int>("loaders");
        QTest::addColumn<QList<ModLoaderType>>("list");
        // QList comparison depends on order, so this pins the order of the result: Quilt comes out
        // ahead of Fabric, although the input is a plain sum that carries no order.
        QTest::newRow("quilt before fabric") << int(ModLoaderType::Fabric) + int(ModLoaderType::Quilt)
                                             << QList<ModLoaderType>{ModLoaderType::Quilt, ModLoaderType::Fabric};
        // The data pack flag is dropped from the list, so a non-zero input can still give an empty
        // list.
        QTest::newRow("data pack alone") << int(ModLoaderType::DataPack) << QList<ModLoaderType>{};
        QTest::newRow("rift and neoforge") << int(ModLoaderType::Rift) + int(ModLoaderType::NeoForge)
                                           << QList<ModLoaderType>{ModLoaderType::NeoForge, ModLoaderType::Rift};
    }

    void loaderList()
    {
        QFETCH(int, loaders);
        QFETCH(QList<ModLoaderType>, list);
        // fromInt takes the bits as they are, which lets a row hold several loaders in one number.
        QCOMPARE(modLoaderTypesToList(ModLoaderTypes::fromInt(loaders)), list);
    }

    void everyListedLoaderReadsBack()
    {
        // The loop below covers just what the list holds, so the fixed size makes a dropped or
        // added entry show up. DataPack could not be an entry, since its text reads back as 0 and
        // the round trip would fail.
        QCOMPARE(ModPlatform::loaderList.size(), 11);
        for (ModLoaderType loader : ModPlatform::loaderList)
            QCOMPARE(getModLoaderFromString(getModLoaderAsString(loader)), loader);
    }

    void sides_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("side");
        QTest::newRow("client") << "client" << int(Side::Client);
        QTest::newRow("server") << "server" << int(Side::Server);
        QTest::newRow("both") << "both" << int(Side::Both);
        // Text that is not recognised falls back to Both, whether it is empty, in the wrong case
        // or another word. A caller cannot tell a stored "both" from such text by the result.
        QTest::newRow("empty") << "" << int(Side::Both);
        QTest::newRow("capitals") << "CLIENT" << int(Side::Both);
        QTest::newRow("other") << "universal" << int(Side::Both);
    }

    void sides()
    {
        QFETCH(QString, text);
        QFETCH(int, side);
        QCOMPARE(int(SideUtils::fromString(text)), side);
    }

    void sideNames()
    {
        QCOMPARE(SideUtils::toString(Side::Client), QStringLiteral("client"));
        QCOMPARE(SideUtils::toString(Side::Server), QStringLiteral("server"));
        QCOMPARE(SideUtils::toString(Side::Both), QStringLiteral("both"));
        // None is written as empty text, which reads back as Both, so None does not survive a
        // round trip through text.
        QCOMPARE(SideUtils::toString(Side::None), QString());
    }

    void dependencyTypes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        // Dependency types ignore case, unlike loader names and sides, and unrecognised text has
        // its own value, UNKNOWN, instead of a usable default.
        QTest::newRow("upper") << "REQUIRED" << int(DependencyType::REQUIRED);
        QTest::newRow("lower") << "required" << int(DependencyType::REQUIRED);
        QTest::newRow("mixed") << "Include" << int(DependencyType::INCLUDE);
        QTest::newRow("other") << "peer" << int(DependencyType::UNKNOWN);
    }

    void dependencyTypes()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QCOMPARE(int(DependencyTypeUtils::fromString(text)), type);
    }

    void dependencyTypeNamesRoundTrip()
    {
        // Walks the enum by number, so it covers the values 0 to 6 and no others. A value added at
        // 7 is tested only once this bound is raised.
        for (int i = 0; i <= 6; ++i) {
            const auto type = static_cast<DependencyType>(i);
            QCOMPARE(DependencyTypeUtils::fromString(DependencyTypeUtils::toString(type)), type);
        }
        // 9 lies outside the range walked above; such a value still gets a printable name, not
        // empty text.
        QCOMPARE(DependencyTypeUtils::toString(static_cast<DependencyType>(9)), QStringLiteral("UNKNOWN"));
    }

    void releaseTypes()
    {
        QCOMPARE(IndexedVersionType::fromString(QStringLiteral("beta")), IndexedVersionType(IndexedVersionType::Beta));
        // Release types are case-sensitive: "Release" with a capital becomes Unknown, not the
        // release type.
        QCOMPARE(IndexedVersionType::fromString(QStringLiteral("Release")), IndexedVersionType(IndexedVersionType::Unknown));
        QCOMPARE(IndexedVersionType().toString(), QStringLiteral("unknown"));
        QCOMPARE(IndexedVersionType(IndexedVersionType::Alpha).toString(), QStringLiteral("alpha"));
        // Pins the wrapper to one byte, so adding a second data member or a wider enum to it fails
        // here.
        QCOMPARE(sizeof(IndexedVersionType), size_t(1));
    }

    void providers()
    {
        QCOMPARE(ProviderCapabilities::id(ResourceProvider::Flame), QStringLiteral("curseforge"));
        QCOMPARE(ProviderCapabilities::id(ResourceProvider::Modrinth), QStringLiteral("modrinth"));
        QCOMPARE(ProviderCapabilities::displayName(ResourceProvider::Flame), QStringLiteral("CurseForge"));
        // A provider value outside the enum gives an empty id.
        QCOMPARE(ProviderCapabilities::id(static_cast<ResourceProvider>(7)), QString());
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the commas inside the braces. The order of the hash names is part
        // of what is compared.
        QCOMPARE(ProviderCapabilities::hashType(ResourceProvider::Flame), (QStringList{"sha1", "md5", "murmur2"}));
        QCOMPARE(ProviderCapabilities::hashType(ResourceProvider::Modrinth), (QStringList{"sha512", "sha1"}));
    }

    void providerStreamsAsOneByte()
    {
        QByteArray bytes;
        {
            // The inner block ends the writing stream before its bytes are looked at.
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << ResourceProvider::Flame;
        }
        // The provider takes exactly one byte, with the value 1 for Flame. A wider stream form
        // would change the layout of data already written with it.
        QCOMPARE(bytes, QByteArray(1, '\x01'));
        QDataStream in(bytes);
        // Starts from the other provider, so a read that left the variable untouched would fail
        // the comparison.
        ResourceProvider read = ResourceProvider::Modrinth;
        in >> read;
        QCOMPARE(read, ResourceProvider::Flame);
    }

    void resourceTypeNames()
    {
        QCOMPARE(ResourceTypeUtils::getName(ResourceType::World), QStringLiteral("world save"));
        // Modpack has no display name and is also missing from VALID_RESOURCES, so code that walks
        // that set does not meet it.
        QCOMPARE(ResourceTypeUtils::getName(ResourceType::Modpack), QString());
        QVERIFY(ResourceTypeUtils::VALID_RESOURCES.contains(ResourceType::TexturePack));
        QVERIFY(!ResourceTypeUtils::VALID_RESOURCES.contains(ResourceType::Modpack));
        QVERIFY(!ResourceTypeUtils::VALID_RESOURCES.contains(ResourceType::Unknown));
        QCOMPARE(ResourceTypeUtils::VALID_RESOURCES.size(), size_t(6));
    }

    void versionLabel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("gameVersions");
        QTest::addColumn<QString>("label");
        // The name contains "0.9.2" but neither "1.20.1" nor the full number "0.9.2+1.20.1". The
        // label therefore adds " for 1.20.1", then the number after the dash, then the type 1 as
        // "[release]".
        QTest::newRow("all parts") << "Example 0.9.2"
                                   << "0.9.2+1.20.1" << 1 << QStringList{"1.20.1"}
                                   << QString::fromUtf8("Example 0.9.2 for 1.20.1 — 0.9.2+1.20.1 [release]");
        // The name already contains 1.20.1, the second game version, so no " for" part is added.
        // It also contains the number 2.0, which is left out after the dash, and type 0 adds no
        // bracket.
        QTest::newRow("name names a later game version")
            << "Mod 2.0 (1.20.1)"
            << "2.0" << 0 << QStringList{"1.19", "1.20.1"} << QString::fromUtf8("Mod 2.0 (1.20.1) — ");
        // With an empty number the spaces on both sides of it remain, which explains the two
        // spaces before "[alpha]".
        QTest::newRow("bare") << "Plain"
                              << "" << 3 << QStringList{} << QString::fromUtf8("Plain —  [alpha]");
    }

    void versionLabel()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(int, type);
        QFETCH(QStringList, gameVersions);
        QFETCH(QString, label);
        IndexedVersion version;
        version.name = name;
        version.versionNumber = number;
        version.releaseType = static_cast<IndexedVersionType::VersionType>(type);
        version.gameVersions = gameVersions;
        QCOMPARE(version.getVersionDisplayString(), label);
    }

    void overrideDepsAreFreshCopies()
    {
        auto deps = getOverrideDeps();
        QCOMPARE(deps.size(), 4);
        QCOMPARE(deps.at(0).quiltId, QStringLiteral("634179"));
        QCOMPARE(deps.at(3).fabricId, QStringLiteral("Ha28R6CL"));
        QCOMPARE(deps.at(2).provider, ResourceProvider::Modrinth);
        // Changing the returned list must not reach the source: the second call still gives the
        // first id unchanged.
        deps[0].quiltId = QStringLiteral("changed");
        QCOMPARE(getOverrideDeps().at(0).quiltId, QStringLiteral("634179"));
    }

    void ids_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("same");
        // An id may arrive as a number or as text, and both forms of the same id have to match,
        // whichever comes first.
        QTest::newRow("number and its text") << QVariant(306612) << QVariant(QStringLiteral("306612")) << true;
        QTest::newRow("text and number") << QVariant(QStringLiteral("306612")) << QVariant(306612) << true;
        QTest::newRow("long long") << QVariant(qlonglong(306612)) << QVariant(306612) << true;
        QTest::newRow("two texts") << QVariant(QStringLiteral("P7dR8mSH")) << QVariant(QStringLiteral("P7dR8mSH")) << true;
        QTest::newRow("texts differ in case") << QVariant(QStringLiteral("p7dr8msh")) << QVariant(QStringLiteral("P7dR8mSH")) << false;
        QTest::newRow("other number") << QVariant(306612) << QVariant(QStringLiteral("306613")) << false;
        QTest::newRow("number and word") << QVariant(12) << QVariant(QStringLiteral("12a")) << false;
        // The text must be a plain number: neither a trailing letter nor a leading space is
        // tolerated.
        QTest::newRow("number and spaced text") << QVariant(12) << QVariant(QStringLiteral(" 12")) << false;
        // Null matches nothing, not even another null, so two records without an id are not taken
        // for the same one.
        QTest::newRow("null ids") << QVariant() << QVariant() << false;
        QTest::newRow("null and empty text") << QVariant() << QVariant(QString()) << false;
        // JSON numbers are doubles in Qt, so a whole double has to match the text without a
        // decimal part.
        QTest::newRow("whole double and text") << QVariant(306612.0) << QVariant(QStringLiteral("306612")) << true;
        QTest::newRow("zero-led text and number") << QVariant(QStringLiteral("007")) << QVariant(7) << true;
    }

    void ids()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(bool, same);
        QCOMPARE(sameId(a, b), same);
        // The hash key never separates ids that match, so a lookup through it finds them.
        if (same)
            QCOMPARE(idKey(a), idKey(b));
        // Two null ids share the empty key although sameId rejects them, so equal keys alone do
        // not prove a match.
        if (a.isNull())
            QVERIFY(idKey(a).isEmpty());
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("plain") << "jei-1.18.2-forge-10.2.1.1005.jar"
                               << "jei-1.18.2-forge-10.2.1.1005.jar";
        // Each separator becomes a dash while the dots stay, so the result is one name with no
        // path in it.
        QTest::newRow("path") << "../../.bashrc"
                              << "..-..-.bashrc";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "-etc-passwd";
        QTest::newRow("backslash") << "..\\x.jar"
                                   << "..-x.jar";
        // A name that is nothing but "." or ".." would mean a folder, so it is emptied. Callers
        // have to be ready for an empty result.
        QTest::newRow("dot dot") << ".."
                                 << "";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("control") << QStringLiteral("a\nb.jar") << "a-b.jar";
        QTest::newRow("load-order prefix") << "!!first-mod.jar"
                                           << "!!first-mod.jar";
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, cleaned);
        QCOMPARE(safeFileName(name), cleaned);
    }

    // The folders whose pages list their files, spelled as pack paths spell them.
    void listedFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("listed");
        QTest::newRow("mods") << "mods" << true;
        QTest::newRow("mods as packs spell it") << "./mods/" << true;
        QTest::newRow("below mods") << "mods/1.12.2" << true;
        QTest::newRow("core mods") << "coremods" << true;
        QTest::newRow("resource packs") << "resourcepacks" << true;
        QTest::newRow("texture packs") << "texturepacks" << true;
        QTest::newRow("shader packs") << "shaderpacks" << true;
        QTest::newRow("data packs") << "datapacks" << true;
        QTest::newRow("a world's data packs") << "saves/World/datapacks" << true;
        QTest::newRow("a world") << "saves/World" << false;
        QTest::newRow("config") << "config" << false;
        QTest::newRow("the game folder") << "" << false;
        // The path is resolved before it is judged: "mods/../config" is config, even though it
        // starts with mods.
        QTest::newRow("out of mods again") << "mods/../config" << false;
        QTest::newRow("jar mods") << "jarmods" << false;
    }

    void listedFolders()
    {
        QFETCH(QString, folder);
        QFETCH(bool, listed);
        QCOMPARE(isListedFolder(folder), listed);
    }

    void metaTypesAreRegisteredByName()
    {
        // fromName finds a type only under a name it was registered with, so these strings must
        // match the registered spelling exactly, namespaces included.
        for (const char* name : {"std::shared_ptr<ModPlatform::IndexedPack>", "ModPlatform::IndexedVersion", "ModPlatform::Dependency",
                                 "QList<ModPlatform::Dependency>", "QList<ModPlatform::Category>", "ModPlatform::ResourceProvider",
                                 "std::optional<QFlags<ModPlatform::ModLoaderType>>"}) {
            QVERIFY2(QMetaType::fromName(name).isValid(), name);
        }
        auto pack = std::make_shared<IndexedPack>();
        pack->name = QStringLiteral("x");
        // The variant holds a copy of the shared pointer, so the pack read back is the same object
        // and not a copy of it.
        const QVariant carried = QVariant::fromValue(pack);
        QCOMPARE(carried.value<IndexedPack::Ptr>()->name, QStringLiteral("x"));
    }

    void recordDefaults()
    {
        const IndexedVersion version;
        QVERIFY(!version.fileId.isValid());
        QVERIFY(version.primary);
        QVERIFY(!version.selected);
        QCOMPARE(version.side, Side::None);
        const IndexedPack pack;
        QCOMPARE(pack.provider, ResourceProvider::Modrinth);
        // A new pack counts its extra data as loaded but its versions as not loaded. Code that
        // leaves extra data for later has to clear the flag itself.
        QVERIFY(pack.extraDataLoaded);
        QVERIFY(!pack.versionsLoaded);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ModPlatformTypesTest)
#include "tst_ModPlatformTypes.moc"
