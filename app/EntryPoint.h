#pragma once

// What the entry point does around the application object, kept out of main() so that the
// tests can run the same steps.
namespace EntryPoint {

// The web engine's GPU process is a frequent source of crashes on desktops with broken
// drivers, so it is switched off unless the user set QTWEBENGINE_CHROMIUM_FLAGS, even to nothing.
void applyChromiumFlagsDefault();

// The bundle that must be there before the application object: the small pictures of the
// start-up itself.
void registerMainResources();

// The bundles the windows need, registered once start-up has gone well.
void registerRemainingResources();

}  // namespace EntryPoint
