#ifndef CLISTINGWINDOW_H
#define CLISTINGWINDOW_H

#include "CArchiveListing.h"
#include "CStepWindow.h"

// An archive's listing, read frame by frame: "Reading" with the archive's
// name and the lines listed so far. A stop ends the tool.
class CListingWindow : public CStepWindow
{
public:
    explicit CListingWindow(CArchiveListing& listing);

private:
    virtual bool step(const unsigned int ms);
    virtual std::string getTitle() const;
    virtual std::string getLine(const int line) const;
    virtual void stopWork();

    CArchiveListing& m_listing;
};

#endif
