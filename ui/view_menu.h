#pragma once
// The view window's context menu, entry by entry in the order it shows them:
// the text, the shortcut (as Qt writes it; "" for none) and what the entry
// does. --help, and so the manual page, lists the menu from here, and a test
// holds the window's own menu to it.
//
//   for (const TMenuEntry& e : ViewMenu()) std::printf("%s %s\n", e.Text, e.Shortcut);
#include <span>

struct TMenuEntry {
    const char* Text;
    const char* Shortcut;
    const char* Help;
};

std::span<const TMenuEntry> ViewMenu();
