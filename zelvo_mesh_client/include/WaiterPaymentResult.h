#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The outcome of settling a table from the waiter terminal, as the master (or
// the demo restaurant) reports it. An immutable value.
class WaiterPaymentResult {
public:
    struct Fields {
        bool success = false;
        std::optional<QString> ticketRef{};
        double totalTtc = 0;
        double tipAmount = 0;
        double changeDue = 0;
        QString paymentMethod = QStringLiteral("cash");
        bool printed = false;
        std::optional<QString> printMessage{};
        bool billiardSettled = false;
        double billiardAmount = 0;
        std::optional<QString> tableStatus{};
        std::optional<QString> errorCode{};
        std::optional<QString> message{};

        bool operator==(const Fields &) const = default;
    };

    WaiterPaymentResult() = default;
    explicit WaiterPaymentResult(Fields fields)
        : _f(std::move(fields)) {}

    // Reads the request path's result map. Flags are true only for the
    // boolean true; texts take any value's text form, untrimmed; "error" is
    // never taken as the message. Never throws: an amount that is not a
    // number reads as 0 (numeric text is taken), because the answer of a
    // payment the master has already settled must not turn into a failure.
    static WaiterPaymentResult fromMap(const QJsonObject &map);
    // A refusal: every amount 0, method "cash", only the code and message set.
    static WaiterPaymentResult failure(const std::optional<QString> &errorCode,
                                       const std::optional<QString> &message);

    bool success() const { return _f.success; }
    const std::optional<QString> &ticketRef() const { return _f.ticketRef; }
    double totalTtc() const { return _f.totalTtc; }
    double tipAmount() const { return _f.tipAmount; }
    double changeDue() const { return _f.changeDue; }
    const QString &paymentMethod() const { return _f.paymentMethod; }
    bool printed() const { return _f.printed; }
    const std::optional<QString> &printMessage() const { return _f.printMessage; }
    bool billiardSettled() const { return _f.billiardSettled; }
    double billiardAmount() const { return _f.billiardAmount; }
    const std::optional<QString> &tableStatus() const { return _f.tableStatus; }
    const std::optional<QString> &errorCode() const { return _f.errorCode; }
    const std::optional<QString> &message() const { return _f.message; }

    const Fields &fields() const { return _f; }
    friend bool operator==(const WaiterPaymentResult &, const WaiterPaymentResult &) = default;

private:
    Fields _f;
};
