#include "container/result.h"

#include "container/messages.h"
#include "host/io_error.h"

namespace dromlet {

Result Result::failed(const host::IoError& error)
{
    Result result = of(Outcome::Failed);
    result.ioError = error.code();
    result.systemNumber = error.systemNumber();
    result.path = error.path();
    return result;
}

std::string resultText(const Result& result)
{
    switch (result.outcome) {
    case Outcome::Done: return result.message;
    case Outcome::Failed: return result.isIoError() ? host::ioErrorText(result.ioError, result.systemNumber) : result.message;
    case Outcome::Interrupted: return messages::kStopped;
    case Outcome::Blank: break;
    }
    return {};
}

} // namespace dromlet
