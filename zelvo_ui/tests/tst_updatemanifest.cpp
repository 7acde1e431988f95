// The updater's reading rules: the manifest's offer, version order, the
// running bundle's version, the install target, where an update may come
// from, and the archive's name on disk.
#include "DesktopBundle.h"
#include "Sha256Stream.h"
#include "UpdateSource.h"
#include "ZelvoDesktopUpdateInfo.h"
#include "utils/MapReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using Offer = ZelvoDesktopUpdateInfo;
using OptText = std::optional<QString>;

namespace {

// The offer as a manifest's bytes give it, read as the updater reads them.
Offer offerOf(const QByteArray &manifest) {
    const ParsedJson doc = ParsedJson::parse(manifest);
    // "waiter" is also the key that withWaiterEntry writes under "suite"; the two have to stay the
    // same, or the entry would not be found.
    return Offer::fromManifest(doc.root().toObject(), QStringLiteral("waiter"));
}

// The entry is pasted in unquoted, so it must be JSON in its own right: null gives
// {"version":"2.2.0","suite":{"waiter":null}}, while a text needs its own quotes.
QByteArray withWaiterEntry(const QByteArray &entry, const QByteArray &top = R"("version":"2.2.0")") {
    return "{" + top + R"(,"suite":{"waiter":)" + entry + "}}";
}

} // namespace

// Lets an optional text travel in a QVariant, which test data columns need. The macro specialises
// a Qt template, so it stays outside the unnamed namespace.
Q_DECLARE_METATYPE(OptText)

