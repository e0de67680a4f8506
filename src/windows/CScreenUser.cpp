#include "CScreenUser.h"

#include "CCheckWindow.h"
#include "CDialog.h"
#include "CListingWindow.h"
#include "CProgressWindow.h"
#include "SDL_utils.h"

CScreenUser::CScreenUser() {}

CScreenUser::~CScreenUser() {}

int CScreenUser::askOverwrite(const std::string& name, const std::vector<std::string>& options)
{
    return CDialog::ask("Question:", std::vector<std::string>(1, "Overwrite " + name + "?"),
                        options);
}

bool CScreenUser::askSkip(const std::vector<std::string>& lines)
{
    static const char* const kOptions[] = {"Skip them", "Cancel"};
    return CDialog::ask("Question:", lines, std::vector<std::string>(kOptions, kOptions + 2)) == 1;
}

void CScreenUser::showMessage(const std::string& title, const std::vector<std::string>& lines)
{
    CDialog::showMessage(title, lines);
}

bool CScreenUser::follow(CTransferCheck& check)
{
    CCheckWindow window(check);
    return window.execute() == 1;
}

bool CScreenUser::follow(CArchiveListing& listing)
{
    CListingWindow window(listing);
    return window.execute() == 1;
}

void CScreenUser::follow(COperation& operation, const std::function<void()>& answerQuestion)
{
    // The measuring of the disk use shows its notice at once, before du
    // starts; the progress window keeps it on the screen until its own box
    // is due.
    if (operation.getKind() == COperation::T_KIND_DISK_USED)
        SDL_utils::pleaseWait();
    CProgressWindow window(operation, answerQuestion);
    window.execute();
}
