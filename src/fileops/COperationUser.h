#ifndef COPERATIONUSER_H
#define COPERATIONUSER_H

#include <functional>
#include <string>
#include <vector>

#include "CArchiveListing.h"
#include "COperation.h"
#include "CTransferCheck.h"

// The person an operation talks to: the questions it asks, the boxes it
// shows and the progress it lets them follow (and stop). The flows of
// Operation_utils say what is asked and when; an implementation says how:
// on the screen (CScreenUser) or, in the tests, from a script that keeps
// every question as text.
class COperationUser
{
public:
    virtual ~COperationUser();

    // "Overwrite <name>?" with the options; the 1-based option chosen, or -1
    // when the question is cancelled.
    virtual int askOverwrite(const std::string& name, const std::vector<std::string>& options) = 0;

    // The lines of a question whose answers are "Skip them" and "Cancel";
    // true for "Skip them".
    virtual bool askSkip(const std::vector<std::string>& lines) = 0;

    // A box with a title, its lines and "OK".
    virtual void showMessage(const std::string& title, const std::vector<std::string>& lines) = 0;

    // Runs the checks before a copy or move to their end while the user may
    // follow and stop them; false when the user stopped them.
    virtual bool follow(CTransferCheck& check) = 0;

    // Reads an archive's listing to its end while the user may follow and
    // stop it; false when the user stopped it.
    virtual bool follow(CArchiveListing& listing) = 0;

    // Runs the operation to its end while the user follows its progress and
    // may stop it. Whenever it waits for the answer to an overwrite question,
    // answerQuestion is called, which asks it and answers the operation; the
    // progress goes on afterwards.
    virtual void follow(COperation& operation, const std::function<void()>& answerQuestion) = 0;
};

#endif