class TestUpdateManifest : public QObject {
    Q_OBJECT
private slots:
    // These manifests have no "suite" at all: the fields are read from the top level. A row names
    // only what it is about, and the remaining columns hold the defaults: version 1.0.0, build 1,
    // the standard title, no changelog, not mandatory.
    void offerFields_data() {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("changelog");
        QTest::addColumn<bool>("mandatory");

        const QString defaultTitle = QStringLiteral("Mise à jour Zelvo Waiter disponible");
        QTest::newRow("everything absent") << QByteArray("{}") << "1.0.0" << qint64(1) << defaultTitle
                                           << QStringList() << false;
        // The version and the title are trimmed. Changelog lines keep their blanks, and the empty
        // line is dropped.
        QTest::newRow("full") << QByteArray(R"({"version":" 2.2.0 ","buildNumber":91,"title":" Nouveautés ",
                                  "changelog":["Plus rapide"," Moins de bugs ",""],"mandatory":true,
                                  "releaseDate":"2024-06-10"})")
                              << "2.2.0" << qint64(91) << "Nouveautés"
                              << QStringList{"Plus rapide", " Moins de bugs "} << true;
        QTest::newRow("build as text") << QByteArray(R"({"buildNumber":" 91 "})") << "1.0.0" << qint64(91)
                                       << defaultTitle << QStringList() << false;
        // The value is whole, but it is written as a decimal number, so the build falls back to 1.
        QTest::newRow("build written 91.0 is not an integer")
            << QByteArray(R"({"buildNumber":91.0})") << "1.0.0" << qint64(1) << defaultTitle << QStringList()
            << false;
        QTest::newRow("build_number when buildNumber is absent")
            << QByteArray(R"({"build_number":"95"})") << "1.0.0" << qint64(95) << defaultTitle << QStringList()
            << false;
        // The text is taken whole or not at all: "9a" gives the default 1, not 9.
        QTest::newRow("build text not an integer") << QByteArray(R"({"buildNumber":"9a"})") << "1.0.0" << qint64(1)
                                                   << defaultTitle << QStringList() << false;
        // A changelog line of blanks only is dropped like an empty one, and the number 1 does not
        // count as true: only a real boolean makes an offer mandatory.
        QTest::newRow("blank title, blank lines, mandatory as 1")
            << QByteArray(R"({"title":"   ","changelog":[""," ","x"],"mandatory":1})") << "1.0.0" << qint64(1)
            << defaultTitle << QStringList{"x"} << false;
        QTest::newRow("numbers taken as text") << QByteArray(R"({"version":3,"changelog":[7]})") << "3"
                                               << qint64(1) << defaultTitle << QStringList{"7"} << false;
    }
    void offerFields() {
        QFETCH(QByteArray, manifest);
        const Offer offer = offerOf(manifest);
        QTEST(offer.version, "version");
        QTEST(offer.buildNumber, "build");
        QTEST(offer.title, "title");
        QTEST(offer.changelog, "changelog");
        QTEST(offer.mandatory, "mandatory");
    }

    // Each entry goes under suite.waiter. An absent optional in a column means that the offer must
    // carry no value, which is not the same as an empty text.
    void archiveAddress_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<OptText>("url");
        QTest::addColumn<OptText>("sha256");

        const QString zip = QStringLiteral("https://cdn.example/Zelvo-Waiter-2.2.0.zip");
        // Both values are trimmed, and the digest is also put in lower case: " ABCDEF " becomes
        // "abcdef".
        QTest::newRow("object url") << QByteArray("{\"macos\":{\"url\":\" https://cdn.example/Zelvo-Waiter-2.2.0.zip \", \"sha256\":\" ABCDEF \"}}")
                                    << OptText(zip) << OptText("abcdef");
        QTest::newRow("object zipUrl") << QByteArray("{\"macos\":{\"zipUrl\":\"https://cdn.example/Zelvo-Waiter-2.2.0.zip\"}}")
                                       << OptText(zip) << OptText();
        QTest::newRow("object dmgUrl") << QByteArray("{\"macos\":{\"dmgUrl\":\"http://10.0.0.2/a.dmg\"}}")
                                       << OptText("http://10.0.0.2/a.dmg") << OptText();
        // Inside the object the first key present decides. "url" is there with a scheme that is
        // not accepted, so "zipUrl" is not tried, although it would do.
        QTest::newRow("unusable first key is not replaced")
            << QByteArray("{\"macos\":{\"url\":\"ftp://cdn.example/a.zip\",\"zipUrl\":\"https://cdn.example/a.zip\"}}")
            << OptText() << OptText();
        // When "macos" is a plain text, the digest stands beside it in the entry, under either of
        // two spellings.
        QTest::newRow("text macos with macosSha256")
            << QByteArray("{\"macos\":\"https://cdn.example/Zelvo-Waiter-2.2.0.zip\",\"macosSha256\":\"AB12\"}")
            << OptText(zip) << OptText("ab12");
        QTest::newRow("text macos with macos_sha256")
            << QByteArray("{\"macos\":\"https://cdn.example/Zelvo-Waiter-2.2.0.zip\",\"macos_sha256\":\"cd34\"}")
            << OptText(zip) << OptText("cd34");
        // Between "macos" and "macosDmg" there is a fallback, unlike between the keys inside the
        // object: a "macos" text that gives no usable address lets "macosDmg" take over.
        QTest::newRow("macosDmg when macos gives none")
            << QByteArray("{\"macos\":\"file:///x.dmg\",\"macosDmg\":\"https://cdn.example/a.dmg\"}")
            << OptText("https://cdn.example/a.dmg") << OptText();
        // Blanks only become no digest, not an empty one.
        QTest::newRow("blank digest") << QByteArray("{\"macos\":{\"url\":\"https://cdn.example/a.zip\",\"sha256\":\"  \"}}")
                                      << OptText("https://cdn.example/a.zip") << OptText();
        // The scheme is compared as written, so capitals are refused even though URL schemes
        // ignore case.
        QTest::newRow("capital scheme is not kept") << QByteArray("{\"macos\":\"HTTPS://cdn.example/a.zip\"}")
                                                    << OptText() << OptText();
        // A null entry reads as an absent one and does not throw, in contrast to the text entry in
        // wrongShapes.
        QTest::newRow("no entry") << QByteArray("null") << OptText() << OptText();
    }
    void archiveAddress() {
        QFETCH(QByteArray, entry);
        const Offer offer = offerOf(withWaiterEntry(entry));
        QTEST(offer.macosUrl, "url");
        QTEST(offer.macosSha256, "sha256");
    }

    // A suite, an entry or a changelog of another type fails the whole read.
    void wrongShapes_data() {
        QTest::addColumn<QByteArray>("manifest");
        QTest::newRow("suite a list") << QByteArray(R"({"suite":[]})");
        QTest::newRow("entry a text") << QByteArray(R"({"suite":{"waiter":"x"}})");
        QTest::newRow("changelog an object") << QByteArray(R"({"changelog":{"a":1}})");
    }
    void wrongShapes() {
        QFETCH(QByteArray, manifest);
        // The manifest is read inside the macro, so that the exception is caught there. Only a
        // MapReadError passes; another type of exception fails the test.
        QVERIFY_THROWS_EXCEPTION(MapReadError, offerOf(manifest));
    }

    void usableDigest_data() {
        QTest::addColumn<OptText>("digest");
        QTest::addColumn<bool>("usable");
        const QString good = QString(64, u'a');
        QTest::newRow("64 hex digits") << OptText(good) << true;
        QTest::newRow("none") << OptText() << false;
        QTest::newRow("too short") << OptText(QString(63, u'a')) << false;
        // 63 letters and the "g" make 64 characters, so the length is right and only the hex rule
        // can refuse it.
        QTest::newRow("not hex") << OptText(QString(63, u'a') + u'g') << false;
    }
    void usableDigest() {
        QFETCH(OptText, digest);
        Offer offer;
        // Everything else in the offer keeps its initial value, so the answer rests on the digest
        // alone.
        offer.macosSha256 = digest;
        QTEST(offer.hasUsableDigest(), "usable");
    }

    void digestsMatch_data() {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("match");
        // 62 letters and "0f" make the full 64 digits; digestsMatch() builds the same text again
        // as the actual digest.
        const QString actual = QString(62, u'a') + QStringLiteral("0f");
        QTest::newRow("same") << actual << true;
        // Case and surrounding blanks, the line feed included, do not count.
        QTest::newRow("capitals and blanks") << (QStringLiteral("  ") + actual.toUpper() + u'\n') << true;
        QTest::newRow("one digit off") << (QString(62, u'a') + QStringLiteral("0e")) << false;
        // The first 63 digits agree with the actual digest, but a matching start is not enough.
        QTest::newRow("shorter") << actual.left(63) << false;
        // A missing expectation must not pass as a verified archive.
        QTest::newRow("none expected is no match") << QString() << false;
    }
    void digestsMatch() {
        QFETCH(QString, expected);
        QTEST(sha256DigestsMatch(expected, QString(62, u'a') + QStringLiteral("0f")), "match");
    }

    void streamedDigest() {
        Sha256Stream hash;
        hash.addData("ab");
        hash.addData("c");
        // The well-known SHA-256 test value for "abc". Fed as "ab" and "c" it must come out the
        // same, as the digest may not depend on how the data was cut up.
        QCOMPARE(hash.hexDigest(), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }

    void compareSemver_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("newer patch") << "2.1.6" << "2.1.5" << 1;
        QTest::newRow("older minor") << "2.0.9" << "2.1.0" << -1;
        // Compared as text, "10" would come before "9" and the newer version would look older.
        QTest::newRow("numeric, not text order") << "2.10.0" << "2.9.0" << 1;
        QTest::newRow("fourth part ignored") << "2.1.5.9" << "2.1.5" << 0;
        // What follows the hyphen or the plus sign is cut off, so a pre-release ranks the same as
        // its release.
        QTest::newRow("pre-release and build dropped") << "2.1.5-beta+7" << "2.1.5" << 0;
        QTest::newRow("missing parts are 0") << "2" << "2.0.0" << 0;
        QTest::newRow("blanks trimmed") << " 2.2.0 " << "2.1.5" << 1;
        // "2.x.1" is read as 2.0.1; an unreadable part does not make the whole version invalid.
        QTest::newRow("non-numeric part is 0") << "2.x.1" << "2.0.1" << 0;
    }
    void compareSemver() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // The result is compared exactly, so it has to be 1, 0 or -1 and not merely a number with
        // the right sign.
        QTEST(DesktopBundle::compareSemver(a, b), "order");
    }

    // The running version is the higher of the built-in one and the bundle's.
    void bundleVersion_data() {
        QTest::addColumn<QString>("shortVersion"); // empty: not in the file
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("runningBuild");
        // The built-in version is 2.1.5 build 88 in all rows. With equal versions the higher build
        // wins: 95 here, and still 88 when the bundle says 80.
        QTest::newRow("same version, higher build") << "2.1.5" << "95" << "2.1.5" << qint64(95);
        QTest::newRow("same version, lower build") << "2.1.5" << "80" << "2.1.5" << qint64(88);
        // The version is decided first. A bundle with an older one changes nothing, however high
        // its build.
        QTest::newRow("older version, higher build") << "2.1.4" << "200" << "2.1.5" << qint64(88);
        // The newer version is taken, but a build of 0 is not, so 88 remains.
        QTest::newRow("newer version, build 0") << "2.2.0" << "0" << "2.2.0" << qint64(88);
        QTest::newRow("newer version and build") << " 2.3.1 " << " 120 " << "2.3.1" << qint64(120);
        QTest::newRow("0.0.0 is ignored") << "0.0.0" << "500" << "2.1.5" << qint64(88);
        QTest::newRow("no version string") << "" << "500" << "2.1.5" << qint64(88);
    }
    void bundleVersion() {
        QFETCH(QString, shortVersion);
        QFETCH(QString, build);
        QTemporaryDir root;
        const QString bundle = root.filePath(QStringLiteral("Zelvo Waiter.app"));
        QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
        QFile plist(bundle + QStringLiteral("/Contents/Info.plist"));
        QVERIFY(plist.open(QIODevice::WriteOnly));
        QByteArray text = "<plist><dict>\n";
        // An empty column leaves the key out of the file altogether, which is the "no version
        // string" case. The bundle's version must still be readable then, as the check on
        // "declared" below shows.
        if (!shortVersion.isEmpty()) {
            text += "<key>CFBundleShortVersionString</key>\n\t<string>" + shortVersion.toUtf8() + "</string>\n";
        }
        // The gap between key and value differs from the one above, two blanks against a line feed
        // and a tab, so the reader has to accept either.
        text += "<key>CFBundleVersion</key>  <string>" + build.toUtf8() + "</string>\n</dict></plist>\n";
        plist.write(text);
        // Closing writes the buffered text to disk, where readBundleVersion will look for it.
        plist.close();

        // Only the folder was made, not this executable: the bundle is found from the path.
        const QString executable = bundle + QStringLiteral("/Contents/MacOS/zelvo_waiter");
        const std::optional<QString> found = DesktopBundle::bundlePathOf(executable);
        // QCOMPARE leaves the test on a mismatch, so the dereference below is reached only with a
        // value.
        QCOMPARE(found, OptText(bundle));
        const std::optional<DesktopBundle::BundleVersion> declared = DesktopBundle::readBundleVersion(*found);
        QVERIFY(declared);
        const DesktopBundle::RunningVersion running =
            DesktopBundle::raisedBy({QStringLiteral("2.1.5"), 88}, *declared);
        QTEST(running.version, "version");
        QTEST(running.build, "runningBuild");
    }

    void noBundleNoVersion() {
        QCOMPARE(DesktopBundle::bundlePathOf(QStringLiteral("/usr/bin/zelvo_waiter")), OptText());
        QTemporaryDir root;
        // The parent folder exists and the bundle does not: the result is no version, not a
        // default one.
        QVERIFY(!DesktopBundle::readBundleVersion(root.filePath(QStringLiteral("Missing.app"))));
    }

    void installTarget_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("target");
        // Used when the running copy is not a place to install to: the standard applications
        // folder plus the bundle name that installTarget() passes in.
        const QString fallback = QStringLiteral("/Applications/Zelvo Waiter.app");
        QTest::newRow("installed bundle") << "/Applications/Zelvo Waiter.app/Contents/MacOS/zelvo_waiter"
                                          << "/Applications/Zelvo Waiter.app";
        // A bundle outside /Applications is updated where it stands. With one bundle nested in
        // another, the outer one is the target.
        QTest::newRow("user folder, first .app wins")
            << "/Users/amina/Apps/Old.app/Contents/MacOS/x.app/Contents/MacOS/zelvo_waiter"
            << "/Users/amina/Apps/Old.app";
        // macOS may run a quarantined app from a temporary read-only location of this kind, so the
        // path does not lead to the copy that the user keeps.
        QTest::newRow("translocated") << "/private/var/folders/x/AppTranslocation/ABC/d/Zelvo Waiter.app/Contents/MacOS/zelvo_waiter"
                                      << fallback;
        // What lies under /Volumes is a mounted volume, here the disk image that the app was
        // started from.
        QTest::newRow("disk image") << "/Volumes/Zelvo Waiter/Zelvo Waiter.app/Contents/MacOS/zelvo_waiter"
                                    << fallback;
        QTest::newRow("outside a bundle") << "/usr/local/bin/zelvo_waiter" << fallback;
    }
    void installTarget() {
        QFETCH(QString, executable);
        QTEST(DesktopBundle::installTargetFor(executable, QStringLiteral("Zelvo Waiter.app")), "target");
    }

    void acceptableTarget_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("absolute .app") << "/Applications/Zelvo Waiter.app" << true;
        // A quote is legal in a folder name and must not rule the target out.
        QTest::newRow("with a quote") << "/Users/o'neil/Zelvo Waiter.app" << true;
        QTest::newRow("relative") << "Zelvo Waiter.app" << false;
        QTest::newRow("not a bundle") << "/Applications" << false;
        // Absolute and with the right ending, but there is no name before the ending.
        QTest::newRow("bare .app") << "/.app" << false;
        // It starts inside /Applications, yet resolves to /etc/x.app.
        QTest::newRow("dot-dot part") << "/Applications/../etc/x.app" << false;
        QTest::newRow("double slash") << "//Applications/x.app" << false;
        QTest::newRow("a line feed") << "/Applications/x\n.app" << false;
    }
    void acceptableTarget() {
        QFETCH(QString, target);
        QTEST(DesktopBundle::isAcceptableInstallTarget(target), "accepted");
    }

    void allowedSource_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("master"); // empty: no master linked
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https anywhere") << "https://cdn.example/a.zip" << "" << true;
        QTest::newRow("http without master") << "http://cdn.example/a.zip" << "" << false;
        QTest::newRow("http elsewhere than the master") << "http://192.168.1.20:8080/a.zip"
                                                        << "http://192.168.1.10:8080" << false;
        // The master is matched by port as well as by host: 9000 is not 8080.
        QTest::newRow("http, master's other port") << "http://192.168.1.10:9000/a.zip"
                                                   << "http://192.168.1.10:8080" << false;
        QTest::newRow("http from the master") << "http://192.168.1.10:8080/u/a.zip" << "http://192.168.1.10:8080"
                                              << true;
        // The address matches the master exactly and is still refused: plain http also needs the
        // master to be on a local address, such as the private and loopback ones in the rows
        // around this one.
        QTest::newRow("master on a public address") << "http://8.8.8.8:8080/a.zip" << "http://8.8.8.8:8080"
                                                    << false;
        QTest::newRow("loopback master") << "http://127.0.0.1:4000/a.zip" << "http://127.0.0.1:4000" << true;
        QTest::newRow("ftp") << "ftp://cdn.example/a.zip" << "" << false;
        // A user name and password in the address rule it out, even over https.
        QTest::newRow("credentials in the address") << "https://user:pw@cdn.example/a.zip" << "" << false;
    }
    void allowedSource() {
        QFETCH(QString, url);
        QFETCH(QString, master);
        // An empty column becomes an absent origin, not an empty QUrl, which would be a value to
        // compare with.
        const std::optional<QUrl> origin = master.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(master));
        QTEST(UpdateSource::isAllowed(QUrl(url), origin), "allowed");
    }

    void archiveName_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        // The name is made of the app's key, the number given as the third argument and the last
        // path segment. The number is fixed here so that the whole name can be compared.
        QTest::newRow("plain") << "https://cdn.example/r/Zelvo-Waiter-2.2.0.zip"
                               << "zelvo_waiter_update_1718000000000_Zelvo-Waiter-2.2.0.zip";
        // Without a file name in the path, "update.zip" takes its place; a path that ends in a
        // slash counts as having none.
        QTest::newRow("no path segment") << "https://cdn.example" << "zelvo_waiter_update_1718000000000_update.zip";
        QTest::newRow("folder only") << "https://cdn.example/r/" << "zelvo_waiter_update_1718000000000_update.zip";
        // The escapes are decoded first, then each blank or accented letter becomes one
        // underscore: "Zelvo Waiter été.DMG" turns into "Zelvo_Waiter__t_.DMG". The ending keeps
        // its capitals.
        QTest::newRow("spaces and accents") << "https://cdn.example/Zelvo%20Waiter%20%C3%A9t%C3%A9.DMG"
                                            << "zelvo_waiter_update_1718000000000_Zelvo_Waiter__t_.DMG";
        // The encoded slashes count as separators too: "../../etc/passwd" is cut down to "passwd",
        // so the name cannot lead out of the download folder.
        QTest::newRow("encoded slashes and dots") << "https://cdn.example/..%2F..%2Fetc%2Fpasswd"
                                                  << "zelvo_waiter_update_1718000000000_passwd";
        QTest::newRow("query left out") << "https://cdn.example/a.zip?token=1" << "zelvo_waiter_update_1718000000000_a.zip";
    }
    void archiveName() {
        QFETCH(QString, url);
        QTEST(UpdateSource::archiveFileName(QUrl(url), QStringLiteral("waiter"), 1718000000000), "name");
    }
};

QTEST_MAIN(TestUpdateManifest)
#include "tst_updatemanifest.moc"
