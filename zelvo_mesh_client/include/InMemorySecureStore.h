#pragma once

#include "SecureStore.h"

#include <QHash>
#include <QStringList>

#include <chrono>
#include <memory>

// A secure store that keeps its texts in memory, for tests and the demo. It can
// answer on a later turn of the event loop (as a real keychain does) and can be
// told to refuse writes, so that callers' failure paths can be exercised.
//
// Copies share one content: a test keeps a copy to look into what the client
// stored.
class InMemorySecureStore : public SecureStore {
public:
    InMemorySecureStore();

    QCoro::Task<Result> read(const QString &key) override;
    QCoro::Task<Result> write(const QString &key, const QString &value) override;
    QCoro::Task<Result> remove(const QString &key) override;

    // Direct access, without waiting.
    std::optional<QString> value(const QString &key) const;
    void setValue(const QString &key, const QString &value);
    bool contains(const QString &key) const;
    QStringList keys() const;

    // Answers arrive after this delay (0: on the next turn of the loop);
    // none (the default): at once, without suspending the caller.
    void setDelay(std::optional<std::chrono::milliseconds> delay);
    void setFailWrites(bool fail);
    void setFailReads(bool fail);
    // Values longer than this are refused, as a platform keychain refuses
    // what passes its size limit (removals still work); none: no limit.
    void setMaxValueLength(std::optional<qsizetype> length);
    // Number of operations started, to tell that nothing was touched.
    int operationCount() const;

private:
    struct Shared {
        QHash<QString, QString> values;
        std::optional<std::chrono::milliseconds> delay;
        bool failWrites = false;
        bool failReads = false;
        std::optional<qsizetype> maxValueLength;
        int operations = 0;
    };
    QCoro::Task<> waitTurn();

    std::shared_ptr<Shared> _shared;
};
