// The client's own media cache in a temporary folder: a manifest pushed by the master is downloaded from
// the fake master with the client's headers, the client notifies once when the files arrived, and
// resolveMediaPath finds the local copy; manifests without a usable entry start nothing.
#include "FakeMasterAnswers.h"
#include "SatelliteClientTestKit.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace testkit;
using Client = ZelvoSatelliteClient;

namespace {

const QByteArray picture = QByteArrayLiteral("\x89PNG picture bytes");

QJsonObject asset(const QString &filename, const QString &originalPath = {}) {
    return QJsonObject{
        {"filename", filename},
        {"sha256",
         QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex())},
        {"size_bytes", picture.size()},
        {"relative_url", QStringLiteral("/api/media/") + filename},
        {"original_path", originalPath},
    };
}

} // namespace

class TestClientMedia : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { drainEvents(); }

    void manifestIsSyncedWithOneNotification() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        master.on("GET", "/api/media/plat.png").reply(FakeReply::bytes(200, picture, "image/png"));
        Stores stores;
        Client client(stores.ownParts());
        const auto init = start(client.init());
        QTRY_VERIFY(init.done());
        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value());
        QVERIFY(QFileInfo(stores.dir.filePath(QStringLiteral("media"))).isDir());

        QSignalSpy changed(&client, &Client::changed);
        master.push(QStringLiteral("VISUAL_IDENTITY_UPDATED"),
                    QJsonObject{{"brand_name", "Brasserie"},
                                {"media_manifest", QJsonArray{asset("plat.png", "/images/plat.png")}}});
        QTRY_COMPARE(master.requestCount("GET", "/api/media/plat.png"), 1);
        // The event's notification, then the one of the files that arrived.
        QTRY_COMPARE(changed.count(), 2);
        drainEvents();
        QCOMPARE(changed.count(), 2);
        const FakeRequest download = master.lastRequest("GET", "/api/media/plat.png");
        QVERIFY(!download.bearerToken().isEmpty());
        QCOMPARE(download.bearerToken(), LinkTestAccess(client).session().leaseToken().value_or(QString()));
        QVERIFY(!download.hasHeader("Content-Type"));

        const std::optional<QString> local = client.resolveMediaPath(QStringLiteral("/images/plat.png"));
        QVERIFY(local);
        QCOMPARE(QFileInfo(*local).absolutePath(),
                 QFileInfo(stores.dir.filePath(QStringLiteral("media"))).absoluteFilePath());
        QCOMPARE(client.resolveMediaPath(QStringLiteral("plat.png")), local);

        // A copy already there with the right digest is not fetched again; it
        // counts as available, so the views are told again.
        master.push(QStringLiteral("VISUAL_IDENTITY_UPDATED"),
                    QJsonObject{{"media_manifest", QJsonArray{asset("plat.png")}}});
        QTRY_COMPARE(changed.count(), 4);
        QCOMPARE(master.requestCount("GET", "/api/media/plat.png"), 1);
    }

    // Entries naming no file, or no master to fetch from: nothing starts.
    void unusableManifestStartsNothing() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        Stores stores;
        Client client(stores.ownParts());
        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value());
        QSignalSpy changed(&client, &Client::changed);
        master.push(QStringLiteral("VISUAL_IDENTITY_UPDATED"),
                    QJsonObject{{"media_manifest", QJsonArray{asset(QStringLiteral("  ")), 7, "x"}}});
        QTRY_COMPARE(changed.count(), 1);
        drainEvents();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(master.requestCount(), 1); // the authentication only
        QVERIFY(!client.resolveMediaPath(QStringLiteral("   ")));
    }
};

QTEST_GUILESS_MAIN(TestClientMedia)
#include "tst_clientmedia.moc"
