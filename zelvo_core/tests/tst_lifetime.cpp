// The one lifetime rule: a guard says an object is gone once it was destroyed
// or (a Disposable) disposed, and tells the two apart for an object that keeps
// its own books while disposed; dispose() ends things once.
#include "utils/Lifetime.h"

#include <QObject>
#include <QTest>

#include <memory>

namespace {

class Part : public QObject, public Disposable {
public:
    int ends = 0;
    void dispose() {
        if (!markDisposed()) return;
        ++ends;
    }
};

} // namespace

class TestLifetime : public QObject {
    Q_OBJECT
private slots:
    void aDisposableIsGoneOnceDisposedAndDestroyedOnlyOnceDeleted() {
        auto part = std::make_unique<Part>();
        const LifetimeGuard guard(part.get());
        QVERIFY(!guard.gone());
        QVERIFY(!guard.destroyed());
        QCOMPARE(&*guard, part.get());

        part->dispose();
        part->dispose();
        QCOMPARE(part->ends, 1);
        QVERIFY(part->isDisposed());
        QVERIFY(guard.gone());
        QVERIFY(!guard.destroyed());

        part.reset();
        QVERIFY(guard.gone());
        QVERIFY(guard.destroyed());
    }

    void aPlainObjectIsGoneOnceDeleted() {
        auto object = std::make_unique<QObject>();
        const LifetimeGuard guard(object.get());
        QVERIFY(!guard.gone());
        object.reset();
        QVERIFY(guard.gone());
        QVERIFY(guard.destroyed());
    }

    // A guard taken while the object is being destroyed (its base's
    // destructor clears the guards first) already reads gone.
    void childrenDeletedWithTheirParentSeeItGone() {
        auto parent = std::make_unique<QObject>();
        auto *child = new QObject(parent.get());
        bool parentGoneForTheChild = false;
        const LifetimeGuard guard(parent.get());
        QObject::connect(child, &QObject::destroyed, [&] { parentGoneForTheChild = guard.gone(); });
        parent.reset();
        QVERIFY(parentGoneForTheChild);
    }
};

QTEST_GUILESS_MAIN(TestLifetime)
#include "tst_lifetime.moc"
