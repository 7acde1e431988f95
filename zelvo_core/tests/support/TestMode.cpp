// Linked into every test: Qt's standard folders point at its test folders
// before any test runs, so nothing a test writes through them lands in the
// user's own data, settings or cache. Folders a test writes on purpose are
// temporary folders of its own (the kits' stores, the media cache).
#include <QCoreApplication>
#include <QStandardPaths>

namespace {

void useTestFolders() { QStandardPaths::setTestModeEnabled(true); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(useTestFolders)
