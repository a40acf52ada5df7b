#pragma once

// The main window as assistive technology sees it: an application window
// (a frame with its title), not an anonymous filler, so that a screen
// reader names it and knows which window is active. Beside its widgets it
// holds the download announcer's objects.
namespace WindowAccessibility {
// Makes every Varkel answer so; installed once, by the first window.
void install();
}
