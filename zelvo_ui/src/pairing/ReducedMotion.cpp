/*
 * Holds one process-wide flag and signals its listeners only on real changes.
 */
#include "ReducedMotion.h"

ReducedMotion &ReducedMotion::instance() {
    static ReducedMotion motion;
    return motion;
}

void ReducedMotion::setAnimationsDisabled(bool disabled) {
    if (_disabled == disabled) return;
    _disabled = disabled;
    emit changed();
}
