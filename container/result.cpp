/*
 * Builds the results of input/output errors and short writes, and turns results into words. A
 * result keeps codes and untranslated messages; translation waits for resultText() or
 * shownMessage(), which recognises an engine message by comparing its text.
 */
#include "container/result.h"

#include "container/messages.h"
#include "host/io_error.h"
#include "text/text.h"

namespace dromlet {

// The message stays empty, since resultText() words the error from its code; a code of 0 would
// make isIoError() false and the text empty.
Result Result::failed(const host::IoError& error)
{
    Result result = of(Outcome::Failed);
    result.ioError = error.code();
    result.systemNumber = error.systemNumber();
    result.path = error.path();
    return result;
}

Result Result::writeFailed(std::string path)
{
    return failedAt(messages::kWriteError, std::move(path), host::shortWriteCause());
}

std::string shownMessage(const std::string& message)
{
    for (const char* fixed : {messages::kPacked, messages::kUnpacked, messages::kDamaged, messages::kReadError,
                              messages::kWriteError, messages::kStopped})
        if (message == fixed) return text::tr(fixed);
    for (const char* naming :
         {messages::kTooLarge, messages::kNameTooLong, messages::kSameStoredName, messages::kFolderLoop,
          messages::kFileChanged}) {
        // The words before the name, up to the placeholder at the end.
        const std::string words = text::format(naming, {""});
        // The name is whatever follows the words: if they take 20 characters, a message of 25
        // gives a name of 5. With nothing behind the words there is no match.
        if (message.size() > words.size() && message.compare(0, words.size(), words) == 0)
            return text::trFormat(naming, {std::string_view(message).substr(words.size())});
    }
    return message;
}

std::string resultText(const Result& result)
{
    switch (result.outcome) {
    case Outcome::Done: return shownMessage(result.message);
    case Outcome::Failed:
        // Tested first because a result made from problems has neither message nor error code, so
        // the line below would give empty text.
        if (!result.problems.empty()) return problemListText(result.problems);
        return result.isIoError() ? host::ioErrorText(result.ioError, result.systemNumber) : shownMessage(result.message);
    case Outcome::Interrupted: return text::tr(messages::kStopped);
    case Outcome::Blank: break;
    }
    return {};
}

} // namespace dromlet
