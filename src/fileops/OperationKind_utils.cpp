/*
 * Answers, for each COperation kind, what its command starts with, whether items share a command,
 * what progress counts, and whether an item is done after its command failed. isDoneAfterFailure
 * checks the file system through File_utils and CTreeWalk.
 */
#include "OperationKind_utils.h"

#include "CTreeWalk.h"
#include "File_utils.h"

bool OperationKind_utils::isTransfer(const COperation::T_KIND kind)
{
    return kind == COperation::T_KIND_COPY || kind == COperation::T_KIND_MOVE;
}

bool OperationKind_utils::isGrouped(const COperation::T_KIND kind)
{
    return kind != COperation::T_KIND_RENAME && kind != COperation::T_KIND_MKDIR;
}

COperation::T_UNIT OperationKind_utils::unitOf(const COperation::T_KIND kind)
{
    // Extraction counts bytes like copy and move, and delete counts entries. Every other kind
    // counts nothing.
    if (isTransfer(kind) || kind == COperation::T_KIND_EXTRACT)
        return COperation::T_UNIT_BYTES;
    return kind == COperation::T_KIND_DELETE ? COperation::T_UNIT_ENTRIES : COperation::T_UNIT_NONE;
}

std::string OperationKind_utils::commandWords(const COperation::T_KIND kind,
                                              const std::vector<std::string>& paths,
                                              const CCommandPlan::T_LIMITS& limits)
{
    switch (kind)
    {
    case COperation::T_KIND_COPY:
        return "\\cp -r --";
    case COperation::T_KIND_MOVE:
    case COperation::T_KIND_RENAME:
        return "\\mv --";
    case COperation::T_KIND_DELETE:
        return "\\rm -rf --";
    case COperation::T_KIND_MKDIR:
        return "\\mkdir -p --";
    case COperation::T_KIND_DISK_USED:
    default:
    {
        // One command gives du's own total; several give kilobytes to add.
        const CCommandPlan::T_COMMAND all = CCommandPlan::next(
            "du -csh --", paths, 0, std::string(), limits, [](std::size_t) { return true; });
        return all.end == paths.size() ? "du -csh --" : "du -csk --";
    }
    }
}

bool OperationKind_utils::isDoneAfterFailure(const COperation::T_KIND kind, const std::string& path)
{
    switch (kind)
    {
    case COperation::T_KIND_RENAME:
    case COperation::T_KIND_DELETE:
        // Done when the path is gone.
        return !File_utils::entryExists(path);
    case COperation::T_KIND_DISK_USED:
        // du fails for a path that is not there.
        return File_utils::pathExists(path);
    default:
    {
        // Every other kind, make directory among them, is done only when entryOf reads the path
        // and finds a directory.
        CTreeWalk::T_ENTRY entry;
        return CTreeWalk::entryOf(path, entry) && entry.isDir;
    }
    }
}
