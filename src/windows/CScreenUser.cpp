#include "CScreenUser.h"

#include "CCheckWindow.h"
#include "CDialog.h"
#include "CProgressWindow.h"
#include "SDL_utils.h"

CScreenUser::CScreenUser() : m_followed(NULL) {}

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

COperation::T_STATE CScreenUser::follow(COperation& operation)
{
    if (m_followed != &operation)
    {
        m_progress.reset();
        // The measuring of the disk use shows its notice at once, before du
        // starts; the progress window keeps it on the screen until its own
        // box is due.
        if (operation.getKind() == COperation::T_KIND_DISK_USED)
            SDL_utils::pleaseWait();
        m_progress.reset(new CProgressWindow(operation));
        m_followed = &operation;
    }
    m_progress->execute();
    const COperation::T_STATE state = operation.getState();
    if (state == COperation::T_STATE_DONE)
    {
        m_progress.reset();
        m_followed = NULL;
    }
    return state;
}
