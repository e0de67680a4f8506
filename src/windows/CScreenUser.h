#ifndef CSCREENUSER_H
#define CSCREENUSER_H

#include <memory>
#include <string>
#include <vector>

#include "COperationUser.h"

class CProgressWindow;

// The user of the operations on the device's screen: questions and boxes
// are dialogs, checks run under CCheckWindow and operations under
// CProgressWindow, each with its "Stop?" on button B.
//
// The progress window of an operation stays on the window stack from the
// first follow() until the operation is done, so that an overwrite question
// is drawn over the progress once it shows. The object must therefore be
// destroyed in the order of the window stack, like a window.
class CScreenUser : public COperationUser
{
public:
    CScreenUser();
    virtual ~CScreenUser();

    virtual int askOverwrite(const std::string& name, const std::vector<std::string>& options);
    virtual bool askSkip(const std::vector<std::string>& lines);
    virtual void showMessage(const std::string& title, const std::vector<std::string>& lines);
    virtual bool follow(CTransferCheck& check);
    virtual COperation::T_STATE follow(COperation& operation);

private:
    CScreenUser(const CScreenUser&);
    CScreenUser& operator=(const CScreenUser&);

    // The window of the operation being followed, and that operation.
    std::unique_ptr<CProgressWindow> m_progress;
    const COperation* m_followed;
};

#endif
