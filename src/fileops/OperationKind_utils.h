#ifndef OPERATIONKIND_UTILS_H
#define OPERATIONKIND_UTILS_H

#include <string>
#include <vector>

#include "CCommandPlan.h"
#include "COperation.h"

// What each kind of COperation runs and counts: its command words, whether
// its items share a command, what its progress counts, and when an item of
// a failed command is done all the same.
namespace OperationKind_utils
{
// Copy and move: items go into the destination, with the overwrite
// question.
bool isTransfer(const COperation::T_KIND kind);

// Consecutive items share one command (all kinds but rename and make
// directory).
bool isGrouped(const COperation::T_KIND kind);

// Bytes for copy, move and extraction, entries for delete, nothing worth
// counting for the others.
COperation::T_UNIT unitOf(const COperation::T_KIND kind);

// The words before the operands: "\cp -r --", "\mv --", "\rm -rf --",
// "\mkdir -p --"; for disk used "du -csh --" when all the paths fit in one
// command within the limits (du's own total), else "du -csk --" (kilobytes
// to add up).
std::string commandWords(const COperation::T_KIND kind, const std::vector<std::string>& paths,
                         const CCommandPlan::T_LIMITS& limits);

// After its command failed, the item at path is done all the same: a
// rename or delete whose path is gone, a disk use whose path is there (du
// fails for one that is not), a directory that was made.
bool isDoneAfterFailure(const COperation::T_KIND kind, const std::string& path);
} // namespace OperationKind_utils

#endif
