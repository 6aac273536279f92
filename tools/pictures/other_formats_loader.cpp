// The other picture formats of the test hosts: the module beside the
// program's own code file, loaded once, the first time a picture needs it.

#include "tools/pictures/other_formats.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace Norvo::Pictures::Detail {

const OtherFormats* otherFormats()
{
    static const OtherFormats* const formats = []() -> const OtherFormats* {
        char self[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0)
            return nullptr;
        std::string path(self, static_cast<std::size_t>(length));
        path = path.substr(0, path.rfind('/') + 1) + LINECAST_QT_PICTURES_MODULE;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            return nullptr;
        const auto entry = reinterpret_cast<OtherFormatsEntry>(::dlsym(module, kOtherFormatsEntry));
        return entry ? entry() : nullptr;
    }();
    return formats;
}

} // namespace Norvo::Pictures::Detail
