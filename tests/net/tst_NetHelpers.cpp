/*
 * Checks helper functions around network requests by calling them directly, without sending
 * anything. The first group builds a header proxy, asks it for the headers of a URL and looks one
 * up by name; what it answers depends on a services object that the test fills in beforehand and
 * keeps alive during the call. The other groups pass error codes, URLs, durations, error bodies
 * and dates to free functions and compare the results. Most cases are rows of a data function,
 * fetched by the test of the same name.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "ApiHeaderProxy.h"
#include "BuildConfig.h"
#include "NetTestServices.h"
#include "NetUtils.h"

// The small pieces around requests: per-host API headers, error classes, and the texts made from URLs
// and times.
class NetHelpersTest : public QObject {
    Q_OBJECT

    static QByteArray headerOf(const QList<Net::HeaderPair>& headers, const QByteArray& name)
    {
        // The name is compared exactly, including case, and the first match wins. A missing header
        // gives an empty array, just as a header with an empty value would; where that difference
        // matters the test also checks the size of the list.
        for (const auto& header : headers) {
            if (header.headerName == name)
                return header.headerValue;
        }
        return {};
    }

    // The request is only a carrier for the URL; it never reaches a network manager.
    static QList<Net::HeaderPair> headersFor(const Net::ApiHeaderProxy& proxy, const QString& url)
    {
        return proxy.headers(QNetworkRequest(QUrl(url)));
    }

private Q_SLOTS:
    void flameKeyOnlyWithTheCapability_data()
    {
        QTest::addColumn<int>("capabilities");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("key");
        const QString api = BuildConfig.flameApiBaseUrl + QStringLiteral("/mods/1");
        const QString cdn = QStringLiteral("https://") + BuildConfig.flameCdnHost + QStringLiteral("/files/a.jar");
        const int flame = Tarvel::ApplicationServices::SupportsFlame;
        QTest::newRow("api host") << flame << api << QByteArray("k3y");
        QTest::newRow("file host never gets the key") << flame << cdn << QByteArray();
        // The test sets a key in every row, so here the cleared capability bit alone has to hold
        // it back.
        QTest::newRow("no key configured") << 0 << api << QByteArray();
        QTest::newRow("other host") << flame << "https://example.org/mods/1" << QByteArray();
        // The host begins with the name of an API host but ends in another domain. Comparing by
        // prefix or by substring would hand it the key; comparing the whole host does not.
        QTest::newRow("look-alike host") << flame << "https://api.curseforge.com.evil.org/x" << QByteArray();
        // A link handed over, or listed in a pack, may name the API host over plain HTTP.
        QTest::newRow("api host without TLS") << flame << QString(api).replace(QStringLiteral("https://"), QStringLiteral("http://"))
                                              << QByteArray();
    }

    void flameKeyOnlyWithTheCapability()
    {
        QFETCH(int, capabilities);
        QFETCH(QString, url);
        QFETCH(QByteArray, key);
        // The proxy is not given this object, yet its answer depends on the values set here. The
        // object therefore has to be filled in before headers() is called and must live until it
        // returns.
        NetTestServices services;
        services.capabilityBits = capabilities;
        services.flameKey = QStringLiteral("k3y");
        const auto headers = headersFor(Net::ApiHeaderProxy(), url);
        QCOMPARE(headerOf(headers, "x-api-key"), key);
        // The size is checked too, so that a key header with an empty value does not pass for no
        // header at all.
        QCOMPARE(headers.size(), key.isEmpty() ? 0 : 1);
    }

    // The proxy keeps the hosts of the base addresses it has seen; an address changed in the settings
    // must move the key with it, also past the number of addresses it keeps.
    void flameKeyFollowsAChangedApiAddress()
    {
        NetTestServices services;
        services.capabilityBits = Tarvel::ApplicationServices::SupportsFlame;
        services.flameKey = QStringLiteral("k3y");
        // One proxy serves all rounds, so whatever it remembers of earlier addresses is still
        // there when the address changes.
        const Net::ApiHeaderProxy proxy;
        // 40 rounds over 20 addresses: each address is used twice, 20 rounds apart. The second
        // half shows that an address which was dropped or replaced in between gets the key again.
        for (int i = 0; i < 40; ++i) {
            services.flameBase = QStringLiteral("https://api%1.example/v1").arg(i % 20);
            const QString own = QStringLiteral("https://api%1.example/v1/mods/1").arg(i % 20);
            // Adding 19 instead of subtracting 1 keeps the index from going negative: round 0
            // gives 19, round 1 gives 0, round 20 gives 19 again.
            const QString previous = QStringLiteral("https://api%1.example/v1/mods/1").arg((i + 19) % 20);
            QCOMPARE(headerOf(headersFor(proxy, own), "x-api-key"), QByteArray("k3y"));
            // The address of the round before must lose the key at once, although it may still be
            // remembered.
            QVERIFY2(headersFor(proxy, previous).isEmpty(), qPrintable(previous));
        }
    }

    void modrinthToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("expected");
        const QString api = BuildConfig.modrinthApiBaseUrl + QStringLiteral("/project/x");
        // The expected value is the bare token, without a scheme word such as "Bearer" in front.
        QTest::newRow("api") << "mrp_abc" << api << QByteArray("mrp_abc");
        // The staging API is a second base address that gets the token.
        QTest::newRow("staging") << "mrp_abc" << BuildConfig.modrinthStagingApiBaseUrl + QStringLiteral("/x") << QByteArray("mrp_abc");
        QTest::newRow("empty token") << "" << api << QByteArray();
        QTest::newRow("file host gets no token") << "mrp_abc"
                                                 << "https://" + BuildConfig.modrinthCdnHost + "/data/x.jar" << QByteArray();
        QTest::newRow("api host without TLS") << "mrp_abc" << QString(api).replace(QStringLiteral("https://"), QStringLiteral("http://"))
                                              << QByteArray();
    }

    void modrinthToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, url);
        QFETCH(QByteArray, expected);
        NetTestServices services;
        services.set(QStringLiteral("ModrinthToken"), token);
        QCOMPARE(headerOf(headersFor(Net::ApiHeaderProxy(), url), "Authorization"), expected);
    }

    void modrinthDownloadMeta_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("gameVersion");
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QString>("host");
        // The expected JSON members, in alphabetical order because QJsonObject::keys() returns
        // them sorted. An empty list means that no header is expected.
        QTest::addColumn<QStringList>("members");
        QTest::newRow("all") << "dependency"
                             << "1.20.1"
                             << "fabric" << BuildConfig.modrinthCdnHost << QStringList{"game_version", "loader", "reason"};
        // An empty loader leaves its member out instead of sending it with an empty value.
        QTest::newRow("no loader") << "update"
                                   << "1.20.1"
                                   << "" << BuildConfig.modrinthCdnHost << QStringList{"game_version", "reason"};
        // Without a reason the whole header is dropped, even though the game version and the
        // loader are known.
        QTest::newRow("no reason") << ""
                                   << "1.20.1"
                                   << "fabric" << BuildConfig.modrinthCdnHost << QStringList{};
        QTest::newRow("other host") << "update"
                                    << "1.20.1"
                                    << "fabric"
                                    << "example.org" << QStringList{};
    }

    void modrinthDownloadMeta()
    {
        QFETCH(QString, reason);
        QFETCH(QString, gameVersion);
        QFETCH(QString, loader);
        QFETCH(QString, host);
        QFETCH(QStringList, members);
        NetTestServices services;
        const Net::ApiHeaderProxy proxy({reason, gameVersion, loader});
        const QByteArray value = headerOf(headersFor(proxy, QStringLiteral("https://%1/data/x.jar").arg(host)), "modrinth-download-meta");
        if (members.isEmpty()) {
            QVERIFY(value.isEmpty());
            return;
        }
        // A header value has to stay on one line, so the JSON must be in compact form. The
        // indented form of QJsonDocument would contain line breaks and a space after each colon.
        QVERIFY(!value.contains('\n') && !value.contains(": "));
        const QJsonObject object = QJsonDocument::fromJson(value).object();
        // The full list is compared, so an additional member fails as well as a missing one. Text
        // that does not parse gives an empty object and fails here too.
        QCOMPARE(object.keys(), members);
        QCOMPARE(object.value(QStringLiteral("reason")).toString(), reason);
    }

    void errorClasses_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("application");
        QTest::addColumn<bool>("server");
        // The numbers are QNetworkReply::NetworkError values, named by their rows. In this table
        // both server errors are application errors too, but not the other way round.
        QTest::newRow("host not found") << 3 << false << false;
        QTest::newRow("authentication required") << 204 << true << false;
        // This code lies in the range of the proxy errors, but counts as an answer of the
        // application.
        QTest::newRow("proxy authentication") << 105 << true << false;
        QTest::newRow("content not found") << 203 << true << false;
        // Lies between other content errors and is still not an application error, so a plain
        // range check over the 200s would get it wrong.
        QTest::newRow("content re-send") << 205 << false << false;
        QTest::newRow("internal server error") << 401 << true << true;
        QTest::newRow("unknown server error") << 499 << true << true;
        QTest::newRow("no error") << 0 << false << false;
    }

    void errorClasses()
    {
        QFETCH(int, error);
        QFETCH(bool, application);
        QFETCH(bool, server);
        QCOMPARE(Net::isApplicationError(QNetworkReply::NetworkError(error)), application);
        QCOMPARE(Net::isServerError(QNetworkReply::NetworkError(error)), server);
    }

    void shortenedUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        const QString host = QStringLiteral("https://example.org/");
        // The host part has 20 characters, so 60 more make exactly 80, the longest URL that stays
        // as it is.
        const QString eighty = host + QString(80 - host.size(), QLatin1Char('x'));
        QTest::newRow("80 characters stay") << eighty << eighty;
        // The whole URL has 93 characters. Dropping only "c" would not bring it down to 80, so the
        // long folder goes as well and one "..." stands for both.
        const QString longFolder = QString(60, QLatin1Char('b'));
        QTest::newRow("middle folders go") << host + "a/" + longFolder + "/c/file.jar"
                                           << QStringLiteral("https://example.org/a/.../file.jar");
        // This one has 81 characters. Folders go from the end of the path backwards, and only as
        // many as needed: replacing "cccc" by "..." gives 80, so "a" and "b" stay.
        QTest::newRow("one folder dropped") << QStringLiteral("https://example.org/a/b/cccc/%1.jar").arg(QString(48, QLatin1Char('f')))
                                            << QStringLiteral("https://example.org/a/b/.../%1.jar").arg(QString(48, QLatin1Char('f')));
        const QString longName = QString(90, QLatin1Char('n'));
        // The file name is kept whole even when the result, 114 characters here, is still over the
        // limit.
        QTest::newRow("only the file name left") << host + "a/b/" + longName << host + ".../" + longName;
    }

    void shortenedUrls()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(Net::shortenedUrlForDisplay(QUrl(url)), expected);
    }

    void eightyOneCharactersAreShortened()
    {
        const QString host = QStringLiteral("https://example.org/");
        // 20 characters of host, 4 of folder and 57 of name make 81, one past the limit. The size
        // check below guards this sum.
        const QString url = host + QStringLiteral("dir/") + QString(81 - host.size() - 4, QLatin1Char('x'));
        QCOMPARE(url.size(), 81);
        QVERIFY(Net::shortenedUrlForDisplay(QUrl(url)) != url);
    }

    void remainingTimes_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        // Below one second the value is given in milliseconds, without padding or a space before
        // the unit.
        QTest::newRow("below a second") << 0.25 << "250ms";
        QTest::newRow("seconds") << 5.0 << " 5 s";
        QTest::newRow("minutes") << 125.0 << " 2 m   5 s";
        // 3725 is 3600 + 2 * 60 + 5. Hours, minutes and seconds are each padded to two places.
        QTest::newRow("hours") << 3725.0 << " 1 h   2 m   5 s";
        // The seconds are shown even when they are zero.
        QTest::newRow("whole minute") << 60.0 << " 1 m   0 s";
        // 86405 is one day and 5 seconds; the hours and minutes between them are zero and left
        // out.
        QTest::newRow("days") << 86405.0 << "1days  5 s";
        // The sign comes first, followed by the text for the positive duration.
        QTest::newRow("negative") << -5.0 << "- 5 s";
    }

    void remainingTimes()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(Net::formatRemainingTime(seconds), expected);
    }

    void secretsAreRedacted_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "https://example.org/a?page=2"
                               << "https://example.org/a?page=2";
        QTest::newRow("token") << "https://example.org/a?access_token=abc&page=2"
                               << "https://example.org/a?access_token=REDACTED&page=2";
        // Several parameters can be hidden in one URL. Their names stay readable; only the values
        // are replaced.
        QTest::newRow("signature") << "https://s3.example.org/f?X-Amz-Signature=abc&X-Amz-Credential=def"
                                   << "https://s3.example.org/f?X-Amz-Signature=REDACTED&X-Amz-Credential=REDACTED";
        // User name and password are removed entirely, with no placeholder left; the fragment in
        // the next row goes the same way.
        QTest::newRow("user info") << "https://user:pw@example.org/a"
                                   << "https://example.org/a";
        QTest::newRow("fragment") << "https://example.org/cb#code=xyz"
                                  << "https://example.org/cb";
    }

    void secretsAreRedacted()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(Net::logSafeUrl(QUrl(url)), expected);
        // Imitates an error message that quotes the full URL. The value "abc", used in the token
        // and signature rows, must not survive in it.
        const QString text = QStringLiteral("Error transferring %1 - server replied: Forbidden").arg(QUrl(url).toString());
        QVERIFY(!Net::redactUrlIn(text, QUrl(url)).contains(QStringLiteral("abc")));
    }

    void errorBodiesAreRedacted_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Text that has to survive. The values S1 to S3 stand for secrets and must be gone in
        // every row.
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("JSON")
            << QByteArray(R"({"error":"invalid_grant","refresh_token":"S1","nested":{"accessToken":"S2"},"list":[{"session":"S3"}]})")
            << QStringList{"invalid_grant", "refresh_token", "accessToken"};
        // The body ends inside a string, so it cannot be parsed as JSON. The last value has no
        // closing quote and still has to be hidden.
        QTest::newRow("JSON cut short") << QByteArray(R"({"error":"expired","access_token":"S1","clientToken":"S2)")
                                        << QStringList{"expired", "access_token"};
        // Only the values of sensitive names go; "error" and "state" keep theirs.
        QTest::newRow("form") << QByteArray("error=denied&code=S1&state=abc&password=S2") << QStringList{"error=denied", "state=abc"};
        QTest::newRow("URL inside") << QByteArray("Redirected to https://example.org/cb?token=S1 and failed")
                                    << QStringList{"https://example.org/cb?token=REDACTED", "and failed"};
        QTest::newRow("plain text") << QByteArray("Service unavailable") << QStringList{"Service unavailable"};
    }
    void errorBodiesAreRedacted()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, kept);
        // This URL carries another token than the one quoted in the "URL inside" row, so replacing
        // exact copies of the request's own URL would not be enough to hide S1.
        const QString text = Net::redactedErrorBody(body, QUrl(QStringLiteral("https://example.org/cb?token=S9")));
        for (const char* secret : {"S1", "S2", "S3"})
            QVERIFY2(!text.contains(QLatin1String(secret)), qPrintable(text));
        for (const QString& part : kept)
            QVERIFY2(text.contains(part), qPrintable(text));
    }

    void longErrorBodiesAreCut()
    {
        // With a limit of 100, the first 100 of 10000 letters stay and a note in brackets follows.
        // The bound of 200 leaves room for that note without fixing its wording.
        const QString text = Net::redactedErrorBody(QByteArray(10000, 'a'), QUrl(), 100);
        QVERIFY(text.startsWith(QString(100, QLatin1Char('a')) + QStringLiteral(" [")));
        QVERIFY(text.size() < 200);
    }

    void httpDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("RFC 1123") << "Sun, 06 Nov 1994 08:49:37 GMT" << true;
        // This format pads a one-digit day with a second space and names no time zone.
        QTest::newRow("ANSI C") << "Sun Nov  6 08:49:37 1994" << true;
        QTest::newRow("nonsense") << "tomorrow" << false;
    }

    void httpDates()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const QDateTime time = Net::parseHttpDate(text);
        QCOMPARE(time.isValid(), valid);
        // Both valid texts mean the same instant, so one constant serves them. The text without a
        // zone has to be read as UTC; read as local time it would differ on machines in other time
        // zones.
        if (valid)
            QCOMPARE(time, QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC));
    }
};

// QCoreApplication is enough, as nothing here needs a display. The moc output has to come after
// the class it describes.
QTEST_GUILESS_MAIN(NetHelpersTest)
#include "tst_NetHelpers.moc"
