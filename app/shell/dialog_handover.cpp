#include "dialog_handover.h"

#include <exception>

namespace Norvo {

void DialogHandOver::request(uint64_t token)
{
    std::lock_guard<std::mutex> lock(mutex_);
    tokens_.push_back(token);
}

bool DialogHandOver::runPending(const std::function<void()>& dialog,
                                const std::function<void(uint64_t)>& answer)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (open_ || tokens_.empty())
            return false;
        open_ = true;
    }
    // A dialog that fails to show still answers its requests: the master
    // must not be left waiting for it.
    std::exception_ptr failure;
    try {
        dialog();
    } catch (...) {
        failure = std::current_exception();
    }
    std::vector<uint64_t> served;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        served.swap(tokens_);
        open_ = false;
    }
    for (uint64_t token : served)
        answer(token);
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

bool DialogHandOver::requested() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !tokens_.empty();
}

bool DialogHandOver::open() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

} // namespace Norvo
