#ifndef TRANSFERCHECKRUN_H
#define TRANSFERCHECKRUN_H

#include <string>
#include <vector>

#include "Check_utils.h"

// The checks before a copy or move, run to their end in one go, for tests
// that look at their result (the program runs them a little at a time,
// CTransferCheck).
namespace TransferCheckRun
{
// Against the destination's own file system, or given facts of it.
Check_utils::T_TRANSFER checkTransfer(const std::vector<std::string>& sources,
                                      const std::string& destination, const bool move);
Check_utils::T_TRANSFER checkTransfer(const std::vector<std::string>& sources,
                                      const std::string& destination, const bool move,
                                      const Check_utils::T_FS& destinationFs);
} // namespace TransferCheckRun

#endif
