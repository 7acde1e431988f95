#pragma once

#include "SecureStore.h"

#include <chrono>

// The app's secure store: the platform keychain through QtKeychain, under one
// service name. Never falls back to a plain file when the keychain is missing
// (the operation fails instead).
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("zelvo_waiter"),
                                 std::chrono::milliseconds deadline = std::chrono::seconds(10));

    QCoro::Task<Result> read(const QString &key) override;
    QCoro::Task<Result> write(const QString &key, const QString &value) override;
    QCoro::Task<Result> remove(const QString &key) override;

private:
    QString _service;
    std::chrono::milliseconds _deadline;
};
