/*
 * Runs a CTransferCheck synchronously through finish and returns its result. The three-argument
 * form asks Check_utils for the destination's file system and passes it to the four-argument form.
 */
#include "TransferCheckRun.h"

#include "CTransferCheck.h"

Check_utils::T_TRANSFER TransferCheckRun::checkTransfer(const std::vector<std::string>& sources,
                                                        const std::string& destination,
                                                        const bool move)
{
    return checkTransfer(sources, destination, move, Check_utils::fileSystemOf(destination));
}

Check_utils::T_TRANSFER TransferCheckRun::checkTransfer(const std::vector<std::string>& sources,
                                                        const std::string& destination,
                                                        const bool move,
                                                        const Check_utils::T_FS& destinationFs)
{
    // The check is built, run to its end and read within this call.
    CTransferCheck check(sources, destination, move, destinationFs);
    check.finish();
    return check.getResult();
}
