/*
 * Extracts an archive into a directory through an outside tool, after checks made before anything
 * is written. The archive's kind comes from its name, the tool is looked up through the shell, and
 * the listing is read by a job the user follows and may stop, then parsed. The listing's top-level
 * names are matched against the destination's entries, the listing is checked, and the user
 * answers once for each entry that would be replaced. The answers go into a CExtraction carried by
 * an extract operation, which Operation_utils::run performs; each refusal ends in a message box
 * with nothing extracted.
 */
#include "Extract_utils.h"

#include <iostream>
#include <set>
#include <sstream>

#include "Archive_utils.h"
#include "CArchiveListing.h"
#include "CCommandJob.h"
#include "CExtraction.h"
#include "Check_utils.h"
#include "Operation_utils.h"

namespace
{
// Lines of a tool's own words shown in a box.
const std::size_t kShownLines = 3;

// True when the shell's `command -v` finds the tool, after waiting for that job to end; false as
// well when the job cannot start.
bool toolFound(const std::string& tool)
{
    CCommandJob job;
    if (!job.start("command -v " + tool, true))
        return false;
    job.wait();
    return job.succeeded();
}

// The first lines the job wrote on its standard error, or how it ended.
std::vector<std::string> toolWords(const CCommandJob& job)
{
    std::vector<std::string> lines;
    std::istringstream text(job.getErrorText());
    std::string line;
    // Blank lines are skipped and do not count toward the three shown.
    while (lines.size() < kShownLines && std::getline(text, line))
    {
        if (!line.empty())
            lines.push_back(line);
    }
    // A tool that wrote nothing on its error stream is described by its exit status, so the box
    // never shows only its first line.
    if (lines.empty())
    {
        std::ostringstream status;
        status << "exit status " << job.getExitStatus();
        lines.push_back(status.str());
    }
    return lines;
}

// The box's lines: the given line first, then the rest in order, e.g. "Cannot read a.zip:"
// followed by up to three lines of the tool's error.
std::vector<std::string> labels(const std::string& first, const std::vector<std::string>& rest)
{
    std::vector<std::string> lines(1, first);
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

// Reads the listing; false, after the box that says why, when it cannot.
bool readListing(COperationUser& user, const Archive_utils::T_FORMAT format,
                 const std::string& archive, CFileSystem& fileSystem,
                 Archive_utils::T_LISTING& listing)
{
    const std::string cannotRead = "Cannot read " + File_utils::baseName(archive) + ":";
    CArchiveListing reading(format, archive, fileSystem);
    // A stopped listing says nothing.
    if (!user.follow(reading))
        return false;
    // A failed tool is reported in its own words; output from a successful run that cannot be
    // parsed gets a line of its own.
    if (!reading.succeeded())
    {
        user.showMessage("Error:", labels(cannotRead, toolWords(reading.getJob())));
        return false;
    }
    if (!Archive_utils::parseListing(format, reading.getJob().getOutput(), listing))
    {
        user.showMessage("Error:", {cannotRead, "Its listing is not understood."});
        return false;
    }
    return true;
}

// The checks on the listing before anything is written; false, after the
// box that says why, when the archive may not be extracted there.
bool approve(COperationUser& user, const std::string& archive, const std::string& destination,
             const Archive_utils::T_LISTING& listing, const std::vector<std::string>& existing,
             const bool replacing, CFileSystem& fileSystem)
{
    const std::string cannot = "Cannot extract " + File_utils::baseName(archive) + ":";
    std::string entry;
    // An unsafe entry is refused before the other checks, with the entry and the reason in the box
    // and the archive's path on standard error.
    const std::string why = Archive_utils::unsafeEntry(listing, entry);
    if (!why.empty())
    {
        std::cerr << "Extract_utils::extract: unsafe entry " << entry << " in " << archive
                  << std::endl;
        user.showMessage("Error:", {cannot, entry, why});
        return false;
    }
    if (listing.entries.empty())
    {
        user.showMessage("Error:", {cannot, "It is empty."});
        return false;
    }
    const Check_utils::T_FS fs = fileSystem.fileSystemOf(destination);
    // FAT checks run only when the destination's file system is FAT; they weigh the listing's
    // names against the existing entries.
    if (fs.fat)
    {
        const std::vector<std::string> findings = Archive_utils::fatFindings(listing, existing);
        if (!findings.empty())
        {
            user.showMessage("Error:", labels(cannot, Check_utils::findingsLabels(findings, true)));
            return false;
        }
    }
    // The space needed depends on the destination's block size; when the file system's figures are
    // not valid, the space check is skipped.
    const File_utils::T_SIZE needed = Archive_utils::neededBytes(listing, fs.blockSize);
    if (fs.valid && needed > fs.freeBytes)
    {
        user.showMessage("Error:", Check_utils::spaceLabels(needed, fs.freeBytes, replacing));
        return false;
    }
    return true;
}
} // namespace

bool Extract_utils::isArchive(const std::string& name)
{
    return Archive_utils::formatOf(name) != Archive_utils::T_FORMAT_NONE;
}

void Extract_utils::extract(COperationUser& user, const std::string& archive,
                            const std::string& destination, CFileSystem& fileSystem)
{
    const Archive_utils::T_FORMAT format = Archive_utils::formatOf(archive);
    // A name of no known kind returns without a box.
    if (format == Archive_utils::T_FORMAT_NONE)
        return;
    const std::string tool = Archive_utils::toolOf(format);
    if (!toolFound(tool))
    {
        user.showMessage("Error:", {"Cannot find " + tool + "!"});
        return;
    }
    Archive_utils::T_LISTING listing;
    if (!readListing(user, format, archive, fileSystem, listing))
        return;
    // The entries of the destination that top-level names of the archive
    // would replace.
    std::vector<std::string> existing;
    std::vector<std::string> taken;
    const std::vector<Check_utils::T_ENTRY> entries = Check_utils::readFolder(destination);
    const std::vector<std::string> names = Archive_utils::topNames(listing);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < entries.size(); ++i)
        existing.push_back(entries[i].name);
    // Each existing entry goes into taken at most once, even when several top-level names may
    // match it, so it is asked about once; mayBe, given the listing's masked flag, decides whether
    // a name may match.
    for (std::size_t n = 0; n < names.size(); ++n)
    {
        for (std::size_t i = 0; i < existing.size(); ++i)
        {
            if (Archive_utils::mayBe(names[n], existing[i], listing.masked) &&
                seen.insert(existing[i]).second)
                taken.push_back(existing[i]);
        }
    }
    // A non-empty taken list means the extraction replaces entries, which the space message is
    // told.
    if (!approve(user, archive, destination, listing, existing, !taken.empty(), fileSystem))
        return;
    // The questions of a copy, for each name taken.
    static const char* const kOptions[] = {"Yes", "Yes to all", "No", "Cancel"};
    const std::vector<std::string> options(kOptions, kOptions + 4);
    std::set<std::string> replaced;
    std::set<std::string> kept;
    bool ask = true;
    // Answer 1 replaces this entry; 2 replaces it and every later one without asking; 3 keeps the
    // existing entry; any other answer ends with nothing extracted.
    for (std::size_t i = 0; i < taken.size(); ++i)
    {
        const int answer = ask ? user.askOverwrite(taken[i], options) : 1;
        if (answer == 2)
            ask = false;
        else if (answer == 3)
        {
            kept.insert(taken[i]);
            continue;
        }
        else if (answer != 1)
            return;
        replaced.insert(taken[i]);
    }
    COperation operation(COperation::T_KIND_EXTRACT, std::vector<std::string>(1, archive),
                         destination, fileSystem);
    operation.setExtraction(CExtraction(format, archive, replaced, kept));
    // The archive is the only source; its totals come from the listing's total size and entry
    // count, not from the archive file.
    operation.setSourceTotals(std::vector<File_utils::T_SIZE>(1, listing.total),
                              std::vector<File_utils::T_SIZE>(1, listing.entries.size()));
    Operation_utils::run(user, operation);
}
