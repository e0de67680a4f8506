#ifndef CSETTINGS_H
#define CSETTINGS_H

#include <map>
#include <string>

// The few choices the program keeps from one start to the next, in a small
// text file beside the program ("commander.cfg" in the folder of the
// program's file): one "key=value" per line.
//
// Reading never fails: a missing or unreadable file gives no values, and a
// line that is not "key=value" is passed over; whoever asks for a value
// checks it and takes its default for anything else. Writing replaces the
// whole file in one step (a temporary file in the same folder, written to
// the device, renamed over the old one), so that a power cut leaves either
// the old file or the new one. A file that cannot be written is reported
// on the standard error stream only.
class CSettings
{
public:
    static const char kFileName[];

    // The folder of the file: the program's own folder, or the one given
    // here (the tests give a temporary folder); empty gives the program's
    // folder back.
    static void setFolder(const std::string& folder);
    static std::string getFolder();

    // Reads the file of the folder.
    CSettings();

    // The value of a key; empty when the file does not have it.
    std::string get(const std::string& key) const;
    void set(const std::string& key, const std::string& value);

    // Writes every value to the file; false when it cannot be written.
    bool save() const;

private:
    // Reads "key=value" lines of text into the values.
    void parse(const std::string& text);

    std::map<std::string, std::string> m_values;
};

#endif
