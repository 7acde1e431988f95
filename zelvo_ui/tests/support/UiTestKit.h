#pragma once

// Helpers of the GUI tests: the shared task starter and drain (start a
// coroutine and read its result later, no nested event loop), and a live
// widget found by key.

#include "TestLoop.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace uitest {

using zelvotest::drainEvents;
using zelvotest::start;
using zelvotest::Started;

// The one live, not hidden widget of that key under `root`; null when there
// is none or more than one.
template <typename W = QWidget> W *byKey(const QWidget *root, const QString &key) {
    W *found = nullptr;
    for (W *w : root->findChildren<W *>(key)) {
        if (!w->isVisible()) continue;
        if (found) return nullptr;
        found = w;
    }
    return found;
}

} // namespace uitest
