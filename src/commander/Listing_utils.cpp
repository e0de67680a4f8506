/*
 * Translates a listing order between its T_ORDER form and three settings keys, and asks the user
 * for a new one. orderOf reads the keys and storeOrder writes them; loadOrder and saveOrder wrap
 * each around a CSettings of their own.
 */
#include "Listing_utils.h"

#include "CDialog.h"
#include "CSettings.h"

namespace
{
// The keys' values in the file, in the order of CFileLister::T_SORT, and
// the options of the "Sort by:" menu, in the same order.
const char* const kSortValues[] = {"name", "extension", "size", "date"};
const char* const kSortOptions[] = {"Name", "Extension", "Size", "Date"};
const int kNbSorts = 4;
} // namespace

CFileLister::T_ORDER Listing_utils::orderOf(const CSettings& settings)
{
    CFileLister::T_ORDER order;
    const std::string sort = settings.get("sort");
    // A value that matches none leaves the sort as T_ORDER starts it; the index found is cast
    // straight to T_SORT, so both tables must keep its order.
    for (int i = 0; i < kNbSorts; ++i)
        if (sort == kSortValues[i])
            order.sort = static_cast<CFileLister::T_SORT>(i);
    order.descending = settings.get("order") == "descending";
    // Any value but "hidden", a missing key included, shows the hidden entries.
    order.showHidden = settings.get("hidden") != "hidden";
    return order;
}

void Listing_utils::storeOrder(const CFileLister::T_ORDER& order, CSettings& settings)
{
    // order.sort indexes the table directly, so it must be one of the four sorts.
    settings.set("sort", kSortValues[order.sort]);
    settings.set("order", order.descending ? "descending" : "ascending");
    settings.set("hidden", order.showHidden ? "shown" : "hidden");
}

CFileLister::T_ORDER Listing_utils::loadOrder()
{
    return orderOf(CSettings());
}

bool Listing_utils::saveOrder(const CFileLister::T_ORDER& order)
{
    // Whatever else the file holds is kept.
    CSettings settings;
    storeOrder(order, settings);
    return settings.save();
}

bool Listing_utils::chooseOrder(CFileLister::T_ORDER& order, const Sint16 y)
{
    int sort = 0;
    {
        CDialog menu("Sort by:", 0, y);
        for (int i = 0; i < kNbSorts; ++i)
            menu.addOption(kSortOptions[i]);
        menu.init();
        menu.setHighlightedIndex(static_cast<Uint32>(order.sort));
        // execute gives the chosen option counted from 1, and less than 1 when the menu is
        // cancelled; each menu lives in its own block, so it is destroyed before the next one
        // opens.
        sort = menu.execute();
    }
    if (sort < 1)
        return false;
    int direction = 0;
    {
        CDialog menu("Order:", 0, y);
        menu.addOption("Ascending");
        menu.addOption("Descending");
        menu.init();
        menu.setHighlightedIndex(order.descending ? 1 : 0);
        direction = menu.execute();
    }
    if (direction < 1)
        return false;
    // Choosing "Size" gives 3, which becomes the T_SORT of index 2.
    order.sort = static_cast<CFileLister::T_SORT>(sort - 1);
    order.descending = direction == 2;
    return true;
}

std::string Listing_utils::hiddenOption(const CFileLister::T_ORDER& order)
{
    return order.showHidden ? "Hide hidden files" : "Show hidden files";
}
