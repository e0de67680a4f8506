#ifndef CEXTRACTION_H
#define CEXTRACTION_H

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "Archive_utils.h"

class COperationResult;
class CTargetSnapshot;

// What an extraction (COperation::T_KIND_EXTRACT) needs beyond a copy: the
// command that fills the temporary folder from the archive, and, once it
// has, which of the entries it made get their final names. An entry whose
// name is taken in the destination is placed (merged into a folder of the
// same name, as a copy is) only when the user answered "Yes" for that
// name; one answered "No" stays out quietly, and one that was never asked
// about (a listing that could not show the name) stays out and is named.
class CExtraction
{
public:
    CExtraction();
    CExtraction(const Archive_utils::T_FORMAT format, const std::string& archive,
                const std::set<std::string>& replaced, const std::set<std::string>& kept);

    std::string commandLine(const std::string& folder) const;
    // The temporary folder could not be made: the archive fails.
    void noFolder(const std::string& destination, COperationResult& result) const;

    // Adds the entries of the filled folder that go to the destination
    // (targets, with their indexes in whole) and what stays out to result.
    void addTargets(const std::string& folder, const std::string& destination,
                    CTargetSnapshot& targets, std::vector<std::size_t>& whole,
                    COperationResult& result) const;

private:
    Archive_utils::T_FORMAT m_format;
    std::string m_archive;
    std::set<std::string> m_replaced;
    std::set<std::string> m_kept;
};

#endif
