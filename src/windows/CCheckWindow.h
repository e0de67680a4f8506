#ifndef CCHECKWINDOW_H
#define CCHECKWINDOW_H

#include "CStepWindow.h"
#include "CTransferCheck.h"

// The checks before a copy or move, driven frame by frame: "Checking" with
// the number of entries looked at and the selected entry being looked at.
// A stop ends the check unfinished.
class CCheckWindow : public CStepWindow
{
public:
    explicit CCheckWindow(CTransferCheck& check);

private:
    virtual bool step(const unsigned int ms);
    virtual std::string getTitle() const;
    virtual std::string getLine(const int line) const;

    CTransferCheck& m_check;
};

#endif
