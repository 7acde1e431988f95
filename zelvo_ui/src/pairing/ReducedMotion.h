#pragma once

#include <QObject>

// The platform's accessibility setting that asks to disable animations, as
// the pairing screen reads it. Qt 6.4 exposes no such setting, so it starts
// off and the app (or a test) sets it; every listener follows a change at once.
class ReducedMotion : public QObject {
    Q_OBJECT
public:
    static ReducedMotion &instance();

    bool animationsDisabled() const { return _disabled; }
    void setAnimationsDisabled(bool disabled);

signals:
    void changed();

private:
    ReducedMotion() = default;
    bool _disabled = false;
};
