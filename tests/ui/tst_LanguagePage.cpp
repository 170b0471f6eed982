/*
 * Checks when the language page writes settings: the chosen language only on applying, the
 * regional format switch as soon as it is toggled. Each test gets its own folder with one
 * translation file, from which a model is built and registered application-wide, so that pages
 * created without arguments can use it. The tests then act on the view and check box found by
 * object name and read the stored values back.
 */
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "TestServices.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "pages/global/LanguagePage.h"
#include "translations/TranslationsModel.h"

class LanguagePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestServices> m_services;
    // Owned here; TranslationsModel::setApplication() gets just the raw pointer.
    std::unique_ptr<TranslationsModel> m_model;

    QVariant setting(const char* key) const { return m_services->settings()->get(QString::fromLatin1(key)); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<TestServices>(m_dir->path());
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("translations")));
        // Written before the model is created on this folder, so that the language "xx" is there
        // for findLanguage().
        TestUtil::writeFile(m_dir->filePath(QStringLiteral("translations/xx.po")),
                            "msgctxt \"LanguagePageFixture\"\nmsgid \"Hello\"\nmsgstr \"Servus\"\n");
        m_model = std::make_unique<TranslationsModel>(m_dir->filePath(QStringLiteral("translations")));
        TranslationsModel::setApplication(m_model.get());
    }
    void cleanup()
    {
        // Unregistered before it is destroyed, or the application-wide pointer would dangle.
        TranslationsModel::setApplication(nullptr);
        m_model.reset();
        m_services.reset();
        m_dir.reset();
    }

    void applyStoresTheCurrentLanguage()
    {
        LanguagePage page;
        QCOMPARE(page.objectName(), QStringLiteral("languagePage"));
        QCOMPARE(page.id(), QStringLiteral("language-settings"));
        auto* view = page.findChild<QTreeView*>(QStringLiteral("languageView"));
        QVERIFY(view);
        const int row = m_model->findLanguage(QStringLiteral("xx"));
        QVERIFY(row >= 0);
        // The index comes straight from m_model, which works because the view shows that model
        // without a proxy in between.
        view->setCurrentIndex(m_model->index(row, 0));
        // A file of the user's own carries no counts: the page claims no completeness for it.
        QCOMPARE(view->model()->index(row, 1).data().toString(), QString());
        page.resize(500, 400);
        UiShots::save(&page, QStringLiteral("LanguagePage"));
        // Selecting a row alone stores nothing; the value appears only after apply().
        QVERIFY(setting("Language").toString().isEmpty());
        QVERIFY(page.apply());
        QCOMPARE(setting("Language").toString(), QStringLiteral("xx"));
    }

    void noCurrentRowWritesNothingChosen()
    {
        // Starts from a stored language, so that the empty value at the end can only come from
        // applySettings().
        m_services->set(QStringLiteral("Language"), QStringLiteral("xx"));
        LanguagePage page;
        auto* view = page.findChild<QTreeView*>(QStringLiteral("languageView"));
        view->selectionModel()->clearCurrentIndex();
        page.applySettings();
        QCOMPARE(setting("Language").toString(), QString());
    }

    void regionalStandardsAreWrittenAtOnce()
    {
        LanguagePage page;
        auto* box = page.findChild<QCheckBox*>(QStringLiteral("formatCheckbox"));
        QVERIFY(box);
        // Toggled from whatever state it starts in, so the test holds for either default. No
        // apply() follows: the setting must have changed already.
        box->setChecked(!box->isChecked());
        QCOMPARE(setting("UseSystemLocale").toBool(), box->isChecked());
    }
};

QTEST_MAIN(LanguagePageTest)
#include "tst_LanguagePage.moc"
