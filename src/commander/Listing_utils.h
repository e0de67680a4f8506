#ifndef LISTING_UTILS_H
#define LISTING_UTILS_H

#include <SDL.h>
#include <string>

#include "CFileLister.h"

class CSettings;

// The order of the panels' listings as the user chooses it in the system
// menu, and as it is kept in the settings file:
//   sort=name|extension|size|date
//   order=ascending|descending
//   hidden=shown|hidden
// A key that is missing or has another value gives its default.
namespace Listing_utils
{
CFileLister::T_ORDER orderOf(const CSettings& settings);
void storeOrder(const CFileLister::T_ORDER& order, CSettings& settings);

// The order kept in the settings file, and keeping one there; false when
// the file cannot be written (the order then lasts until the program ends).
CFileLister::T_ORDER loadOrder();
bool saveOrder(const CFileLister::T_ORDER& order);

// Asks for the key ("Sort by:") and then the direction ("Order:"), each
// menu opened on the current choice and placed to face the row at y;
// false, the order unchanged, when either is cancelled.
bool chooseOrder(CFileLister::T_ORDER& order, const Sint16 y);

// The system menu's option that shows or hides the hidden entries: what
// choosing it will do.
std::string hiddenOption(const CFileLister::T_ORDER& order);
} // namespace Listing_utils

#endif
