#pragma once

#include <chrono>

class QMenu;

// The window's context menus as assistive technology sees them. Qt shows a
// popup menu to the desktop's accessibility bus as a child of the
// application that the application does not list, which a screen reader
// takes for an object already gone: it does not follow the focus onto the
// menu, and hears its items as if they belonged to no window. Here a menu
// sits in a popup window of its own, as the desktop's other toolkits show
// their popup menus: the application, the popup window, the menu, its
// items.
namespace MenuAccessibility {
// How long after the menu the focus is told again on its active item: a
// screen reader keeps only the last of several focus changes that reach it
// at once, and would not say the menu that opened.
inline constexpr std::chrono::milliseconds kItemAfterMenu{250};

// Makes `menu` answer so; call it right after making the menu.
void prepare(QMenu &menu);

// Tells that `menu`, just shown with its first item active, has the
// focus, and then, kItemAfterMenu later, that its active item has it.
void tellOpened(QMenu &menu);
}
