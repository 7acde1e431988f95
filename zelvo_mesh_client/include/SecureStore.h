#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The platform's credential store: texts kept under keys, out of the plain
// preference file. The lease token and the offline outbox live here.
//
// Every operation reports its outcome instead of throwing. An absent key is a
// success without a value. Error texts never carry the stored value.
class SecureStore {
public:
    struct Result {
        bool ok = true;
        std::optional<QString> value; // read only: none when the key is absent
        QString error;                // set when !ok

        static Result success(std::optional<QString> v = std::nullopt) { return {true, std::move(v), {}}; }
        static Result failure(const QString &e) { return {false, std::nullopt, e}; }
    };

    virtual ~SecureStore() = default;

    virtual QCoro::Task<Result> read(const QString &key) = 0;
    virtual QCoro::Task<Result> write(const QString &key, const QString &value) = 0;
    virtual QCoro::Task<Result> remove(const QString &key) = 0;
};
