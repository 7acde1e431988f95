// The media cache: names, addresses, the local copies and their checks, the
// downloads from the fake master into a temporary folder, and the resolution
// of the paths that views ask for.
#include "SatelliteClientTestKit.h"

#include "media/MediaPaths.h"
#include "media/ZelvoMediaCacheService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>
#include <optional>

using namespace testkit;
using Service = ZelvoMediaCacheService;

namespace {

// A recognisable value for the Authorization header. Tests search the captured debug lines for it
// to show that the lease is not logged.
const QByteArray kLease = "lease-secret-token";

// Gives the digest as 64 lower-case hex digits, the form in which the manifest entries here carry
// it.
QString sha(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Builds a manifest entry from the few fields the cache looks at. An empty digest and a size of 0
// mean that nothing is known to check a copy against.
MediaAssetRef asset(const QString &filename, const QString &sha256 = {}, qint64 sizeBytes = 0,
                    const QString &relativeUrl = {}, const QString &originalPath = {}) {
    return MediaAssetRef().copyWith({.filename = filename,
                                     .sha256 = sha256,
                                     .sizeBytes = sizeBytes,
                                     .relativeUrl = relativeUrl,
                                     .originalPath = originalPath});
}

// Replaces whatever the file held. write() returns the number of bytes taken, or -1 on failure, so
// both a short write and an error come back as false.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A missing file and an empty one both read as an empty array. Tests that care about the
// difference ask QFileInfo::exists() as well.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A named pipe looks like a file in a listing, but opening one for reading blocks until some
// process opens it for writing.
bool makeFifo(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// A master, a temporary cache folder and a service wired to both.
struct Harness {
    FakeMaster master;
    QTemporaryDir dir;
    // Starts as the address of the member declared above it, so that order must stay. Tests change
    // it while the service lives, or reset it to stand for a master whose address is unknown.
    std::optional<QString> baseUrl = master.baseUrl().toString();
    // The two counters tell a test whether the service has called back to its owner, which it must
    // not do after dispose().
    int headerCalls = 0;
    int baseCalls = 0;
    // Declared last and therefore destroyed first, while the counters, the address and the folder
    // that its callbacks and downloads use still exist.
    std::unique_ptr<Service> service;

    // A subfolder that the harness does not create. Its parent stays free for files outside the
    // cache and for checks that nothing was written there.
    QString folder() const { return dir.filePath(QStringLiteral("cache")); }
    QString inFolder(const QString &name) const { return QDir(folder()).filePath(name); }

    // Builds the service with callbacks that read the harness at the moment of the call, so a
    // changed baseUrl takes effect without a new service. The callbacks hold a pointer to the
    // harness, which must therefore stay where it is. Both callbacks replace any that the options
    // already had.
    Service &make(Service::Options options = {}) {
        // A folder chosen by the test wins; the default is filled in only when none was given.
        if (options.cacheFolder.isEmpty()) options.cacheFolder = folder();
        options.masterBaseUrl = [this] {
            ++baseCalls;
            return baseUrl;
        };
        options.requestHeaders = [this] {
            ++headerCalls;
            return MediaRequestHeaders{{"X-Zelvo-Device-Id", "device-1"},
                                       {"X-Zelvo-App-Type", "waiter"},
                                       {"Authorization", "Bearer " + kLease}};
        };
        service = std::make_unique<Service>(std::move(options));
        return *service;
    }

    // Serves every file under /api/media/ from `files` (by the decoded base name); 404 otherwise.
    void serve(FakeMaster &on, const QHash<QString, QByteArray> &files) {
        // The prefix "/" matches any path, so files are also served for relative URLs outside
        // /api/media/. The handler keeps its own copy of the table, so callers can pass a
        // temporary.
        on.onPrefix(QStringLiteral("GET"), QStringLiteral("/")).handle([files](const FakeRequest &request) {
            const QString name = mediapaths::extractBasename(request.path);
            return files.contains(name) ? FakeReply::bytes(200, files.value(name)) : FakeReply::empty(404);
        });
    }
    void serve(const QHash<QString, QByteArray> &files) { serve(master, files); }

    // The run's count; -1 when it did not end.
    int sync(const QList<MediaAssetRef> &assets) {
        // Runs a manifest to its end while the event loop turns. The value is the number of assets
        // available afterwards, which cannot be negative, so -1 marks a timeout clearly.
        auto run = start(service->syncManifest(assets));
        if (!QTest::qWaitFor([&] { return run.done(); }, 10000)) return -1;
        return run.value();
    }
    // Makes the service create and scan its folder. An empty result means either that no folder
    // could be had or that the run did not end within five seconds.
    std::optional<QString> prepare() {
        auto run = start(service->ensureCacheDirectory());
        return QTest::qWaitFor([&] { return run.done(); }, 5000) ? run.value() : std::nullopt;
    }
};

} // namespace

// Follows the cache from pure text work to real downloads and back to lookups. Most tests build a
// Harness, script the master, call make() and then run a manifest with sync() or only prepare the
// folder. They then compare three things: the files on disk, the requests the master logged, and
// the addresses that resolveMediaPath() returns. Request counts matter as much as contents, since
// they show when a local copy was good enough. Debug lines are part of the checks, because failed
// downloads are reported there and not to the caller.
class TestMediaCache : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { drainEvents(); }

    // ---- Names and addresses ----

    void extractBasename_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("query and fragment") << "http://m:8089/api/media/plat.png?v=3#top"
                                            << "plat.png";
        QTest::newRow("fragment only") << "/img/plat.png#x"
                                       << "plat.png";
        // Paths written on Windows are cut at backslashes even though the test runs on a system
        // that does not treat them as separators.
        QTest::newRow("backslashes") << "C:\\Users\\caisse\\images\\tajine.jpg"
                                     << "tajine.jpg";
        QTest::newRow("mixed separators") << "images\\sub/dir\\b.png"
                                          << "b.png";
        QTest::newRow("trailing slash") << "/media/desserts/"
                                        << "desserts";
        // A single or double dot names a folder, never a file, so both come back as empty and not
        // as a usable name.
        QTest::newRow("dot") << "/media/."
                             << "";
        QTest::newRow("dot dot") << "images\\.."
                                 << "";
        QTest::newRow("blanks") << "   "
                                << "";
        QTest::newRow("only separators") << "//\\/"
                                         << "";
        // Only the blanks around the path are removed; those within the name belong to it.
        QTest::newRow("blank inside kept") << "  /m/plat du jour.png  "
                                           << "plat du jour.png";
        // Escapes stay as they are. Decoding here would turn "%2F" into a slash and produce a
        // separator after the path had already been split.
        QTest::newRow("not decoded") << "/m/caf%C3%A9%2F.png"
                                     << "caf%C3%A9%2F.png";
    }
    void extractBasename() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(Service::extractBasename(path), expected);
    }

    void verifySha256_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("passes");
        QTest::newRow("matching") << QByteArray("abc") << sha("abc") << true;
        // Digests are compared without regard to case or surrounding blanks.
        QTest::newRow("upper case and blanks")
            << QByteArray("abc") << "  " + sha("abc").toUpper() + " " << true;
        // A blank digest means that there is nothing to compare, and the bytes pass.
        QTest::newRow("no digest") << QByteArray("abc") << "  " << true;
        QTest::newRow("other bytes") << QByteArray("abd") << sha("abc") << false;
        // Half of the 64 digits is not enough: a digest that is a mere beginning of the right one
        // is refused.
        QTest::newRow("truncated digest") << QByteArray("abc") << sha("abc").left(32) << false;
    }
    void verifySha256() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(bool, passes);
        QCOMPARE(Service::verifySha256(bytes, expected), passes);
    }

    // Pure address work: nothing is sent.
    void downloadUrl_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        const QString base = QStringLiteral("http://127.0.0.1:8089");
        QTest::newRow("media route") << "a.png"
                                     << "" << base << "http://127.0.0.1:8089/api/media/a.png";
        // A relative URL made of blanks counts as absent, so the address is formed from the name,
        // with its blanks encoded.
        QTest::newRow("blank in name")
            << "plat du jour.png"
            << "  " << base << "http://127.0.0.1:8089/api/media/plat%20du%20jour.png";
        // Left bare, "#" or "?" would end the path and the master would be asked for "a&b". They
        // are encoded, while characters that are legal in a path, such as the brackets, stay.
        QTest::newRow("name characters")
            << "a&b#c?(1)!.png"
            << "" << base << "http://127.0.0.1:8089/api/media/a%26b%23c%3F(1)!.png";
        // The query is kept because it selects the version, while the fragment has no meaning for
        // a server.
        QTest::newRow("relative with query, fragment dropped")
            << "a.png"
            << "/api/media/a.png?v=3#x" << base << "http://127.0.0.1:8089/api/media/a.png?v=3";
        QTest::newRow("relative without leading slash")
            << "a.png"
            << "api/media/a.png" << base << "http://127.0.0.1:8089/api/media/a.png";
        // An address that is already encoded must not be encoded again, or "%20" would become
        // "%2520" and name another file.
        QTest::newRow("encoded relative kept")
            << "a b.png"
            << "/api/media/a%20b.png" << base << "http://127.0.0.1:8089/api/media/a%20b.png";
        // Blanks and the final slash are taken off the base, so no double slash appears where the
        // two parts meet.
        QTest::newRow("base with trailing slash") << "a.png"
                                                  << "/api/media/a.png" << base + "/ "
                                                  << "http://127.0.0.1:8089/api/media/a.png";
        QTest::newRow("https relative used as it is")
            << "a.png"
            << "https://cdn.example.com/img/a.png" << base << "https://cdn.example.com/img/a.png";
        // The scheme is recognised in any case, and QUrl then writes it in lower case.
        QTest::newRow("upper-case scheme")
            << "a.png"
            << "HTTP://cdn.example.com/a.png" << base << "http://cdn.example.com/a.png";
        // By the rules for relative references, "//evil.example/x" would name another host. The
        // address is joined to the base instead, so the request stays on 127.0.0.1.
        QTest::newRow("double slash stays on the master")
            << "x"
            << "//evil.example/x" << base << "http://127.0.0.1:8089//evil.example/x";
        QTest::newRow("no base") << "a.png"
                                 << "/api/media/a.png"
                                 << ""
                                 << "";
        // Only web addresses are accepted as a base; a file URL gives no address at all.
        QTest::newRow("base without web scheme") << "a.png"
                                                 << ""
                                                 << "file:///tmp"
                                                 << "";
        QTest::newRow("remote without host") << "a.png"
                                             << "https://" << base << "";
    }
    void downloadUrl() {
        QFETCH(QString, name);
        QFETCH(QString, relative);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = mediapaths::downloadUrl(name, relative, base);
        // An empty string stands for "no address" in the rows, so the missing value is mapped to
        // it here.
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), expected);
    }

    // ---- Downloads ----

    void syncFetchesFromTheRelativeUrlAndResolvesLocally() {
        Harness h;
        QVERIFY(h.master.isListening());
        const QByteArray body = "PNG-tajine";
        h.serve({{QStringLiteral("tajine.png"), body}});
        h.make();
        // Installed before the run, so that every debug line of the download is captured for the
        // search at the end.
        DebugCapture debug;

        // The entry carries three names for one picture: the file name, a relative URL with blanks
        // and a fragment, and a Windows path. All of them should later lead to the same local
        // file.
        const MediaAssetRef entry = asset(QStringLiteral("tajine.png"), sha(body), body.size(),
                                          QStringLiteral(" /api/media/tajine.png?v=3#top "),
                                          QStringLiteral("C:\\caisse\\images\\tajine.png"));
        QCOMPARE(h.sync({entry}), 1);

        const FakeRequest request =
            h.master.lastRequest(QStringLiteral("GET"), QStringLiteral("/api/media/tajine.png"));
        // The target shows what went over the wire: blanks and fragment are gone and the query is
        // still there.
        QCOMPARE(request.target, QByteArray("/api/media/tajine.png?v=3"));
        QCOMPARE(request.header("x-zelvo-device-id"), QByteArray("device-1"));
        QCOMPARE(request.header("x-zelvo-app-type"), QByteArray("waiter"));
        QCOMPARE(request.bearerToken(), QString::fromLatin1(kLease));
        QVERIFY(!request.hasHeader("content-type"));

        const QString local = h.inFolder(QStringLiteral("tajine.png"));
        QCOMPARE(readFile(local), body);
        // The temporary copy must not remain next to the finished file.
        QVERIFY(!QFileInfo::exists(local + QStringLiteral(".part")));
        // The first three keys are the entry's own names. The last names a foreign host and is
        // unknown as a whole, so it is found by its base name.
        for (const QString &key :
             {QStringLiteral("tajine.png"), QStringLiteral("/api/media/tajine.png?v=3#top"),
              QStringLiteral("C:\\caisse\\images\\tajine.png"),
              QStringLiteral("http://other.example/x/tajine.png")})
            QCOMPARE(h.service->resolveMediaPath(key), local);
        QCOMPARE(debug.lineContaining(QString::fromLatin1(kLease)), QString());
    }

    void nameWithBlankIsEncodedOnTheWire() {
        Harness h;
        QVERIFY(h.master.isListening());
        h.serve({{QStringLiteral("plat du jour.png"), "jour"}});
        h.make();
        // The filename arrives with a path in front. Only its last part is used, both for the
        // request and for the stored file.
        QCOMPARE(h.sync({asset(QStringLiteral("/uploads/plat du jour.png"))}), 1);
        const QList<FakeRequest> requests = h.master.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().target, QByteArray("/api/media/plat%20du%20jour.png"));
        QCOMPARE(readFile(h.inFolder(QStringLiteral("plat du jour.png"))), QByteArray("jour"));
    }

    // Device headers and the lease go to the master's own origin only; a file
    // elsewhere is fetched bare and still has to match its digest.
    void headersOnlyToTheMastersOrigin() {
        Harness h;
        FakeMaster elsewhere;
        FakeMaster gone;
        QVERIFY(h.master.isListening());
        QVERIFY(elsewhere.isListening());
        QVERIFY(gone.isListening());
        const quint16 gonePort = gone.port();
        // Starting a master and stopping it again yields a port on which nothing listens, so the
        // https download fails at once instead of waiting for a deadline.
        gone.stop();
        h.serve({{QStringLiteral("home.png"), "home"}});
        // The second file is served with contents that do not match the digest in its manifest
        // entry.
        h.serve(elsewhere, {{QStringLiteral("far.png"), "far"}, {QStringLiteral("forged.png"), "forged"}});
        h.make();
        DebugCapture debug;

        const QString other = elsewhere.baseUrl().toString();
        const QString https = QStringLiteral("https://127.0.0.1:%1/api/media/tls.png").arg(gonePort);
        const int available = h.sync(
            {asset(QStringLiteral("home.png"), sha("home")),
             asset(QStringLiteral("far.png"), sha("far"), 0, other + QStringLiteral("/api/media/far.png")),
             asset(QStringLiteral("forged.png"), sha("genuine"), 0,
                   other + QStringLiteral("/api/media/forged.png")),
             asset(QStringLiteral("tls.png"), {}, 0, https)});
        // Two of four count: home.png and far.png. The forged file fails its digest and tls.png
        // cannot be fetched, yet neither stops the others.
        QCOMPARE(available, 2);

        QCOMPARE(h.master.requestCount(), 1);
        QCOMPARE(h.master.requests().first().bearerToken(), QString::fromLatin1(kLease));
        QCOMPARE(elsewhere.requestCount(), 2);
        // The checks cover every request that left for the other host, including the one whose
        // file was refused afterwards.
        for (const FakeRequest &request : elsewhere.requests()) {
            QVERIFY(!request.hasHeader("authorization"));
            QVERIFY(!request.hasHeader("x-zelvo-device-id"));
            QVERIFY(!request.hasHeader("x-zelvo-app-type"));
        }
        QCOMPARE(readFile(h.inFolder(QStringLiteral("far.png"))), QByteArray("far"));
        QVERIFY(!QFileInfo::exists(h.inFolder(QStringLiteral("forged.png"))));
        QVERIFY(debug.containsText(
            QStringLiteral("[ZelvoMediaCache] SHA-256 verification failed for forged.png")));
        // The https address was used as it is, not put after the master's base URL.
        QVERIFY(!QFileInfo::exists(h.inFolder(QStringLiteral("tls.png"))));
        QVERIFY(debug.containsText(QStringLiteral("[ZelvoMediaCache] Download failed for tls.png: ")));
        QCOMPARE(debug.lineContaining(QString::fromLatin1(kLease)), QString());
    }

    // What lies in the folder before a run, and whether the run fetches it again.
    void localCopyCheck_data() {
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<qint64>("sizeBytes");
        QTest::addColumn<bool>("fetched");
        const QByteArray good = "served-bytes";
        QTest::newRow("right digest") << good << sha(good) << qint64(0) << false;
        // The stated size of 3 is wrong for these 12 bytes, but the matching digest settles the
        // question and the size is not consulted.
        QTest::newRow("right digest, wrong size ignored") << good << sha(good) << qint64(3) << false;
        QTest::newRow("wrong digest") << QByteArray("stale") << sha(good) << qint64(0) << true;
        QTest::newRow("no digest, same size") << QByteArray("12345") << QString() << qint64(5) << false;
        QTest::newRow("no digest, other size") << QByteArray("1234") << QString() << qint64(5) << true;
        // A size of 0 means unknown, so without a digest any file with contents is accepted.
        QTest::newRow("no digest, size 0, not empty") << QByteArray("x") << QString() << qint64(0) << false;
        // An empty file is not accepted as a copy, even though its length equals the stated 0. The
        // row below shows the same for a negative size.
        QTest::newRow("no digest, size 0, empty") << QByteArray() << QString() << qint64(0) << true;
        QTest::newRow("no digest, negative size, empty") << QByteArray() << QString() << qint64(-1) << true;
    }
    void localCopyCheck() {
        QFETCH(QByteArray, onDisk);
        QFETCH(QString, digest);
        QFETCH(qint64, sizeBytes);
        QFETCH(bool, fetched);
        Harness h;
        QVERIFY(h.master.isListening());
        // The master always offers the same bytes, so whenever the file on disk differs from them
        // afterwards, no download replaced it.
        h.serve({{QStringLiteral("dish.png"), "served-bytes"}});
        QVERIFY(QDir().mkpath(h.folder()));
        QVERIFY(writeFile(h.inFolder(QStringLiteral("dish.png")), onDisk));
        h.make();

        // A valid copy on disk counts as available, so the client still notifies.
        QCOMPARE(h.sync({asset(QStringLiteral("dish.png"), digest, sizeBytes)}), 1);
        // The count of requests is what tells the two cases apart, as the run reports 1 available
        // asset in both.
        QCOMPARE(h.master.requestCount(), fetched ? 1 : 0);
        QCOMPARE(readFile(h.inFolder(QStringLiteral("dish.png"))),
                 fetched ? QByteArray("served-bytes") : onDisk);
    }

    void badDigestIsNotWrittenAndThePreviousFileStays() {
        Harness h;
        QVERIFY(h.master.isListening());
        h.serve({{QStringLiteral("menu.png"), "tampered"}});
        QVERIFY(QDir().mkpath(h.folder()));
        // These bytes do not match the expected digest either, which is why the run asks the
        // master at all.
        QVERIFY(writeFile(h.inFolder(QStringLiteral("menu.png")), "previous"));
        h.make();
        DebugCapture debug;

        QCOMPARE(h.sync({asset(QStringLiteral("menu.png"), sha("expected"), 0,
                               QStringLiteral("/api/media/menu.png"), QStringLiteral("images/carte.png"))}),
                 0);
        QCOMPARE(h.master.requestCount(), 1);
        // A failed check leaves the old file in place, even though it is not the wanted version. A
        // picture that is out of date still beats none.
        QCOMPARE(readFile(h.inFolder(QStringLiteral("menu.png"))), QByteArray("previous"));
        QVERIFY(!QFileInfo::exists(h.inFolder(QStringLiteral("menu.png.part"))));
        QVERIFY(
            debug.containsText(QStringLiteral("[ZelvoMediaCache] SHA-256 verification failed for menu.png")));
        // Not indexed by this run: the entry's other names are unknown locally.
        QCOMPARE(h.service->resolveMediaPath(QStringLiteral("images/carte.png")),
                 h.master.baseUrl().toString() + QStringLiteral("/api/media/carte.png"));
    }

    void leftoverPartFileIsIgnoredThenOverwritten() {
        Harness h;
        QVERIFY(h.master.isListening());
        h.serve({{QStringLiteral("a.png"), "complete"}});
        QVERIFY(QDir().mkpath(h.folder()));
        // Stands for a download that was interrupted earlier, with b.png as a finished neighbour
        // that the scan of the folder should find.
        QVERIFY(writeFile(h.inFolder(QStringLiteral("a.png.part")), "half a downl"));
        QVERIFY(writeFile(h.inFolder(QStringLiteral("b.png")), "b"));
        // With no master address, a name that is not found locally comes back unchanged, which
        // makes the misses below easy to recognise.
        h.baseUrl.reset();
        h.make();
        QCOMPARE(h.prepare(), QDir(h.folder()).absolutePath());

        QCOMPARE(h.service->resolveMediaPath(QStringLiteral("b.png")), h.inFolder(QStringLiteral("b.png")));
        // The temporary file is not offered under its own name, nor does it count as a.png in the
        // next check.
        QCOMPARE(h.service->resolveMediaPath(QStringLiteral("a.png.part")), QStringLiteral("a.png.part"));
        QCOMPARE(h.service->resolveMediaPath(QStringLiteral("a.png")), QStringLiteral("a.png"));

        // The service asks for the address through its callback, so setting it here is enough for
        // the coming run.
        h.baseUrl = h.master.baseUrl().toString();
        QCOMPARE(h.sync({asset(QStringLiteral("a.png"), sha("complete"))}), 1);
        QCOMPARE(readFile(h.inFolder(QStringLiteral("a.png"))), QByteArray("complete"));
        QVERIFY(!QFileInfo::exists(h.inFolder(QStringLiteral("a.png.part"))));
    }

    // A FIFO under an asset's name would block the UI thread when read: it is
    // never read, and the download takes its place.
    void fifoInTheFolderIsNeverRead() {
        Harness h;
        QVERIFY(h.master.isListening());
        h.serve({{QStringLiteral("pipe.png"), "real"}});
        QVERIFY(QDir().mkpath(h.folder()));
        QVERIFY(makeFifo(h.inFolder(QStringLiteral("pipe.png"))));
        // This second pipe is not part of any manifest; it tests the lookup alone, while pipe.png
        // tests the download.
        QVERIFY(makeFifo(h.inFolder(QStringLiteral("other.png"))));
        h.make();
        QVERIFY(h.prepare());
        // The pipe is not taken for a local copy, so the lookup goes on to the master's address.
        QCOMPARE(h.service->resolveMediaPath(QStringLiteral("other.png")),
                 h.master.baseUrl().toString() + QStringLiteral("/api/media/other.png"));

        QCOMPARE(h.sync({asset(QStringLiteral("pipe.png"), sha("real"))}), 1);
        const QFileInfo stored(h.inFolder(QStringLiteral("pipe.png")));
        // isFile() is false for a pipe, so this shows that the entry was replaced and not written
        // into.
        QVERIFY(stored.isFile());
        QCOMPARE(readFile(stored.filePath()), QByteArray("real"));
    }

    // Only base names are stored; whatever the master writes, nothing lands
    // outside the folder.
    void namesNeverEscapeTheFolder_data() {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("originalPath");
        QTest::addColumn<QString>("storedAs"); // empty: refused without a request
        // Steps towards a parent folder are dropped with the rest of the path, leaving a harmless
        // name inside the cache.
        QTest::newRow("parent path") << "../../evil.png"
                                     << ""
                                     << "evil.png";
        QTest::newRow("backslash parent path") << "..\\..\\evil.png"
                                               << ""
                                               << "evil.png";
        QTest::newRow("absolute path") << "/etc/cron.d/evil"
                                       << ""
                                       << "evil";
        // A filename that is present but unusable is refused outright. The valid original path is
        // not tried in its place.
        QTest::newRow("dot dot") << ".."
                                 << "images/ok.png"
                                 << "";
        QTest::newRow("ends in dot dot") << "images/.."
                                         << ""
                                         << "";
        QTest::newRow("dot") << "."
                             << ""
                             << "";
        // Three blanks still count as a filename that was given, so this row is refused, in
        // contrast to the truly empty filename in the last row.
        QTest::newRow("blank filename, original path set") << "   "
                                                           << "images/ok.png"
                                                           << "";
        // Names ending in ".part" are reserved for downloads in progress, so an asset may not
        // claim one.
        QTest::newRow("temporary name") << "a.png.part"
                                        << ""
                                        << "";
        // Only an empty filename makes the cache take the name from the original path.
        QTest::newRow("from the original path") << ""
                                                << "C:\\photos\\ok.png"
                                                << "ok.png";
    }
    void namesNeverEscapeTheFolder() {
        QFETCH(QString, filename);
        QFETCH(QString, originalPath);
        QFETCH(QString, storedAs);
        Harness h;
        QVERIFY(h.master.isListening());
        // Every request would succeed, so a missing file can only come from the service's own
        // refusal.
        h.master.onPrefix(QStringLiteral("GET"), QStringLiteral("/")).bytes(200, "payload");
        h.make();
        QVERIFY(h.prepare());

        auto run = start(h.service->downloadAsset(asset(filename, {}, 0, {}, originalPath)));
        QTRY_VERIFY(run.done());
        // A refused name must not even cause a request; an accepted one causes exactly one.
        QCOMPARE(h.master.requestCount(), storedAs.isEmpty() ? 0 : 1);
        QCOMPARE(run.value(), storedAs.isEmpty() ? std::nullopt : std::optional(h.inFolder(storedAs)));
        const QStringList outside = QDir(h.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The parent folder must still hold nothing but the cache itself, which would not be so
        // had a name climbed out of it.
        QCOMPARE(outside, QStringList{QStringLiteral("cache")});
        const QStringList inside = QDir(h.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(inside, storedAs.isEmpty() ? QStringList() : QStringList{storedAs});
    }

    // Downloads go in groups of four, and a new group starts only when the whole previous one has
    // ended. Six assets therefore give a group of four and a group of two, and silent routes let
    // the test stop between the steps.
    void downloadsRunFourAtATime() {
        Harness h;
        QVERIFY(h.master.isListening());
        h.master.onPrefix(QStringLiteral("GET"), QStringLiteral("/api/media/")).silence();
        h.make();
        QList<MediaAssetRef> assets;
        for (int i = 1; i <= 6; ++i) assets.append(asset(QStringLiteral("p%1.png").arg(i)));
        auto run = start(h.service->syncManifest(assets));
        // Counts finished files from the outside. A temporary file may be counted for a moment, so
        // the value is awaited and not read once.
        const auto stored = [&] { return QDir(h.folder()).entryList(QDir::Files).size(); };

        QTRY_COMPARE(h.master.heldCount(), 4);
        QCOMPARE(h.master.requestCount(), 4);
        for (int i = 0; i < 3; ++i) QVERIFY(h.master.answerHeld(FakeReply::bytes(200, "img")));
        // Three stored files prove that the service has dealt with those answers, so the unchanged
        // request count after it is no accident of timing.
        QTRY_COMPARE(stored(), 3);
        // The second batch waits for the last download of the first.
        QCOMPARE(h.master.requestCount(), 4);
        QVERIFY(h.master.answerHeld(FakeReply::bytes(200, "img")));
        QTRY_COMPARE(h.master.heldCount(), 2);
        QCOMPARE(h.master.requestCount(), 6);
        QStringList paths;
        for (const FakeRequest &request : h.master.requests()) paths.append(request.path);
        // Only the requests after the first four are compared by name; the order within the first
        // group is left open.
        QCOMPARE(paths.mid(4),
                 (QStringList{QStringLiteral("/api/media/p5.png"), QStringLiteral("/api/media/p6.png")}));
        QVERIFY(h.master.answerHeld(FakeReply::bytes(200, "img")));
        // One failure in the last group: five of the six assets end up available.
        QVERIFY(h.master.answerHeld(FakeReply::empty(500)));
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), 5);
    }

    // One failing asset never stops the others; only debug lines report it.
    void failuresAreContained() {
        Harness h;
        QVERIFY(h.master.isListening());
        h.master.on(QStringLiteral("GET"), QStringLiteral("/api/media/ok.png")).bytes(200, "ok");
        h.master.on(QStringLiteral("GET"), QStringLiteral("/api/media/missing.png")).empty(404);
        h.master.on(QStringLiteral("GET"), QStringLiteral("/api/media/moved.png"))
            .empty(302)
            .header("Location", h.master.baseUrl().toString().toUtf8() + "/api/media/ok.png");
        h.master.on(QStringLiteral("GET"), QStringLiteral("/api/media/slow.png")).silence();
        h.master.on(QStringLiteral("GET"), QStringLiteral("/api/media/cut.png")).cutOff();
        Service::Options options;
        // The silent route never answers, so this deadline is what ends that download. It is short
        // to keep the test quick.
        options.downloadDeadline = std::chrono::milliseconds(300);
        h.make(options);
        DebugCapture debug;

        // The first four entries all fail in different ways, and they fill the first group. ok.png
        // is in the second, so it is fetched only if every failure lets its group come to an end.
        QCOMPARE(h.sync({asset(QStringLiteral("missing.png")), asset(QStringLiteral("slow.png")),
                         asset(QStringLiteral("moved.png")), asset(QStringLiteral("cut.png")),
                         asset(QStringLiteral("ok.png"))}),
                 1);
        const QString base = h.master.baseUrl().toString();
        QVERIFY(debug.containsText(
            QStringLiteral("[ZelvoMediaCache] HTTP 404 downloading missing.png from %1/api/media/missing.png")
                .arg(base)));
        QVERIFY(debug.containsText(QStringLiteral("[ZelvoMediaCache] HTTP 302 downloading moved.png from ")));
        QVERIFY(debug.containsText(QStringLiteral("[ZelvoMediaCache] Download failed for slow.png: ")));
        QVERIFY(debug.containsText(QStringLiteral("[ZelvoMediaCache] Download failed for cut.png: ")));
        QCOMPARE(QDir(h.folder()).entryList(QDir::Files), QStringList{QStringLiteral("ok.png")});
        // A count of 1 is the asset's own request. A followed redirect would have asked for the
        // same path a second time.
        QCOMPARE(h.master.requestCount(QStringLiteral("GET"), QStringLiteral("/api/media/ok.png")), 1);
    }

    // A body past the cap is not read on: the download stops once its running count passes the cap, or
    // before any byte when the announced length is already past it. Nothing is stored and the previous
    // copy stays.
    void bodyPastTheCapIsNotReadOn_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("no length, bytes past the cap") << false;
        QTest::newRow("Content-Length past the cap") << true;
    }
    void bodyPastTheCapIsNotReadOn() {
        QFETCH(bool, announced);
        Harness h;
        QVERIFY(h.master.isListening());
        constexpr qint64 cap = 64 * 1024;
        if (announced)
            h.master.on("GET", "/api/media/huge.png").unfinished(200, "x", 300LL * 1024 * 1024);
        else
            h.master.on("GET", "/api/media/huge.png").unfinished(200, QByteArray(cap + 1, 'x'));
        Service::Options options;
        options.maxFileBytes = cap;
        // Far longer than the waits below, so the deadline cannot be what ends the transfer.
        options.downloadDeadline = std::chrono::minutes(5);
        h.make(options);
        QVERIFY(h.prepare());
        // The folder must exist before this file can be written, hence the prepare() above. Its
        // contents do not match the digest of "new", so the run does ask the master.
        QVERIFY(writeFile(h.inFolder(QStringLiteral("huge.png")), "old"));
        DebugCapture debug;

        const auto run = start(h.service->syncManifest({asset(QStringLiteral("huge.png"), sha("new"))}));
        QTRY_COMPARE(h.master.requestCount("GET", "/api/media/huge.png"), 1);
        // The master never completes this answer, so the connection closes only when the client
        // gives it up.
        QTRY_COMPARE(h.master.unfinishedOpenCount(), 0);
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), 0);
        QCOMPARE(readFile(h.inFolder(QStringLiteral("huge.png"))), QByteArray("old"));
        QVERIFY(debug.containsText(
            QStringLiteral("[ZelvoMediaCache] Download failed for huge.png: larger than the cache takes")));
    }

    // ---- Resolution ----

    void resolveOrder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base"); // "master", "master/" or "none"
        QTest::addColumn<QString>("expected");
        // {cache}, {outside} and {base} stand for the folders and the master's base URL.
        QTest::newRow("blank") << "  "
                               << "master"
                               << "<none>";
        QTest::newRow("index by path") << " assets/logo.png "
                                       << "master"
                                       << "{cache}/logo.png";
        // The picture is already stored under this base name, so the local file is used although
        // the address names another host.
        QTest::newRow("index by base name beats remote") << "https://cdn.example.com/x/logo.png?v=1"
                                                         << "master"
                                                         << "{cache}/logo.png";
        QTest::newRow("file found at start") << "indexed.png"
                                             << "master"
                                             << "{cache}/indexed.png";
        // An unknown remote address is returned letter for letter, including its upper-case
        // scheme.
        QTest::newRow("remote url") << "HTTPS://cdn.example.com/x/new.png"
                                    << "master"
                                    << "HTTPS://cdn.example.com/x/new.png";
        QTest::newRow("app asset") << "assets/img/new.png"
                                   << "master"
                                   << "assets/img/new.png";
        QTest::newRow("package asset") << "packages/zelvo/new.png"
                                       << "master"
                                       << "packages/zelvo/new.png";
        // "Assets/" is not the prefix of a bundled asset, so the path is treated like any other
        // and goes to the master by base name.
        QTest::newRow("app asset prefix is case-sensitive") << "Assets/new.png"
                                                            << "master"
                                                            << "{base}/api/media/new.png";
        // The file was written after the folder had been scanned, so it is found only because the
        // lookup also checks the disk.
        QTest::newRow("file added to the folder later") << "/srv/late.png"
                                                        << "master"
                                                        << "{cache}/late.png";
        QTest::newRow("regular file at the path") << "{outside}/photo.jpg"
                                                  << "master"
                                                  << "{outside}/photo.jpg";
        QTest::newRow("fifo at the path") << "{outside}/pipe.jpg"
                                          << "master"
                                          << "{base}/api/media/pipe.jpg";
        // The file exists, but its 2048 bytes exceed the cap of 1024 set for this test, so it is
        // not used.
        QTest::newRow("file above the cap") << "{outside}/big.jpg"
                                            << "master"
                                            << "{base}/api/media/big.jpg";
        // A folder is not a picture. Its last part is still a valid base name, which is how
        // "outside" ends up in the address.
        QTest::newRow("folder at the path") << "{outside}"
                                            << "master"
                                            << "{base}/api/media/outside";
        // A path that is already a media route is put after the base as it stands, so its escape
        // and its query survive.
        QTest::newRow("media route") << "/api/media/x%20y.png?v=2"
                                     << "master"
                                     << "{base}/api/media/x%20y.png?v=2";
        QTest::newRow("media route, base ending in slash") << "/api/media/x.png"
                                                           << "master/"
                                                           << "{base}/api/media/x.png";
        QTest::newRow("other path by base name") << "C:\\photos\\plat du jour.png"
                                                 << "master"
                                                 << "{base}/api/media/plat%20du%20jour.png";
        // Without a base name no media address can be formed, and the path comes back unchanged
        // even though the master is known.
        QTest::newRow("no base name") << "images/.."
                                      << "master"
                                      << "images/..";
        QTest::newRow("unknown, no base at all") << "/srv/nowhere.png"
                                                 << "none"
                                                 << "/srv/nowhere.png";
    }
    void resolveOrder() {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        Harness h;
        QVERIFY(h.master.isListening());
        h.serve({{QStringLiteral("logo.png"), "logo"}});
        QVERIFY(QDir().mkpath(h.folder()));
        QVERIFY(writeFile(h.inFolder(QStringLiteral("indexed.png")), "i"));
        const QString outside = h.dir.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(writeFile(outside + QStringLiteral("/photo.jpg"), "photo"));
        QVERIFY(writeFile(outside + QStringLiteral("/big.jpg"), QByteArray(2048, 'b')));
        QVERIFY(makeFifo(outside + QStringLiteral("/pipe.jpg")));
        Service::Options options;
        // Lies between the sizes of the two ordinary files outside the cache: photo.jpg with 5
        // bytes is below it, big.jpg with 2048 is above.
        options.maxFileBytes = 1024;
        h.make(options);
        if (base == QLatin1String("none")) {
            h.baseUrl.reset();
            QVERIFY(h.prepare());
        } else {
            // The run both prepares the folder and indexes logo.png under its relative URL,
            // assets/logo.png. That is the key which the "index by path" row looks up.
            QCOMPARE(h.sync({asset(QStringLiteral("logo.png"), sha("logo"), 0,
                                   QStringLiteral("assets/logo.png"))}),
                     1);
            // Changed only after the run, so this variant affects the lookup and not the download.
            if (base == QLatin1String("master/"))
                h.baseUrl = h.master.baseUrl().toString() + QStringLiteral("/");
        }
        // Written after the service has scanned its folder, so it cannot be in the index yet.
        QVERIFY(writeFile(h.inFolder(QStringLiteral("late.png")), "late"));

        // The temporary folder and the port differ on each run, so the rows hold markers that are
        // replaced here by the real values.
        expected.replace(QStringLiteral("{cache}"), QDir(h.folder()).absolutePath())
            .replace(QStringLiteral("{outside}"), outside)
            .replace(QStringLiteral("{base}"), h.master.baseUrl().toString());
        path.replace(QStringLiteral("{outside}"), outside);
        const std::optional<QString> resolved = h.service->resolveMediaPath(path);
        // A blank path has no result at all. The word in angle brackets makes that distinct from
        // an empty or unchanged path.
        QCOMPARE(resolved.value_or(QStringLiteral("<none>")), expected);
    }

    // A file found on disk joins the index: the next lookup needs no disk at all.
    void diskHitJoinsTheIndex() {
        Harness h;
        h.make();
        QVERIFY(h.prepare());
        const QString late = h.inFolder(QStringLiteral("late.png"));
        QVERIFY(writeFile(late, "late"));
        // The first lookup finds the file on disk by its base name, since it was added after the
        // scan.
        QCOMPARE(h.service->resolveMediaPath(QStringLiteral("img/late.png")), late);
        QVERIFY(QFile::remove(late));
        // The file is gone, yet the answer stays the same, so it came from the index. Entries are
        // not checked against the disk again on each lookup.
        QCOMPARE(h.service->resolveMediaPath(QStringLiteral("img/late.png")), late);
        // The hit was also recorded under the base name and not just under the path that was asked
        // for.
        QCOMPARE(h.service->resolveMediaPath(QStringLiteral("late.png")), late);
    }

    // ---- Folder and lifetime ----

    void folderRemovedAfterStartIsMadeAgain() {
        Harness h;
        QVERIFY(h.master.isListening());
        h.serve({{QStringLiteral("a.png"), "a"}});
        h.make();
        QVERIFY(h.prepare());
        // The service has already prepared its folder once, so the run must notice that it has
        // vanished and not rely on that earlier success.
        QVERIFY(QDir(h.folder()).removeRecursively());
        QCOMPARE(h.sync({asset(QStringLiteral("a.png"))}), 1);
        QCOMPARE(readFile(h.inFolder(QStringLiteral("a.png"))), QByteArray("a"));
    }

    void unusableFolderGivesNoFiles() {
        Harness h;
        QVERIFY(h.master.isListening());
        h.serve({{QStringLiteral("a.png"), "a"}});
        // An ordinary file where a parent folder is needed: creating a folder below it fails
        // whatever rights the test runs with.
        QVERIFY(writeFile(h.dir.filePath(QStringLiteral("plain-file")), "x"));
        Service::Options options;
        options.cacheFolder = h.dir.filePath(QStringLiteral("plain-file/cache"));
        h.make(options);
        DebugCapture debug;

        QCOMPARE(h.prepare(), std::nullopt);
        QVERIFY(
            debug.containsText(QStringLiteral("[ZelvoMediaCache] Unable to initialize cache directory: ")));
        QCOMPARE(h.sync({asset(QStringLiteral("a.png"))}), 0);
        // With nowhere to store a file, nothing is requested either.
        QCOMPARE(h.master.requestCount(), 0);
        QCOMPARE(h.service->resolveMediaPath(QStringLiteral("https://cdn.example.com/a.png")),
                 QStringLiteral("https://cdn.example.com/a.png"));
        // Lookups still work without a folder; they lead to the master instead of a local copy.
        QCOMPARE(h.service->resolveMediaPath(QStringLiteral("a.png")),
                 h.master.baseUrl().toString() + QStringLiteral("/api/media/a.png"));
    }

    void disposeEndsRunsAndKeepsResolving() {
        Harness h;
        QVERIFY(h.master.isListening());
        h.serve({{QStringLiteral("kept.png"), "kept"}});
        h.make();
        QCOMPARE(h.sync({asset(QStringLiteral("kept.png"))}), 1);

        // This prefix is longer than the "/" used by serve(), so from here on media requests are
        // held without an answer.
        h.master.onPrefix(QStringLiteral("GET"), QStringLiteral("/api/media/")).silence();
        QList<MediaAssetRef> assets;
        for (int i = 1; i <= 6; ++i) assets.append(asset(QStringLiteral("late%1.png").arg(i)));
        auto run = start(h.service->syncManifest(assets));
        // The first group of four is under way and two assets are still waiting, so the disposal
        // meets both kinds.
        QTRY_COMPARE(h.master.heldCount(), 4);
        h.service->dispose();
        // The second call shows that disposing twice does no harm.
        h.service->dispose();
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), 0);
        // One request for kept.png and four from the first group make 5. The second group was
        // never started.
        QCOMPARE(h.master.requestCount(), 5);

        // Taken after the disposal, so any later difference means that the service called its
        // owner again.
        const int baseCalls = h.baseCalls;
        const int headerCalls = h.headerCalls;
        auto again = start(h.service->syncManifest({asset(QStringLiteral("kept.png"))}));
        auto single = start(h.service->downloadAsset(asset(QStringLiteral("kept.png"))));
        QTRY_VERIFY(again.done() && single.done());
        // kept.png lies on disk and would count as available before the disposal. Afterwards no
        // run looks at it, so the count is 0.
        QCOMPARE(again.value(), 0);
        QCOMPARE(single.value(), std::nullopt);
        QCOMPARE(h.prepare(), std::nullopt);

        // Lookups need neither runs nor callbacks, so views can go on asking for pictures they
        // already have.
        QCOMPARE(h.service->resolveMediaPath(QStringLiteral("kept.png")),
                 h.inFolder(QStringLiteral("kept.png")));
        // The last base URL stands in for the owner, which is no longer asked.
        QCOMPARE(h.service->resolveMediaPath(QStringLiteral("new.png")),
                 h.master.baseUrl().toString() + QStringLiteral("/api/media/new.png"));
        QCOMPARE(h.baseCalls, baseCalls);
        QCOMPARE(h.headerCalls, headerCalls);
    }

    // A run still under way when its service is destroyed ends without touching it.
    void destroyedServiceEndsItsRun() {
        Harness h;
        QVERIFY(h.master.isListening());
        h.master.onPrefix(QStringLiteral("GET"), QStringLiteral("/api/media/")).silence();
        h.make();
        // Both downloads are held by the master, so the run is certainly unfinished when the
        // service goes away.
        auto run =
            start(h.service->syncManifest({asset(QStringLiteral("a.png")), asset(QStringLiteral("b.png"))}));
        QTRY_COMPARE(h.master.heldCount(), 2);
        // The run must still complete and report 0 without reading members of the service, which
        // no longer exists at that point.
        h.service.reset();
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMediaCache)
#include "tst_mediacache.moc"
