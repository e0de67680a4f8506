#include "Operation_utils.h"

#include <sstream>

#include "CDialog.h"
#include "CProgressWindow.h"
#include "File_utils.h"
#include "SDL_utils.h"

namespace
{
// Error lines of the commands shown in the "Error:" box.
const std::size_t kShownErrorLines = 3;

// Asks "Overwrite <name>?" in a centred question box with the given options;
// returns the 1-based option chosen, or -1 when the box is cancelled.
int askOverwrite(const std::string& name, const std::vector<std::string>& options)
{
    CDialog dialog("Question:", 0, 0);
    dialog.addLabel("Overwrite " + name + "?");
    for (std::vector<std::string>::const_iterator it = options.begin(); it != options.end(); ++it)
        dialog.addOption(*it);
    dialog.init();
    return dialog.execute();
}

// Builds and runs a centred message box: title, labels, one "OK" option.
void showMessage(const std::string& title, const std::vector<std::string>& labels)
{
    CDialog dialog(title, 0, 0);
    for (std::vector<std::string>::const_iterator it = labels.begin(); it != labels.end(); ++it)
        dialog.addLabel(*it);
    dialog.addOption("OK");
    dialog.init();
    dialog.execute();
}

// Runs the operation to its end under the progress window, asking the
// overwrite questions of copy and move as they come: "Yes", "Yes to all",
// "No", "Cancel" (cancelling the box counts as "Cancel").
void drive(COperation& operation)
{
    static const char* const kOptions[] = {"Yes", "Yes to all", "No", "Cancel"};
    const std::vector<std::string> options(kOptions, kOptions + 4);
    // The window stays on the stack while a question is asked, so that the
    // question is drawn over the progress once it shows.
    CProgressWindow window(operation);
    while (window.execute() == CProgressWindow::kResultQuestion)
    {
        switch (askOverwrite(operation.getQuestionName(), options))
        {
        case 1:
            operation.answer(COperation::T_ANSWER_YES);
            break;
        case 2:
            operation.answer(COperation::T_ANSWER_YES_TO_ALL);
            break;
        case 3:
            operation.answer(COperation::T_ANSWER_NO);
            break;
        default:
            operation.answer(COperation::T_ANSWER_CANCEL);
            break;
        }
    }
}

void reportErrors(const COperation& operation)
{
    const std::vector<std::string> report = Operation_utils::errorReport(operation);
    if (!report.empty())
        showMessage("Error:", report);
}

void transfer(const COperation::T_KIND kind, const std::vector<std::string>& sources,
              const std::string& destination)
{
    COperation operation(kind, sources, destination);
    // Checks of the whole selection against the destination belong here,
    // before the first overwrite question: return to leave it all undone.
    Operation_utils::run(operation);
}
} // namespace

void Operation_utils::run(COperation& operation)
{
    drive(operation);
    reportErrors(operation);
}

std::vector<std::string> Operation_utils::errorReport(const COperation& operation)
{
    std::vector<std::string> lines;
    if (operation.getNbFailed() == 0)
        return lines;
    std::ostringstream count;
    count << operation.getNbFailed() << " of " << operation.getNbItems() << " items failed";
    lines.push_back(count.str());
    const std::vector<std::string> errors = operation.getErrorLines(kShownErrorLines);
    lines.insert(lines.end(), errors.begin(), errors.end());
    if (operation.removedCutCopies())
        lines.push_back("Cut copies were removed.");
    return lines;
}

void Operation_utils::copyFile(const std::vector<std::string>& sources,
                               const std::string& destination)
{
    transfer(COperation::T_KIND_COPY, sources, destination);
}

void Operation_utils::moveFile(const std::vector<std::string>& sources,
                               const std::string& destination)
{
    transfer(COperation::T_KIND_MOVE, sources, destination);
}

void Operation_utils::renameFile(const std::string& oldPath, const std::string& newPath)
{
    if (File_utils::pathExists(newPath))
    {
        static const char* const kOptions[] = {"Yes", "No"};
        // Only "Yes" goes on: "No" and a cancelled box leave everything as is.
        if (askOverwrite(File_utils::baseName(newPath),
                         std::vector<std::string>(kOptions, kOptions + 2)) != 1)
            return;
    }
    COperation operation(COperation::T_KIND_RENAME, std::vector<std::string>(1, oldPath), newPath);
    run(operation);
}

void Operation_utils::removeFile(const std::vector<std::string>& paths)
{
    COperation operation(COperation::T_KIND_DELETE, paths);
    run(operation);
}

void Operation_utils::makeDirectory(const std::string& path)
{
    COperation operation(COperation::T_KIND_MKDIR, std::vector<std::string>(1, path));
    run(operation);
}

void Operation_utils::diskUsed(const std::vector<std::string>& paths)
{
    // The notice shows at once; the progress window keeps it on the screen
    // until the measuring has lasted long enough to show its own box.
    SDL_utils::pleaseWait();
    COperation operation(COperation::T_KIND_DISK_USED, paths);
    drive(operation);
    if (operation.wasStopped())
        return;
    // du names a path it cannot read and still writes the total; when it
    // wrote none (it could not run), only the failure is shown.
    const std::string total = operation.getDiskUsed();
    if (!total.empty() || operation.getNbFailed() == 0)
        showMessage("Disk used:", File_utils::diskUsedLabels(paths.size(), total));
    reportErrors(operation);
}
