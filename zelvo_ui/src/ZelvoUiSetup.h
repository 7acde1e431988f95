#pragma once

// Application-wide set-up of the visual kit, once, before the first window:
// the Fusion style everywhere, the bundled fonts, and the kit's font as the
// application font.
namespace ZelvoUiSetup {

void prepareApplication();

} // namespace ZelvoUiSetup
