/*
 * Holds the format, the archive path and the user's answers, and builds the extraction line
 * through Archive_utils. Once the command has filled the temporary folder, it sorts the entries
 * that readFolder lists into those to place and those to leave out.
 */
#include "CExtraction.h"

#include "COperationResult.h"
#include "CTargetSnapshot.h"
#include "Check_utils.h"

CExtraction::CExtraction() : m_format(Archive_utils::T_FORMAT_NONE) {}

CExtraction::CExtraction(const Archive_utils::T_FORMAT format, const std::string& archive,
                         const std::set<std::string>& replaced, const std::set<std::string>& kept)
    : m_format(format), m_archive(archive), m_replaced(replaced), m_kept(kept)
{
}

std::string CExtraction::commandLine(const std::string& folder) const
{
    return Archive_utils::extractLine(m_format, m_archive, folder);
}

void CExtraction::noFolder(const std::string& destination, COperationResult& result) const
{
    result.addError("Cannot make a temporary folder in " + destination);
    result.addFailed(1);
}

void CExtraction::addTargets(const std::string& folder, const std::string& destination,
                             CTargetSnapshot& targets, std::vector<std::size_t>& whole,
                             COperationResult& result) const
{
    targets.clear();
    whole.clear();
    const std::vector<Check_utils::T_ENTRY> entries = Check_utils::readFolder(folder);
    std::size_t nbLeft = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const std::string& name = entries[i].name;
        const std::string final = File_utils::targetPath(destination, name);
        if (File_utils::entryExists(final) && m_replaced.count(name) == 0)
        {
            // Never replaced without the user's "Yes".
            if (m_kept.count(name) == 0)
            {
                result.addError(name + " not replaced (it is there)");
                ++nbLeft;
            }
            continue;
        }
        // whole gets the index this entry will have in targets, so every placed entry counts as
        // whole: three placed entries give indexes 0, 1 and 2.
        whole.push_back(whole.size());
        targets.add(final, File_utils::targetPath(folder, name));
    }
    // However many names stay out, the archive counts only once as failed.
    if (nbLeft != 0)
        result.addFailed(1);
}
