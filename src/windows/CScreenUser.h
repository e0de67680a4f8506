#ifndef CSCREENUSER_H
#define CSCREENUSER_H

#include <string>
#include <vector>

#include "COperationUser.h"

// The user of the operations on the device's screen: questions and boxes
// are dialogs, checks run under CCheckWindow and operations under
// CProgressWindow, each with its "Stop?" on button B.
//
// An overwrite question is asked from within the progress window's loop, so
// it is drawn over the progress once that shows.
class CScreenUser : public COperationUser
{
public:
    CScreenUser();
    virtual ~CScreenUser();

    virtual int askOverwrite(const std::string& name, const std::vector<std::string>& options);
    virtual bool askSkip(const std::vector<std::string>& lines);
    virtual void showMessage(const std::string& title, const std::vector<std::string>& lines);
    virtual bool follow(CTransferCheck& check);
    virtual bool follow(CArchiveListing& listing);
    virtual void follow(COperation& operation, const std::function<void()>& answerQuestion);

private:
    CScreenUser(const CScreenUser&);
    CScreenUser& operator=(const CScreenUser&);
};

#endif
