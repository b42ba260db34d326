#pragma once
// Menus whose items carry no mnemonic ("Print" under "&File") answer a letter
// as the program's menus always have: the one enabled item whose text begins
// with it is chosen, as its mnemonic would; several are stepped through in
// turn. A letter that is an item's mnemonic stays with that item.

class QMenu;

// From now on for menu (the filter is the menu's child).
void PickItemsByFirstLetter(QMenu *menu);
